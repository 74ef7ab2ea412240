// The SVG reader: a character scanner over the small SVG subset drawing programs and the PDF
// converter write: the svg element's size, unit and viewBox, nested svg elements placed by x
// and y, path elements with absolute M, L, C, H, V and Z data, a matrix transform, a #rrggbb
// stroke colour (the path's own or its groups'), whether a path without a stroke is filled (not
// cut, and named unless a stroked path draws its outline), clip paths (not drawn, but what they
// clip is cut to them), and glyph paths in defs placed by use elements. What would change the
// drawing but lies outside (shapes, relative data, other transforms, style strokes, hidden
// content, masks) is passed over whole and named.
// The reader's state is in svg_reader.h; svg and g elements in svg_view.cpp, strokes and styles
// in svg_style.cpp, path and use elements in svg_path.cpp. Here: the walk over the tags, the
// attribute values, and the read with its second pass.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/markup_scan.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import/svg_reader.h"
#include "platform/text_stream.h"

namespace vorn {

namespace svg {

bool SvgReader::run() {
    // PostScript (its "%!" line, or the binary header before it) under an SVG name is refused
    // as such, not passed over byte by byte; an .eps file of it goes to Ghostscript instead.
    s_.peek();
    const std::string_view head = in_.run();
    if (head.substr(0, 2) == "%!" || head.substr(0, 4) == "\xC5\xD0\xD3\xC6") {
        error_en = "the file is PostScript, not SVG";
        error_zh = "文件是PostScript, 不是SVG";
        return false;
    }
    for (;;) {
        if (!s_.skip_to('<')) break;
        int c = s_.peek();
        // Any XML white space ends an element's name: tools write a line break there too.
        if (c == 's') {
            if (s_.match("svg")) {
                if (name_ends()) {
                    saw_svg_ = true;
                    svg_element();
                }
            } else if (s_.peek() == 't' && s_.match("tyle") && name_ends()) {
                style_element();
            }
        } else if (c == 'c') {
            s_.get();
            if (s_.peek() == 'l') {
                if (s_.match("lipPath") && name_ends()) clip_path_element();
            } else if (s_.match("ircle") && name_ends()) {
                shape_element("circle");
            }
        } else if (c == '/') {
            s_.get();
            if (s_.peek() == 'c' && s_.match("clipPath>")) in_clip_ = false, clip_def_ = nullptr;
            else if (s_.peek() == 'd' && s_.match("defs>")) in_defs_ = false;
            else if (s_.peek() == 'g' && s_.match("g") && name_ends()) {
                close_group(false);
                s_.skip_to('>');
            } else if (s_.peek() == 's' && s_.match("svg") && name_ends()) {
                close_group(true);
                s_.skip_to('>');
            }
        } else if (c == 'p') {
            s_.get();
            has_stroke_ = has_matrix_ = false;
            if (s_.peek() == 'a') {
                if (s_.match("at")) {  // path or pattern
                    if (s_.peek() == 'h') {
                        if (s_.match("h") && name_ends()) {
                            saw_path_ = true;
                            path_element();
                        }
                    } else if (s_.match("tern") && name_ends()) {
                        pattern_element();
                    }
                }
            } else if (s_.match("oly")) {
                if (s_.peek() == 'l' ? s_.match("line") && name_ends() : s_.match("gon") && name_ends())
                    shape_element("polyline or polygon");
            }
        } else if (c == 'g') {
            if (s_.match("g") && name_ends()) group_element();
        } else if (c == 'r' || c == 'e' || c == 'l' || c == 't') {
            const char* name = c == 'r' ? "rect" : c == 'e' ? "ellipse" : c == 'l' ? "line" : "text";
            if (s_.match(name) && name_ends()) {
                if (c == 'r' && !in_clip_) rect_element();
                else shape_element(name);
            }
            else if (s_.peek() != '>') s_.skip_to('>');
        } else if (c == 'd') {
            if (s_.match("defs")) {
                int t = s_.get();
                if (t == '>') in_defs_ = true;
                else if (t == ' ') in_defs_ = !closes_itself();
                else if (t != -1) s_.skip_to('>');
            }
        } else if (c == 'i') {
            // A picture is not cut; it is named, as a PDF page's photographs come to us as these.
            if (s_.match("image") && name_ends()) shape_element("image");
            else if (s_.peek() != '>') s_.skip_to('>');
        } else if (c == 'u') {
            if (s_.match("use ")) use_element();
        } else if (c != '>' && c != -1) {
            s_.skip_to('>');
        }
        if (truncated_ || s_.out_of_range() || number_error_ || too_many_uses_ || read_again_) break;
        // A read that goes elsewhere for what this one passes over stops at the first of it.
        if (stop_when_passed_ && drawn_elsewhere()) {
            stopped_for_outside_ = true;
            return false;
        }
        // Past the point budget the read is refused whatever follows: no use is replayed in vain.
        if (vorn::points_refused()) return true;
    }
    if (read_again_) return false;
    settle_pending_group();  // a group the file never closes
    if (s_.inside_tag() || truncated_) {
        error_en = "the file ends inside a tag";
        error_zh = "文件在标签中间结束";
        return false;
    }
    if (s_.out_of_range() || number_error_) {
        error_en = "a number out of range";
        error_zh = "数字超出范围";
        return false;
    }
    if (!saw_svg_ && !saw_path_) {
        error_en = "no svg or path tag";
        error_zh = "没有svg或path标签";
        return false;
    }
    if (too_many_uses_) {
        error_en = "too many use elements";
        error_zh = "use标签太多";
        return false;
    }
    apply_clips();
    return true;
}

int SvgReader::next(const Acts& acts) {
    for (;;) {
        std::string_view r = in_.run();
        if (r.empty()) return -1;
        for (size_t i = 0; i < r.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(r[i]);
            switch (acts.on[c]) {
            case Acts::kNone: continue;
            case Acts::kOpen: s_.took(c); continue;
            case Acts::kEnd: s_.took(c); break;
            case Acts::kText: {
                // The loop's match of the rest would take the bytes that agree with it and
                // act on nothing when they are not all there: passed over here, when this run
                // holds enough bytes to tell.
                std::string_view rest = acts.rest[c];
                if (r.size() - i - 1 < rest.size()) break;
                size_t n = 0;
                while (n < rest.size() && r[i + 1 + n] == rest[n]) ++n;
                if (n == rest.size()) break;
                i += n;
                continue;
            }
            }
            in_.take_to(r.data() + i + 1);
            return c;
        }
        in_.take_to(r.data() + r.size());
    }
}

void SvgReader::message(const char* text) {
    if (messages_to_pass_ > 0) {
        --messages_to_pass_;
        return;
    }
    e_.message(text, text);
    ++messages_shown_;
}

void SvgReader::value(std::string* v) {
    if (v) v->clear();
    for (;;) {
        std::string_view r = in_.run();
        if (r.empty()) {
            truncated_ = true;
            return;
        }
        size_t q = r.find('"');
        std::string_view part = r.substr(0, q);
        s_.took_run(part);
        if (v) v->append(part);
        if (q != std::string_view::npos) {
            in_.take_to(r.data() + q + 1);
            return;
        }
        in_.take_to(r.data() + r.size());
    }
}

bool SvgReader::drawn_elsewhere() const {
    // Hidden content and pictures the SVG library would not cut either: the reader names them.
    for (const NotReadKind& k : not_read().kinds)
        if (k.count > 0 && k.en != kHidden.en && k.en != "image") return true;
    return false;
}

bool SvgReader::closes_itself() {
    int last = 0;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return false;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') last = c;
    }
    return last == '/';
}

bool SvgReader::name_ends() {
    int c = s_.peek();
    if (is_space(c)) {
        s_.get();
        return true;
    }
    return c == '>' || c == '/';
}

void SvgReader::shape_element(const char* name) {
    if (in_clip_) {
        clip_shape(name);
        return;
    }
    s_.skip_to('>');
    if (in_clip_ || in_defs_) return;
    if (passed_groups_ == 0) not_read().add(name, name);
    else passed_content(std::string_view(name) == "image");
}

void SvgReader::style_element() {
    if (closes_itself()) return;
    // Up to "</style": whether some rule sets a stroke (a "stroke" name before a colon).
    std::string last;  // the last bytes taken, enough to hold either text
    for (int c = s_.get(); c != -1; c = s_.get()) {
        if (c == ':') {
            std::string_view b = trimmed(last);
            if (b.size() >= 6 && b.substr(b.size() - 6) == "stroke") sheet_strokes_ = true;
        }
        last += static_cast<char>(c);
        if (last.size() > 16) last.erase(0, last.size() - 16);
        if (last.size() >= 7 && last.compare(last.size() - 7, 7, "</style") == 0) {
            s_.skip_to('>');
            return;
        }
    }
}

}  // namespace svg

namespace {

using svg::SvgReader;

// The bytes of one SVG file, opened again from their start for a second pass.
struct SvgBytes {
    const std::string& path;  // the file, or "" for bytes in memory
    std::string_view data;
};

// 0 read; -2 refused after a "file data error" message, or after "open file failed" when the
// file could not be read (the drawing as it was); with outside_subset, kSvgOutsideSubset
// without a message when the file holds what the reader passes over and the SVG library would
// draw (the drawing as it was, the kind met in not_read()).
int read_svg_stream(Cengine& e, TextStream& first, const SvgBytes& bytes, bool outside_subset = false) {
    RefusableRead read = begin_markup_read(e);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        std::optional<TextStream> again;
        TextStream* in = &first;
        reset_not_read();
        auto r = std::make_unique<SvgReader>(e, *in, true, 0);
        r->stop_when_passed(outside_subset);
        AddedLooks looks;
        if (markup_boxes_hold(e)) r->look_at_added(&looks, markup_near_distance(e));
        bool ok = r->run();
        if (r->stopped_for_outside()) {
            discard_quietly(r);
            refuse_read(e, read);
            return kSvgOutsideSubset;
        }
        if (r->read_again()) {
            int shown = r->messages_shown();
            discard_quietly(r);
            // What the first pass added goes; the ring's snapshot from before it stays.
            ++e.m_no_edits;
            e.m_pieces.resize(static_cast<size_t>(read.start.first_piece));
            --e.m_no_edits;
            if (bytes.path.empty()) again.emplace(bytes.data);
            else again.emplace();
            if (!bytes.path.empty() && open_text(bytes.path, &*again) != 0) {
                refuse_read(e, read);
                open_failed_message(e, bytes.path);
                return -2;
            }
            in = &*again;
            reset_not_read();
            r = std::make_unique<SvgReader>(e, *in, false, shown);
            ok = r->run();
        }
        // Asked of the reader whose pieces stand: a second pass looks at none of them.
        const bool looked = r->looks() != nullptr;
        const char* error_en = r->error_en;
        const char* error_zh = r->error_zh;
        double h = r->page_height(), unit = r->unit();
        bool placed = r->placed_on_page();
        discard_quietly(r);  // its working polylines are not the drawing: no undo step of their own
        if (!ok || in->failed()) {
            reset_not_read();
            refuse_read(e, read);
            if (in->failed()) open_failed_message(e, bytes.path);
            else data_error_message(e, error_en, error_zh);
            return -2;
        }
        settle_pen_zero(e, static_cast<size_t>(read.start.first_piece));
        if (!placed) {
            for (int i = e.piece_count() - 1; i >= read.start.first_piece; --i) e.m_pieces[i]->move(0, h);
        }
        if (!finish_markup_read(e, read, placed ? 1 : unit, placed && looked ? &looks : nullptr)) {
            reset_not_read();
            return -2;
        }
        report_not_read(e.m_language);
        return 0;
    });
}

}  // namespace

}  // namespace vorn

int Cengine::read_svg(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        vorn::TextStream in;
        if (int rc = vorn::open_text(path, &in); rc != 0) {
            if (rc == -1) vorn::open_failed_message(*this, path);
            return rc;
        }
        return vorn::read_svg_stream(*this, in, vorn::SvgBytes{path, {}});
    });
}

int vorn::read_svg_direct(Cengine& e, const std::string& path) {
    return refused_when_out_of_memory(e, nullptr, [&]() -> int {
        PointBudget budget(path);
        TextStream in;
        if (int rc = open_text(path, &in); rc != 0) {
            if (rc == -1) open_failed_message(e, path);
            return rc;
        }
        return read_svg_stream(e, in, SvgBytes{path, {}}, true);
    });
}

int vorn::read_svg_data(Cengine& e, std::string_view data) {
    PointBudget budget(data.size());
    TextStream in(data);
    const std::string no_path;
    return read_svg_stream(e, in, SvgBytes{no_path, data});
}
