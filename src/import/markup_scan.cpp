// The markup readers' shared scanner and their steps around a read (src/import/markup_scan.h).
#include "import/markup_scan.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/engine.h"

namespace vorn {

bool MarkupScanner::skip_to(int c) {
    // A run of the buffer at a time: the bytes taken count for the tag state as they would
    // one by one.
    for (;;) {
        std::string_view r = in_.run();
        if (r.empty()) return false;
        const void* at = c >= 0 && c <= 255 ? std::memchr(r.data(), c, r.size()) : nullptr;
        size_t n = at ? static_cast<size_t>(static_cast<const char*>(at) - r.data()) + 1 : r.size();
        took_run(r.substr(0, n));
        in_.take_to(r.data() + n);
        if (at) return true;
    }
}

bool MarkupScanner::match(std::string_view text) {
    // Within one run of the buffer the bytes are compared in place.
    std::string_view r = in_.run();
    if (r.size() >= text.size()) {
        size_t n = 0;
        for (; n < text.size() && r[n] == text[n]; ++n) took(static_cast<unsigned char>(text[n]));
        in_.take_to(r.data() + n);
        return n == text.size();
    }
    for (char t : text) {
        if (peek() != static_cast<unsigned char>(t)) return false;
        get();
    }
    return true;
}

void MarkupScanner::took_run(std::string_view bytes) {
    for (size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == '<' || bytes[i] == '>') {
            took(bytes[i]);
            return;
        }
    }
}

void MarkupScanner::skip_blanks() {
    while (peek() == ' ') get();
}

double MarkupScanner::number() {
    skip_blanks();
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        get();
    }
    double v = 0;
    while (peek() >= '0' && peek() <= '9') {
        // Past the bound the digits only show the file is damaged; the value stays finite.
        if (v <= kMaxValue) v = v * 10 + (get() - '0');
        else get();
    }
    if (peek() == '.') {
        get();
        double unit = 0.1;
        while (peek() >= '0' && peek() <= '9') {
            v += (get() - '0') * unit;
            unit *= 0.1;
        }
    }
    if (v > kMaxValue) out_of_range_ = true;
    return negative ? -v : v;
}

RefusableRead begin_markup_read(Cengine& e) {
    RefusableRead r = begin_refusable_read(e);
    e.m_text_angle = 0;
    return r;
}

double markup_near_distance(const Cengine& e) { return e.m_auto_del_near ? 0.03 : 0.0003; }

bool markup_boxes_hold(const Cengine& e) {
    return e.m_add_file == 0 && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen && !e.m_auto_del_isolate;
}

bool finish_markup_read(Cengine& e, RefusableRead& read, double unit, const AddedLooks* looks) {
    const ReadStart& start = read.start;
    e.scale_pieces(unit, unit, 0, 0, 0, 0, start.first_piece);
    if (!place_or_mirror(e, start)) return true;
    if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
    // When the clean-up is the last change before the open edit closes, it measures the boxes
    // and extents the close would otherwise measure in a pass of its own.
    const double near = markup_near_distance(e);
    const bool last = !e.m_auto_end_line && e.m_pending_edit != 0;
    const bool hold = looks && unit == 1 && markup_boxes_hold(e);
    if (last) e.del_near_points_measured(near, hold, hold ? &looks->clean : nullptr);
    else e.del_near_points(near);
    if (e.m_auto_end_line) e.add_page_end_line(1);
    // Huge values may only overflow in the steps after reading: the result is what is checked.
    // Unscaled and unmoved, finite vertices stay finite: the clean-up only drops vertices,
    // clears bulges or snaps an end onto the start, and a page end line is placed by them.
    if (refuse_non_finite(e, read, hold && looks->finite)) return false;
    close_read_edit(e, last);
    return true;
}

}  // namespace vorn
