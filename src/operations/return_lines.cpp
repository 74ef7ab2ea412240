// Return lines: a reversed copy of a piece's first polyline right after it, so the knife comes
// back along the same path (the per-piece step is Cpiece::add_reverse_line).
#include "engine/engine.h"
#include "geometry/path_group.h"

int Cengine::add_reverse_lines() {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->add_reverse_line(1);
    return 0;
}
