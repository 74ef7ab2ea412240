// The DXF reader: ASCII group-code pairs, the LAYER table, block definitions with nested
// references, drawing-level inserts, and the steps before and after reading. Entity parsers
// are in dxf_entities.cpp, the steps all readers share in frame.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/remark.h"
#include "import/dxf.h"
#include "geometry/point_budget.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "platform/text.h"
#include "platform/text_stream.h"
#include "shapes/missing_glyphs.h"

namespace vorn {

namespace {

// A code line: leading blanks gone, cut at the next blank, a CR at its end dropped. Codes
// compare as whole strings, so only a plain decimal number is a group code.
int clean_code(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return -1;
    s.remove_prefix(a);
    if (size_t b = s.find(' '); b != std::string_view::npos) s = s.substr(0, b);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    bool neg = !s.empty() && s[0] == '-';
    std::string_view digits = neg ? s.substr(1) : s;
    if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return neg ? -v : v;
}

}  // namespace

int dxf_spline_cap(double near, double scale) {
    double a = near > 0 ? std::trunc(30 / near * scale) : 300;
    if (a > 360 * scale) a = std::trunc(360 * scale);
    return static_cast<int>(std::clamp(a, 60.0, 300.0));
}

DxfPairs::DxfPairs(Cengine& e, TextStream& in) : e_(e), in_(in) {
    spline_cap_ = dxf_spline_cap(e.m_near_dist, e.m_arc_radius_factor);
}

// The code line is taken apart before the value line is read: reading may move the buffer.
bool DxfPairs::next_pair() {
    std::string_view code, value;
    if (!eof_ && in_.line(&code)) {
        int c = clean_code(code);
        if (in_.line(&value)) {
            code_ = c;
            if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
            value_ = value;
            if (c == 0) {
                if (value_ == "SECTION") open_section_ = true;
                else if (value_ == "ENDSEC") open_section_ = false;
            }
            return true;
        }
    }
    eof_ = true;
    code_ = -1;
    value_ = {};
    return false;
}

void DxfReader::run() {
    while (next_pair()) {
        if (at(9, "$ACADVER") && next_pair()) {
            // AC1021 and later hold their texts in UTF-8.
            std::string_view v = value_.substr(0, value_.find_last_not_of(' ') + 1);
            utf8_ = v.size() == 6 && v.substr(0, 2) == "AC" && v.substr(2) >= "1021";
        }
        if (at(9, "$DWGCODEPAGE") && next_pair()) code_page_ = dxf_code_page(value_);
        if (at(9, "$INSUNITS") && next_pair()) note_dxf_units(inum(), e_.m_arc_radius_factor);
        if (at(2, "TABLES")) read_tables();
        if (at(2, "BLOCKS")) {
            read_blocks();
            resolve_nested();  // which indexes the blocks by name for the drawing's references
            if (points_refused()) return;
        }
        if (at(2, "ENTITIES")) {
            while (!eof_ && value_ != "ENDSEC") {
                if (at(0, "INSERT")) {
                    read_insert();
                } else if (!entity(nullptr)) {
                    passed_over();
                    next_pair();
                }
                if (points_refused()) return;  // refused as too large, whatever follows
            }
        }
    }
}

void DxfPairs::read_tables() {
    while (!eof_ && value_ != "ENDSEC") {
        if (at(0, "LAYER")) read_layer();
        else if (at(0, "STYLE")) read_style();
        else next_pair();
    }
}

// Each layer entry starts fresh: one without a colour group has none.
void DxfPairs::read_layer() {
    DxfLayer l;
    bool named = false;
    next_pair();
    while (!eof_ && code_ != 0) {
        if (code_ == 2 && !named) {
            l.name = value_;
            named = true;
        } else if (code_ == 70) {
            l.flags = inum();
        } else if (code_ == 62) {
            l.color = inum();
            l.off = l.color < 0;
        } else if (code_ == 290) {
            l.no_plot = inum() == 0;
        }
        next_pair();
    }
    if (eof_) return;
    // CAD never plots the layer its dimensions keep their definition points on.
    l.no_plot = l.no_plot || iequals(l.name, "DEFPOINTS");
    // A name listed twice takes the colour of its first entry that has one, else its last; it
    // is shown or hidden as that entry says.
    const LayerLook look{l.color, l.off || l.no_plot || (l.flags & 1) != 0};
    auto [it, fresh] = layer_colors_.try_emplace(std::move(l.name), look);
    if (!fresh && it->second.color < 0) it->second = look;
}

void DxfReader::read_blocks() {
    while (!eof_ && value_ != "ENDSEC") {
        if (at(0, "BLOCK")) read_block();
        else next_pair();
    }
}

void DxfReader::read_block() {
    next_pair();
    auto blk = std::make_unique<DxfBlock>();
    DxfBlock& b = *blk;
    block_body(
        &b.name, &b.base_x, &b.base_y, [&] { read_block_insert(b); }, [&] { return entity(&b); });
    // A block cut off by the end of the data is incomplete and not kept.
    if (eof_ || value_ != "ENDBLK" || (b.piece.plines.empty() && b.refs.empty())) return;
    blocks_.push_back(std::move(blk));
}

void DxfReader::index_blocks() {
    std::vector<uint32_t> names(blocks_.size());
    for (size_t i = 0; i < blocks_.size(); ++i) names[i] = blocks_[i]->name;
    by_name_.build(names, name_count());
}

// A reference inside a block: resolved once the whole BLOCKS section is known.
void DxfReader::read_block_insert(DxfBlock& blk) {
    DxfRef r;
    if (!read_ref(&r) || !shown(r.paint)) return;
    block_places(r.name);
    blk.refs.push_back(std::move(r));
}

namespace {

// The polylines a reference takes its pen to (kByBlockPen) get the reference's pen; with a
// negative one they are not drawn.
void paint_by_block(Cpiece& piece, int pen) {
    if (pen == kByBlockPen) return;
    auto& v = piece.plines;
    for (auto& pl : v)
        if (pl->sp == kByBlockPen) pl->sp = pen;
    if (pen < 0) v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& pl) { return pl->sp == pen; }), v.end());
    piece.box_dirty = 1;
}

}  // namespace

namespace {

size_t copy_work(const Cpiece& p) { return 1 + 4 * p.plines.size() + static_cast<size_t>(p.count_points()); }

}  // namespace

bool DxfPairs::spend(size_t work) { return take_points(work); }

// Each block is completed once, after the blocks it copies: the work is what the copies hold.
void DxfReader::resolve_nested() {
    index_blocks();
    std::vector<size_t> ref_start{0};
    std::vector<uint32_t> refs;
    ref_start.reserve(blocks_.size() + 1);
    for (const auto& blk : blocks_) {
        for (const DxfRef& r : blk->refs) refs.push_back(r.name);
        ref_start.push_back(refs.size());
    }
    Nesting nest;
    if (!nesting(by_name_, ref_start, refs, &nest)) return;
    for (size_t bi : nest.order) {
        DxfBlock& b = *blocks_[bi];
        std::vector<DxfRef> left;
        for (size_t r = 0; r < b.refs.size(); ++r) {
            const int ti = nest.target[ref_start[bi] + r];
            if (ti < 0) {
                left.push_back(std::move(b.refs[r]));
                continue;
            }
            const DxfBlock& t = *blocks_[static_cast<size_t>(ti)];
            const DxfRef& ref = b.refs[r];
            if (!spend(times(ref.cell_count(), copy_work(t.piece)))) return;
            const int pen = this->pen(ref.paint, true);
            for (const PlaneMap& m : ref.cells(t.base_x, t.base_y))
                for (const auto& src : t.piece.plines) {
                    if (src->sp == kByBlockPen && pen < 0) continue;
                    Cpline pl(*src);
                    if (pl.sp == kByBlockPen) pl.sp = pen;
                    map_pline(pl, m);
                    b.piece.add_pline(pl, 1);
                }
        }
        b.refs = std::move(left);
    }
}

void DxfReader::read_insert() {
    DxfRef r;
    if (!read_ref(&r) || !shown(r.paint)) return;
    name_placed(r.name);
    const int pen = this->pen(r.paint, false);
    for (int i = by_name_.first_of(r.name); i >= 0; i = by_name_.next[static_cast<size_t>(i)]) {
        const DxfBlock& b = *blocks_[static_cast<size_t>(i)];
        // The drawing takes the copies' points when the pieces are added; the rest is spent here.
        const size_t work = copy_work(b.piece) - static_cast<size_t>(b.piece.count_points()) + b.remarks.size();
        if (!spend(times(r.cell_count(), work))) return;
        Cpiece piece(b.piece);
        paint_by_block(piece, pen);
        for (const PlaneMap& m : r.cells(b.base_x, b.base_y)) {
            Cpiece placed(piece);
            for (auto& pl : placed.plines) map_pline(*pl, m);
            placed.box_dirty = 1;
            if (!placed.plines.empty() || b.piece.plines.empty()) e_.add_piece(placed);  // unless all went with a negative pen
            for (Cremark rm : b.remarks) {
                m.apply(rm.x, rm.y);
                e_.m_remarks.push_back(rm);
            }
            if (points_refused()) return;
        }
    }
}

}  // namespace vorn

int Cengine::read_dxf(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&] {
        vorn::PointBudget budget(path, vorn::kDxfPointsPerByte);
        m_key_colors_met.clear();
        m_other_colors.clear();
        vorn::TextStream in;
        if (int rc = vorn::open_text(path, &in); rc != 0) {
            vorn::open_failed_message(*this, path);
            return rc;
        }
        return vorn::read_dxf_stream(*this, in, path);
    });
}

int vorn::dxf_refusal(Cengine& e, const TextStream& in, bool bad_number, const std::string& path) {
    if (in.failed()) {
        open_failed_message(e, path);
        return -1;
    }
    if (bad_number) e.message("format error!", "格式不对");
    else data_error_message(e, "the file ends inside a section", "文件在段内结束");
    return 1;
}

int vorn::read_dxf_data(Cengine& e, std::string_view data) {
    PointBudget budget(data.size(), kDxfPointsPerByte);
    TextStream in(data);
    return read_dxf_stream(e, in, "");
}

int vorn::read_dxf_stream(Cengine& e, TextStream& in, const std::string& path) {
    e.m_key_colors_met.clear();
    e.m_other_colors.clear();
    if (refused_utf16(e, in)) return 1;
    reset_missing_glyphs();
    reset_not_read();
    RefusableRead read = keep_for_read(e, false);
    std::vector<Cline> old_lines = std::move(e.m_lines);
    e.m_lines.clear();
    const int rc = refused_when_out_of_memory(e, &read, [&]() -> int {
        read.start = begin_read(e, false);
        const ReadStart& start = read.start;
        // Into a cleared document, unscaled, unmirrored and without the isolated-point step, every
        // piece still has the boxes it was given when it was added, and the points.
        double s = e.m_arc_radius_factor;
        bool boxes_hold = e.m_add_file == 0 && s == 1 && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen &&
                          !e.m_auto_del_isolate;
        double near = e.m_auto_del_near ? 0.03 : 3e-4;

        auto reader = std::make_unique<DxfReader>(e, in, boxes_hold ? near : 0);
        reader->run();
        const bool bad_number = reader->bad_number(), cut_short = reader->cut_short();
        NearCleanPieces known_clean = std::move(reader->known_clean());
        discard_quietly(reader);  // blocks and work polyline are not the drawing
        settle_pen_zero(e, static_cast<size_t>(start.first_piece));
        // A read stopped at the point budget is refused as too large below.
        if (in.failed() || bad_number || (cut_short && !points_refused())) {
            // Half a drawing, or a line that is not in it, would be taken for the file.
            refuse_read(e, read);
            return dxf_refusal(e, in, bad_number, path);
        }
        if (int why = read_unusable(e, start); why != 0) {
            refuse_read(e, read);
            unusable_message(e, why);
            return 1;
        }
        report_not_read(e.m_language);
        e.reset_draw_state();
        e.reset_page_state();
        e.scale_pieces(s, s, 0, 0, 0, 0, start.first_piece);
        e.scale_remarks(s, s, 0, 0, 0, start.first_remark);
        if (e.m_add_file) {
            if (e.m_pieces.empty()) return 0;
            place_beside(e, start, true);
        } else if (e.m_special_mode == kSpecialFlipYOnOpen) {
            e.mirror_all_x_about_zero();
        } else if (e.m_special_mode == kSpecialFlipXOnOpen) {
            e.mirror_all_y_about_zero();
        }
        if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
        // When the clean-up is the last change before the open edit closes, it measures the boxes
        // and extents the close would otherwise measure in a pass of its own; the pick state was
        // reset above, so that close is end_edit(20)'s.
        bool last = !e.m_smooth_del_mid && !e.m_auto_end_line && e.m_pending_edit != 0;
        if (last) e.del_near_points_measured(near, boxes_hold, &known_clean);
        else e.del_near_points(near);
        if (e.m_smooth_del_mid) e.del_mid_points(0.001);
        if (e.m_auto_end_line) e.add_page_end_line(1);
        if (last) close_read_edit(e, true);
        else e.end_edit(20);
        return 0;
    });
    // Only a read that went through replaces the path list; a refused one names nothing.
    if (rc != 0) {
        e.m_lines = std::move(old_lines);
        reset_not_read();
    }
    return rc;
}
