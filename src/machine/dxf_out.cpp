// DXF output: an ENTITIES section only, one POLYLINE per polyline with its pen as the layer.
// Arcs go out as the chord points of the drawing's own flattening (no bulge groups), so a
// reader of this small subset still sees the curve.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "machine/outputs.h"
#include "platform/files.h"
#include "platform/text.h"

int Cengine::write_dxf(const std::string& path) {
    if (m_pieces.empty()) return -1;
    if (!drawing_writable(*this)) return 1;
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    for (const auto& p : m_pieces) {
        for (int k = p->count() - 1; k >= 0; --k) {
            const Cpline& pl = p->at(k);
            if (pl.points.empty()) continue;
            text += vorn::c_format("  0\nPOLYLINE\n  8\n%d\n 66\n1\n", pl.sp);
            for (const Cpt& v : Cpline::flattened(pl.points))
                text += vorn::c_format("  0\nVERTEX\n  8\n%d\n 10\n%f\n 20\n%f\n", pl.sp, v.x, v.y);
            text += vorn::c_format("  0\nSEQEND\n  8\n%d\n", pl.sp);
        }
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    return vorn::write_file_atomic(path, text) ? 0 : 2;
}
