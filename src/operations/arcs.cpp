// Arc flattening over the drawing and the engine's rule for how many chords an arc gets. The
// rule itself is arc_segment_count (src/geometry/arc.cpp), shared with the polyline measures.
#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"

int Cengine::arc_segments(double r, double sweep) const {
    return arc_segment_count(r, sweep, m_arc_radius_factor, m_near_dist);
}

int Cengine::smash_arcs(int only_selected) {
    if (m_has_arcs == 0) return 1;
    for (int i = static_cast<int>(m_pieces.size()) - 1; i >= 0; --i) m_pieces[i]->smash_arcs(only_selected);
    if (only_selected == 0) m_has_arcs = 0;
    return 0;
}
