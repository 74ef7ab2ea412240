// The industry templates (bodies in industry_templates.cpp): a milling frame, the concave slot
// template with its middle slot (Cengine::m_concave_*) and the curtain panel.
#pragma once

class Cengine;

// 0 done or nothing to frame, 1 refused after a message.
int add_frame(Cengine& e, int check);
int add_concave(Cengine& e);
int draw_curtain(Cengine& e, double x1, double y1, double x2, double y2, double dx, double f, double g, int two);
