// Taking one polyline out of the drawing, shared by the clean-ups and the notch conversions.
#pragma once

class Cengine;

// Removes polyline k of piece i (the send lists that may point at it are dropped first); an
// emptied piece goes at once. 1 when the piece went. The caller has opened the edit.
int remove_pline_at(Cengine& e, int i, int k);
