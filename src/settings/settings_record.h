// The settings of the settings file, as plain members with their defaults. Cengine derives
// from this record so every setting keeps its engine name (Cengine::m_near_dist).
#pragma once

struct Csettings {
    double m_near_dist = 0.2;
    int m_language = 0;
    int m_sync_projector = 0;
    int m_param_prompt = 1;
    int m_work_x = 2400;
    int m_work_y = 1500;
    double m_arc_radius_factor = 1.0;
    int m_add_select = 0;
};
