// A drawing through the unattended job: read, the after-open chain of the default settings,
// then the job's send lists built as a USB send builds them (no network). The first byte picks
// the reader (low three bits) and whether the chain runs on several threads (bit 3); on several
// it also runs on one, and the two drawings must agree to the bit. The rest is the file.
#include <cstring>

#include "commands/vorn_doc.h"
#include "fuzz_common.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "import/frame.h"
#include "import/svg_ai.h"
#include "operations/pool_passes.h"

namespace {

int read_as(uint8_t reader, std::string_view file) {
    switch (reader) {
    case 0: return vorn::read_hpgl_data(theEngine, file, 0);
    case 1: return vorn::read_dxf_data(theEngine, file);
    case 2: return vorn::read_svg_data(theEngine, file);
    case 3: return vorn::read_json_data(theEngine, file, 0);
    case 4: return vorn::read_nc_data(theEngine, file, 0, 1.0);
    case 5: return vorn::read_nc_data(theEngine, file, 1, 1.0);  // Gerber
    case 6: return vorn::read_xml_data(theEngine, file);
    default: return vorn::read_nc_data(theEngine, file, 2, 1.0);  // CUT
    }
}

template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Every bit of the drawing the chain leaves: vertices, pens, flags, marks and boxes.
std::string drawing_bits() {
    std::string out;
    for (const auto& p : theEngine.m_pieces) {
        put(out, p->selected), put(out, p->outer_first), put(out, p->tag), put(out, p->box_dirty);
        put(out, p->min_x), put(out, p->min_y), put(out, p->max_x), put(out, p->max_y);
        put(out, p->plines.size());
        for (const auto& pl : p->plines) {
            put(out, pl->sp), put(out, pl->selected), put(out, pl->sort_key), put(out, pl->tag);
            put(out, pl->box_dirty);
            put(out, pl->min_x), put(out, pl->min_y), put(out, pl->max_x), put(out, pl->max_y);
            put(out, pl->points.size());
            for (const Cpt& v : pl->points) put(out, v.x), put(out, v.y), put(out, v.bulge), put(out, v.flag);
        }
    }
    for (const Cremark& r : theEngine.m_remarks) {
        put(out, r.x), put(out, r.y), put(out, r.size), put(out, r.angle);
        out += r.text;
        out += '\0';
    }
    return out;
}

// A fresh document with the default settings, the file read and, when it was read, the chain
// run on the given threads; false when the reader refused the file.
bool open_and_process(uint8_t reader, std::string_view file, const char* threads) {
    static const Csettings defaults = theEngine;
    theEngine.new_document(nullptr);
    static_cast<Csettings&>(theEngine) = defaults;
    theEngine.m_sync_projector = 0;
    theEngine.m_add_file = 0;
    setenv("VORN_THREADS", threads, 1);
    const int rc = read_as(reader, file);
    theEngine.end_edit(1);
    if (rc != 0) return false;
    theEngine.after_open(0);
    theEngine.end_edit(20);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    static CvornDoc doc;
    const uint8_t reader = data[0] & 7;
    const bool several = data[0] & 8;
    const std::string_view file = vorn_fuzz::bytes(data + 1, size - 1);
    if (!open_and_process(reader, file, "1")) return 0;
    if (several) {
        const std::string one = drawing_bits();
        // The passes that take the pool only for large drawings take it here too, so that their
        // runs and joins are held to the one-thread drawing on a file of a few kilobytes.
        const int64_t from = vorn::pool_pass_from_points();
        vorn::pool_pass_from_points() = 0;
        open_and_process(reader, file, "4");
        vorn::pool_pass_from_points() = from;
        if (drawing_bits() != one) {
            std::fprintf(stderr, "after_open_fuzz: one thread and four give different drawings\n");
            std::abort();
        }
    }
    theEngine.m_usb_send = 1;
    doc.SendToMachine(1, 2);
    theEngine.end_edit(20);
    theEngine.new_document(nullptr);
    return 0;
}
