// The PCE drawing file reader (Cengine::read_pce): the layout Cengine::write_pce writes, file
// versions 1 to 4. The whole file is parsed and checked into plain records before the
// drawing is touched, so a refused or damaged file leaves pieces, remarks and undo as they were.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "import/frame.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/text.h"

namespace {

// Parsed records; plain data so that a refused file never built engine objects (every
// Cpline change opens an edit and would take an undo snapshot).
struct PcePline {
    int32_t sp = 0, tag = 0;
    std::vector<Cpt> points;
};
struct PcePiece {
    int32_t outer_first = 0;
    std::vector<PcePline> plines;
};
struct PceFile {
    std::vector<PcePiece> pieces;
    std::vector<Cremark> remarks;
};

constexpr size_t kPieceHead = 12;  // record version, outer-first flag, polyline count
constexpr size_t kPlineHead = 12;  // the smallest polyline head: version, pen, point count
constexpr size_t kRemarkHead = 36;

bool finite(double v) { return std::isfinite(v); }

// Reads the header, the pieces and the remarks, checking every count and length against the
// bytes left; a refusal shows its message.
class PceParser {
public:
    PceParser(Cengine& e, std::string_view data) : m_e(e), m_in(data) {}

    // 0 parsed; 1 refused after its message.
    int run(int password, PceFile* out) {
        int32_t version = 0;
        if (!m_in.i32(&version)) return data_error();
        if (version < 1 || version > 4) {
            char zh[160];
            std::snprintf(zh, sizeof zh, "当前pce文件版本:%d > 支持的最高版本:%d\n\n请用新版本软件打开这个文件", version,
                          m_e.m_pce_version);
            m_e.message("pce file version error,please update to new version", zh);
            return 1;
        }
        if (version >= 3) {
            int32_t stored = 0;
            if (!m_in.i32(&stored)) return data_error();
            if (password != 0 && stored != password) return english("pce file passwd mismatch");
        }
        int32_t count = 0;
        if (!m_in.i32(&count)) return data_error();
        if (count < 0 || m_in.remaining() / kPieceHead < static_cast<size_t>(count)) return data_error();
        // Pieces and polylines with no point add nothing to the drawing, so they cost no record:
        // a file of millions of empty pieces reads in the memory of one.
        for (int32_t i = 0; i < count; ++i) {
            PcePiece p;
            if (int rc = piece(&p); rc != 0) return rc;
            if (!p.plines.empty()) out->pieces.push_back(std::move(p));
        }
        if (version == 4)
            if (int rc = remarks(&out->remarks); rc != 0) return rc;
        return 0;
    }

    // Bytes past what the counts read: the file is read by its counts, so they are not drawn.
    size_t trailing() const { return m_in.remaining(); }

private:
    int data_error() {
        m_e.message("file data error", "文件数据错误");
        return 1;
    }
    // The record messages are English in every language.
    int english(const char* text) {
        m_e.message(text, text);
        return 1;
    }

    int piece(PcePiece* p) {
        int32_t version = 0, count = 0;
        if (!m_in.i32(&version)) return data_error();
        if (version != 1) return english("pc version error pcver!=1");
        if (!m_in.i32(&p->outer_first) || !m_in.i32(&count)) return data_error();
        if (count < 0 || m_in.remaining() / kPlineHead < static_cast<size_t>(count)) return data_error();
        for (int32_t i = 0; i < count; ++i) {
            PcePline pl;
            if (int rc = pline(&pl); rc != 0) return rc;
            if (!pl.points.empty()) p->plines.push_back(std::move(pl));
        }
        return 0;
    }

    int pline(PcePline* pl) {
        int32_t version = 0, count = 0;
        if (!m_in.i32(&version)) return data_error();
        if (version < 1 || version > 3) return english("pl version error");
        if (!m_in.i32(&pl->sp) || (version == 3 && !m_in.i32(&pl->tag)) || !m_in.i32(&count)) return data_error();
        const size_t size = version == 1 ? 16 : 24;
        if (count < 0 || m_in.remaining() / size < static_cast<size_t>(count)) return data_error();
        pl->points.resize(static_cast<size_t>(count));
        for (Cpt& pt : pl->points) {
            m_in.f64(&pt.x);
            m_in.f64(&pt.y);
            if (version > 1) m_in.f64(&pt.bulge);
            // A coordinate that is no number would spread through every measure of the drawing.
            if (!finite(pt.x) || !finite(pt.y) || !finite(pt.bulge)) return data_error();
        }
        return 0;
    }

    int remarks(std::vector<Cremark>* out) {
        int32_t version = 0, count = 0;
        if (!m_in.i32(&version) || !m_in.i32(&count)) return data_error();
        if (version == 0) return 0;
        if (version != 1) {
            m_e.message("remark version error rmkver!=1", "remark version error rmkver!=1");
            return 0;  // the remarks are left out, the pieces are read
        }
        if (count < 0 || m_in.remaining() / kRemarkHead < static_cast<size_t>(count)) return data_error();
        out->resize(static_cast<size_t>(count));
        for (Cremark& r : *out) {
            // Odd text lengths shift the records: each head is checked against what is left.
            if (m_in.remaining() < kRemarkHead) return data_error();
            int32_t length = 0;
            m_in.f64(&r.x);
            m_in.f64(&r.y);
            m_in.f64(&r.size);
            m_in.f64(&r.angle);
            m_in.i32(&length);
            if (!finite(r.x) || !finite(r.y) || !finite(r.size) || !finite(r.angle)) return data_error();
            // Whole UTF-16 units only: an odd length leaves its last byte for the next record.
            const size_t bytes = length < 0 ? 0 : static_cast<size_t>(length / 2) * 2;
            if (length < 0 || m_in.remaining() < bytes) return data_error();
            std::string units(bytes, '\0');
            m_in.bytes(units.data(), bytes);
            for (size_t i = 0; i + 1 < units.size(); i += 2)
                if (units[i] == 0 && units[i + 1] == 0) {
                    units.resize(i);
                    break;
                }
            r.text = vorn::utf16le_to_utf8(units);
        }
        return 0;
    }

    Cengine& m_e;
    vorn::ByteReader m_in;
};

// The parsed pieces and remarks become the drawing's. The vertices move over: the parsed
// file is thrown away anyway, and a drawing of a million vertices should not be copied twice.
void add_parsed(Cengine& e, PceFile& file) {
    for (PcePiece& pp : file.pieces) {
        auto piece = std::make_unique<Cpiece>();
        piece->outer_first = pp.outer_first;
        for (PcePline& src : pp.plines) {
            if (src.points.empty()) continue;
            auto pl = std::make_unique<Cpline>();
            pl->sp = src.sp;
            pl->tag = src.tag;
            pl->points = std::move(src.points);
            // A single point is stored as a zero-length segment, as Cpiece::add_pline does.
            if (pl->count() == 1) pl->points.push_back(pl->points[0]);
            if (std::any_of(pl->points.begin(), pl->points.end(), [](Cpt p) { return p.has_bulge(); }))
                e.m_has_arcs = 1;
            piece->plines.push_back(std::move(pl));
        }
        if (!piece->plines.empty()) e.m_pieces.push_back(std::move(piece));
    }
    for (Cremark& r : file.remarks) {
        r.selected = 0;
        e.m_remarks.push_back(std::move(r));
    }
}

// Appended remarks that came without a piece are placed by their own smallest corner.
void place_remarks_alone(Cengine& e, const vorn::ReadStart& start) {
    double tx = start.old_max_x + (start.first_piece >= 1 ? e.m_add_file_gap : 0);
    double mx = 4e7, my = 4e7;
    for (size_t i = static_cast<size_t>(start.first_remark); i < e.m_remarks.size(); ++i) {
        mx = std::min(mx, e.m_remarks[i].x);
        my = std::min(my, e.m_remarks[i].y);
    }
    for (size_t i = static_cast<size_t>(start.first_remark); i < e.m_remarks.size(); ++i) {
        e.m_remarks[i].x += tx - mx;
        e.m_remarks[i].y += start.old_min_y - my;
    }
}

// Adds what the file held; keep_edit: the undo ring stays (the drawing is not kept).
int add_pce(Cengine& e, PceFile& file, bool keep_edit) {
    using namespace vorn;
    ReadStart start = begin_plain_read(e, false, keep_edit ? &e : nullptr);
    if (!file.pieces.empty() || !file.remarks.empty()) e.begin_edit(1);  // the pieces go in directly
    add_parsed(e, file);
    e.reset_draw_state();
    e.reset_page_state();
    if (e.m_add_file) {
        if (e.m_pieces.empty()) return 0;
        if (e.piece_count() > start.first_piece) place_beside(e, start, true);
        else place_remarks_alone(e, start);
    }
    close_read_edit(e);
    return 0;
}

}  // namespace

int Cengine::read_pce(const std::string& path, int keep_edit, int password) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        std::string data;
        if (vorn::read_file(path, &data) != vorn::ReadResult::ok) {
            vorn::open_failed_message(*this, path);
            return -1;
        }
        return vorn::read_pce_data(*this, data, keep_edit, password);
    });
}

int vorn::read_pce_data(Cengine& e, std::string_view data, int keep_edit, int password) {
    PceFile file;
    PceParser parser(e, data);
    if (parser.run(password, &file) != 0) return 1;
    // A count written short (pieces appended by another program) would drop drawing unseen.
    if (const size_t rest = parser.trailing(); rest > 0)
        show_output_line(e.m_language > 1 ? c_format("pce: %zu bytes after the %zu counted pieces are not read", rest,
                                                      file.pieces.size())
                                          : c_format("pce: 计数的 %zu 个图形之后的 %zu 字节没有读入", file.pieces.size(), rest));

    if (keep_edit) return add_pce(e, file, true);
    // The special modes 15 and 16 do not apply to the system's own files.
    RefusableRead read = keep_for_plain_read(e, e.m_add_file != 0);
    return refused_when_out_of_memory(e, &read, [&] { return add_pce(e, file, false); });
}
