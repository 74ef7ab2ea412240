// The SVG reader's path and use elements: their path data (M, L, H, V, C and Z) read into
// polylines, glyphs of the defs placed by uses, and each polyline mapped, placed on the page and
// added to the drawing. Attributes resolve in svg_style.cpp; the tag walk is in svg.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "geometry/point_budget.h"
#include "import/not_read.h"
#include "import/svg_reader.h"
#include "import/svg_scan.h"

namespace vorn::svg {

namespace {

// A path command the reader does not draw: the kind that names the path passed over.
const Outside* outside_command(int c) {
    switch (c) {
    case 'm': case 'l': case 'h': case 'v': case 'c': case 's': case 'q': case 't': case 'a': return &kRelative;
    case 'A': return &kArc;
    case 'S': case 'Q': case 'T': return &kShortCurve;
    default: return nullptr;
    }
}

}  // namespace

void SvgReader::drawn_path_data() {
    StreamBytes b(in_, s_);
    path_data(b, main_);
    // The closing quote; after a number out of range, the rest of the value before it.
    value(nullptr);
}

void SvgReader::drop_pieces_from(size_t first) {
    looks_ = nullptr;  // what was looked at may be gone
    ++e_.m_no_edits;
    e_.m_pieces.resize(first);
    --e_.m_no_edits;
    while (!clip_runs_.empty() && clip_runs_.back().first >= first) clip_runs_.pop_back();
    if (!clip_runs_.empty()) clip_runs_.back().end = std::min(clip_runs_.back().end, first);
}

bool SvgReader::same_tag_taken() {
    const size_t n = same_.bytes.size();
    std::string_view r = in_.run();
    if (!same_.valid || r.size() < n || std::memcmp(r.data(), same_.bytes.data(), n) != 0) return false;
    in_.take_to(r.data() + n);
    if (same_.bracket) s_.took(same_.bracket);
    has_stroke_ = same_.has_stroke;
    has_matrix_ = same_.has_matrix;
    stroke_given_ = same_.stroke_given;
    classed_ = same_.classed;
    display_none_ = same_.display_none;
    visibility_ = same_.visibility;
    fill_attribute_ = same_.fill_attribute;
    fill_style_ = same_.fill_style;
    if (same_.has_matrix) m_ = same_.m;
    if (same_.pen_set) stroke_pen_ = same_.pen;
    return true;
}

void SvgReader::path_element() {
    std::string id;
    std::string& data = data_;
    bool has_data = false;
    const Outside* outside = nullptr;
    bool own_clip = false, evenodd = false, bad_transform = false;
    stroke_given_ = classed_ = display_none_ = false;
    visibility_ = -1;
    fill_attribute_ = fill_style_ = Fill{};
    const bool glyph = in_defs_ && !in_clip_;
    const bool passed = !glyph && !in_clip_ && passed_groups_ > 0;  // its group is named
    const bool plain = !in_clip_ && !in_defs_ && passed_groups_ == 0;
    // Where the tag's bytes stand in the buffer, for same_.
    const std::string_view start = in_.run();
    const uint64_t fills = in_.fills();
    const int pen_sets = pen_sets_;
    if (plain && same_tag_taken()) {
        has_data = true;
        drawn_path_data();
        if (truncated_) return;
    }
    for (int c = next(kPathActs); c != -1 && c != '>'; c = next(kPathActs)) {
        if (!s_.match(kPathActs.rest[c])) continue;
        if (c == 'i') {  // id="
            value(&id);
        } else if (c == 's') {  // stroke=" or style="
            if (s_.peek() == 'r') {
                if (s_.match("roke=\"")) {
                    stroke_given_ = true;
                    read_stroke(&has_stroke_, &outside);
                }
            } else if (s_.match("yle=\"")) {
                const StyleFacts f = read_style(&outside);
                stroke_given_ |= f.has_stroke;
                display_none_ |= f.display_none;
                evenodd |= f.clip_evenodd;
                if (!f.clip_path.empty()) clip_ref_.assign(f.clip_path), own_clip = true;
                std::string mask_id;
                if (clip_reference(f.mask, &mask_id) && !outside) outside = &kMasked;
                if (f.fill.set()) fill_style_ = f.fill;
                if (f.visibility >= 0) visibility_ = f.visibility;
            }
        } else if (c == 't') {  // transform="
            Matrix m;
            if (read_matrix(&m, &outside)) m_ = m, has_matrix_ = true;
            else bad_transform = !trimmed(transform_).empty();
        } else if (c == 'v') {  // visibility="
            value(&attr_);
            if (visibility_ < 0) visibility_ = visibility_value(attr_);
        } else if (c == 'c') {  // class=", clip-path=" or clip-rule="
            if (s_.peek() == 'a') {
                if (s_.match("ass=\"")) value(nullptr), classed_ = true;
            } else if (s_.match("ip-")) {
                if (s_.peek() == 'p') {
                    if (s_.match("path=\"")) value(&clip_ref_), own_clip = true;
                } else if (s_.match("rule=\"")) {
                    value(&attr_);
                    evenodd = trimmed(attr_) == "evenodd";
                }
            }
        } else if (c == 'm') {  // mask="
            value(&attr_);
            std::string mask_id;
            if (clip_reference(attr_, &mask_id) && !outside) outside = &kMasked;
        } else if (c == 'f') {  // fill="
            value(&attr_);
            fill_attribute_ = fill_value(attr_);
        } else if (c == 'd' && s_.peek() != '=') {  // display="
            if (s_.match("isplay=\"")) {
                value(&attr_);
                display_none_ |= trimmed(attr_) == "none";
            }
        } else if (c == 'd' && s_.match("=\"")) {  // d="
            // A clip of the path's own is not among what the tag's bytes leave.
            if (plain && !has_data && !outside && !own_clip && !truncated_ && !number_error_)
                note_same_tag(start, fills, pen_sets);
            has_data = true;
            // Outside defs the data is read where it stands; its subpaths are kept until the
            // tag ends, so that attributes after it apply to all of them.
            if (glyph || in_clip_) value(&data);
            else if (passed || outside) value(nullptr);
            else drawn_path_data();
        }
        if (truncated_) return;
    }
    if (glyph) {
        if (has_data && !id.empty()) glyphs_[id] = Glyph{data, m_, has_matrix_, outside};
        else if (has_data && tile_) tile_part(data, outside);
        return;
    }
    if (in_clip_) {
        if (!clip_def_ || !has_data || display_none_) return;
        if (bad_transform) clip_def_->why = &kClipNotRead;
        clip_def_->children.push_back({data, has_matrix_ ? m_ : Matrix{}, evenodd});
        return;
    }
    if (passed) {
        passed_content(false);
        return;
    }
    const Outside* why = !in_clip_ && path_hidden() ? &kHidden : outside ? outside : main_.outside;
    const int pen = in_clip_ || why ? 0 : path_pen(&why);
    if (why) {
        if (!in_clip_) not_drawn(*why);
        drop_path();
        return;
    }
    const int outer = clip_;
    if (own_clip) clip_ = clip_for(clip_ref_, has_matrix_ ? (has_view_ ? view_.after(m_) : m_) : view_);
    end_path(pen);
    clip_ = outer;
}

void SvgReader::note_same_tag(std::string_view start, uint64_t fills, int pen_sets) {
    // Only bytes still in the buffer, from the tag's name to its data, are kept.
    const std::string_view now = in_.run();
    same_.valid = false;
    if (in_.fills() != fills || now.data() < start.data() || now.data() > start.data() + start.size()) return;
    same_.bytes.assign(start.data(), static_cast<size_t>(now.data() - start.data()));
    same_.valid = true;
    same_.has_stroke = has_stroke_;
    same_.has_matrix = has_matrix_;
    same_.stroke_given = stroke_given_;
    same_.classed = classed_;
    same_.display_none = display_none_;
    same_.visibility = visibility_;
    same_.fill_attribute = fill_attribute_;
    same_.fill_style = fill_style_;
    same_.m = m_;
    same_.pen_set = pen_sets_ != pen_sets;
    same_.pen = stroke_pen_;
    const size_t b = same_.bytes.find_last_of("<>");
    same_.bracket = b == std::string::npos ? 0 : static_cast<unsigned char>(same_.bytes[b]);
}

void SvgReader::use_element() {
    std::string ref, at;
    bool stroke = false, matrix = false, text = false, display_none = false, own_clip = false;
    int visibility = -1;
    const Outside* outside = nullptr;
    Matrix m;
    for (int c = next(kUseActs); c != -1 && c != '>'; c = next(kUseActs)) {
        if (!s_.match(kUseActs.rest[c])) continue;
        if (c == 'h') {  // href="#
            value(&ref);
        } else if (c == 's') {  // stroke=" or style="
            if (s_.peek() == 'r') {
                if (s_.match("roke=\"")) read_stroke(&stroke, &outside);
            } else if (s_.match("yle=\"")) {
                const StyleFacts f = read_style(&outside);
                display_none |= f.display_none;
                if (f.visibility >= 0) visibility = f.visibility;
                if (!f.clip_path.empty()) clip_ref_.assign(f.clip_path), own_clip = true;
                std::string mask_id;
                if (clip_reference(f.mask, &mask_id) && !outside) outside = &kMasked;
            }
        } else if (c == 'f') {  // fill=": a glyph takes its colour's pen
            read_stroke(&stroke, &outside);
        } else if (c == 't') {  // transform="
            matrix = read_matrix(&m, &outside);
        } else if (c == 'd') {  // data-text=" or display="
            if (s_.peek() == 'a') {
                if (s_.match("ata-text=\"")) value(nullptr), text = true;
            } else if (s_.match("isplay=\"")) {
                value(&attr_);
                display_none |= trimmed(attr_) == "none";
            }
        } else if (c == 'v') {  // visibility="
            value(&attr_);
            if (visibility < 0) visibility = visibility_value(attr_);
        } else if (c == 'c') {  // clip-path="
            value(&clip_ref_);
            own_clip = true;
        } else if (c == 'm') {  // mask="
            value(&attr_);
            std::string mask_id;
            if (clip_reference(attr_, &mask_id) && !outside) outside = &kMasked;
        } else if (c == 'x' || c == 'y') {  // a use placed by x or y is drawn elsewhere
            value(&at);
            if (at.find_first_of("123456789") != std::string::npos && !outside) outside = &kUseAt;
        }
        if (truncated_) return;
    }
    // Text in a clip path comes as uses of its glyphs: the clip is not applied.
    if (in_clip_ && clip_def_) clip_def_->why = text ? &kClipOfText : &kClipNotRead;
    if (in_clip_ || in_defs_) return;
    if (passed_groups_ > 0) {
        passed_content(false);
        return;
    }
    if (display_none || (visibility >= 0 ? visibility : groups_.empty() ? 1 : groups_.back().visibility) == 0) {
        not_drawn(kHidden);
        return;
    }
    auto it = glyphs_.find(ref);
    if (it == glyphs_.end()) {
        not_drawn(text ? kTextUnknown : kUseUnknown);
        return;
    }
    const Glyph& g = it->second;
    if (outside || g.outside) {
        not_drawn(outside ? *outside : *g.outside);
        return;
    }
    use_bytes_ += g.data.size();
    if (use_bytes_ > kMaxUseBytes) {
        too_many_uses_ = true;
        return;
    }
    Matrix place = g.has_matrix ? (matrix ? m.after(g.m) : g.m) : (matrix ? m : Matrix{});
    if (has_view_) place = view_.after(place);
    PathState st;
    st.place = &place;
    // A glyph is filled, black unless its use element gives a colour: it takes that colour's
    // pen as the page's other paths take their stroke's.
    st.glyph_pen = stroke ? stroke_pen_ : read_pen_for_color(e_, 0);
    const size_t first = e_.m_pieces.size();
    const int outer = clip_;
    if (own_clip) clip_ = clip_for(clip_ref_, matrix ? (has_view_ ? view_.after(m) : m) : view_);
    path_data(StoredBytes{g.data}, st);
    if (st.outside) {
        not_drawn(*st.outside);
        drop_pieces_from(first);
    } else {
        flush(st);
    }
    // A glyph is a text's stroke replayed from a few bytes: each of its outlines costs the steps
    // after the read what a text's stroke does, and takes that from the budget. Past it the read
    // stops, and is refused as too large.
    vorn::take_points(vorn::kPointsPerTextStroke * (e_.m_pieces.size() - first));
    clip_ = outer;
}

template <class Bytes>
void SvgReader::path_data(const Bytes& b, PathState& st) {
    Cursor<Bytes> in(b);
    // A glyph's points are placed as they come; a path's are in user units until the view maps
    // them; a clip path's are placed on the page, in millimetres once placed.
    const double factor = st.keep ? (place_on_page_ ? 1 : unit_) : st.place ? unit_ : unit_ * view_scale_;
    auto placed = [&](double x, double y) {
        if (st.place) st.place->apply(x, y);
        return Cpt(x, y);
    };
    auto begin_drawing = [&] {
        if (!st.drawn) st.work.points.push_back(placed(st.x, st.y));
        st.drawn = true;
        st.work.sp = stroke_pen_;
    };
    auto line_to = [&](double x, double y) {
        begin_drawing();
        st.work.points.push_back(placed(x, y));
        st.x = x;
        st.y = y;
    };
    for (int c = in.peek(); c != '"' && c != -1; c = in.peek()) {
        in.take();
        switch (c) {
        case 'M': {
            if (st.drawn) {
                if (st.place) flush(st);
                else park(st);
            }
            st.work.points.clear();
            st.clean = 0;
            st.drawn = false;
            st.x = st.sx = in.number(&number_error_);
            st.y = st.sy = in.number(&number_error_);
            while (in.more()) {  // further pairs after M are lines
                double x = in.number(&number_error_);
                line_to(x, in.number(&number_error_));
            }
            break;
        }
        case 'L':
            do {
                double x = in.number(&number_error_);
                line_to(x, in.number(&number_error_));
            } while (in.more());
            break;
        case 'H':
            do line_to(in.number(&number_error_), st.y);
            while (in.more());
            break;
        case 'V':
            do line_to(st.x, in.number(&number_error_));
            while (in.more());
            break;
        case 'C':
            do {
                double v[6];
                for (double& x : v) x = in.number(&number_error_);
                begin_drawing();
                Cpt p0 = placed(st.x, st.y), p1 = placed(v[0], v[1]), p2 = placed(v[2], v[3]), p3 = placed(v[4], v[5]);
                st.work.add_cubic_bezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, factor, &st.clean);
                st.x = v[4];
                st.y = v[5];
            } while (in.more());
            break;
        case 'Z':
        case 'z':  // closing has no coordinates: either case is the same command
            st.x = st.sx;
            st.y = st.sy;
            if (st.drawn) {
                st.work.points.push_back(placed(st.sx, st.sy));
                st.work.sp = stroke_pen_;
            }
            break;
        default:  // other commands pass the path over whole; stray bytes are passed over
            st.outside = outside_command(c);
            in.took(c);
            break;
        }
        if (number_error_ || st.outside) break;
    }
    in.finish();
}

// Clip paths' data is read at the read's end (svg_clip.cpp).
template void SvgReader::path_data<StoredBytes>(const StoredBytes& b, PathState& st);

// A glyph's subpath goes into the drawing as it ends, placed by its use.
void SvgReader::flush(PathState& st) {
    st.clean = 0;
    if (st.keep) {
        if (!st.work.points.empty()) st.keep->push_back(std::move(st.work.points));
        st.work.points.clear();
        return;
    }
    add_line(st.work, st.glyph_pen, nullptr);
}

void SvgReader::park(PathState& st) {
    st.clean = 0;
    if (st.work.points.empty()) return;
    // Counted against the read's point budget now, so that one element of endless subpaths
    // cannot grow without bound; past it the read is refused when it ends.
    parked_points_ += st.work.points.size();
    if (!vorn::room_for(parked_points_)) {
        st.work.points.clear();
        return;
    }
    if (parked_n_ == parked_.size()) parked_.emplace_back();
    parked_[parked_n_++].swap(st.work.points);
    st.work.points.clear();  // the buffer of a subpath parked before, its capacity kept
}

void SvgReader::end_path(int pen) {
    // The path's matrix, then the view of the svg elements around it.
    Matrix m;
    const Matrix* map = nullptr;
    if (has_matrix_) m = has_view_ ? view_.after(m_) : m_, map = &m;
    else if (has_view_) map = &view_;
    for (size_t i = 0; i < parked_n_; ++i) {
        spare_.points.swap(parked_[i]);
        add_line(spare_, pen, map);
    }
    parked_n_ = 0;
    parked_points_ = 0;
    main_.clean = 0;
    add_line(main_.work, pen, map);
}

void SvgReader::drop_path() {
    main_.work.points.clear();
    main_.outside = nullptr;
    main_.drawn = false;
    main_.clean = 0;
    parked_n_ = 0;
    parked_points_ = 0;
}

void SvgReader::add_line(Cpline& work, int pen, const Matrix* m) {
    if (in_clip_) {
        work.points.clear();
        return;
    }
    if (work.points.empty()) return;
    if (m) work.affine_map(m->a, m->b, m->c, m->d, m->e, m->f);
    work.sp = is_fill_pen(pen) && covers_page(work) ? kPenFilled + kFillBackground : pen;
    // The file's y axis points down: y becomes page height - y, and file units millimetres,
    // computed as mirroring about 0, moving by the page height and scaling about 0 would (a
    // move or a scale that small is none).
    const bool move = place_on_page_ && !(std::fabs(page_h_) < kNoMove);
    const bool scale = place_on_page_ && unit_ != 1 && !(std::fabs(unit_ - 1) < kNoDirection) &&
                       std::fabs(unit_) > kSamePoint;
    const double h = page_h_, u = unit_;
    for (Cpt& p : work.points) {
        p.y = 0.0 - p.y;
        p.bulge = -p.bulge;
        if (move) p.x += 0.0, p.y += h;
        if (scale) p.x = (p.x - 0.0) * u + 0.0, p.y = (p.y - 0.0) * u + 0.0;
    }
    placed_any_ = place_on_page_;
    placed_h_ = page_h_;
    placed_unit_ = unit_;
    const size_t before = e_.m_pieces.size();
    if (looks_ && looks_->finite && !work.all_finite()) looks_->finite = false;
    e_.add_pline(work);
    if (clip_ != 0 && e_.m_pieces.size() > before) {
        if (!clip_runs_.empty() && clip_runs_.back().clip == clip_ && clip_runs_.back().end == before) ++clip_runs_.back().end;
        else clip_runs_.push_back({before, before + 1, clip_});
    }
    if (looks_) looks_->clean.look(e_.m_pieces, before, near_);
    work.points.clear();
}

}  // namespace vorn::svg
