// The PCE drawing file writer (Cengine::write_pce): pieces, their polylines with pen, colour
// tag and bulges and, in version 4, the text remarks, little-endian field by field. The reader
// is with the other file readers.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/outputs.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"

int Cengine::write_pce(const std::string& path, int version, int password) {
    if (version < 1 || version > 4) {
        message("ver error", "ver error");
        return 1;
    }
    if (!drawing_writable(*this)) return 1;
    // The polyline record grows with the file version: bulges from 2, colour tags from 4.
    int pv = version == 1 ? 1 : version == 4 ? 3 : 2;
    // The paging writes the whole drawing at every page step: size the buffer once.
    size_t size = 12 + (version == 4 ? 8 : 0);
    for (const auto& p : m_pieces) {
        size += 12;
        for (const auto& pl : p->plines) size += 16 + static_cast<size_t>(pl->count()) * (pv >= 2 ? 24 : 16);
    }
    vorn::ByteWriter w;
    w.data().reserve(size);
    w.i32(version);
    if (version >= 3) w.i32(password);
    w.i32(static_cast<int32_t>(m_pieces.size()));
    for (const auto& p : m_pieces) {
        w.i32(1);
        w.i32(p->outer_first);
        w.i32(p->count());
        for (const auto& pl : p->plines) {
            w.i32(pv);
            w.i32(pl->sp);
            if (pv == 3) w.i32(pl->tag);
            w.i32(pl->count());
            for (const Cpt& pt : pl->points) {
                w.f64(pt.x);
                w.f64(pt.y);
                if (pv >= 2) w.f64(pt.bulge);
            }
        }
    }
    if (version == 4) {
        w.i32(1);
        w.i32(static_cast<int32_t>(m_remarks.size()));
        for (const Cremark& r : m_remarks) {
            w.f64(r.x);
            w.f64(r.y);
            w.f64(r.size);
            w.f64(r.angle);
            std::string text = vorn::utf8_to_utf16le(r.text);
            w.i32(static_cast<int32_t>(text.size()));
            w.bytes(text.data(), text.size());
        }
    }
    return vorn::write_file_atomic(path, w.data()) ? 0 : 2;
}
