// A typed table of sheet sizes made into rectangles in a row right of the drawing, each with
// its note: rows of X size, X add, Y size, Y add (metres), count and note.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "shapes/missing_glyphs.h"

namespace {

constexpr int kMaxRows = 1000;
// More rectangles than a table of sheets ever holds: a typo such as 1000000000 would make
// the program build them for hours.
constexpr long kMaxRectangles = 10000;
constexpr double kMaxSizeM = 100000;  // metres; beyond it a size is a typo, not a sheet

struct Row {
    double v[5];
    std::string note;
};

bool is_field_separator(unsigned char c) { return c == ' ' || c == ',' || c == '\t' || c == '"' || c == '\''; }
bool number_char(unsigned char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The leading number of the token, 0 when there is none.
double leading_number(const std::string& t) {
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() ? v : 0;
}

// Rows as typed: 0 read; else the column count of the row that ended short (1 to 4 fields).
int parse(const std::string& text, std::vector<Row>* rows) {
    int j = 0;
    std::string token, note;
    Row row{};
    auto store = [&] {
        if (!token.empty() && token != "." && j < 5) {
            row.v[j++] = leading_number(token);
            token.clear();
        }
    };
    auto end_row = [&]() -> int {
        if (j == 5) {
            row.note = std::move(note);
            note.clear();
            rows->push_back(row);
        } else if (j != 0) {
            return j;
        }
        j = 0;
        return 0;
    };
    for (unsigned char c : text) {
        if (number_char(c)) {
            if (j == 5) note.push_back(static_cast<char>(c));
            else token.push_back(static_cast<char>(c));
        } else if (c == '\n' || c == '\r') {
            if (int bad = end_row()) return bad;
            if (static_cast<int>(rows->size()) >= kMaxRows) return 0;
        } else {
            // Bytes of a character beyond ASCII come one by one: each is kept and separates.
            if (!is_field_separator(c) && j == 5) note.push_back(static_cast<char>(c));
            store();
        }
    }
    return end_row();
}

}  // namespace

int Cengine::import_text_table(const std::string& text, int /*layout*/) {
    std::vector<Row> rows;
    if (int j = parse(text, &rows)) {
        char en[64], zh[256];
        std::snprintf(en, sizeof en, "txt error,col %d != %d", j + 1, 6);
        std::snprintf(zh, sizeof zh,
                      "格式错误,列数不对,%d != %d,列的分隔符是,空格 逗号 单引号 双引号,\n文字内容不能省略,文字内部不能包含分隔符",
                      j + 1, 6);
        message(en, zh);
        return -1;
    }
    // The whole table is checked before anything is made.
    long total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        bool too_large = false;
        for (int k = 0; k < 4; ++k) too_large |= !(std::abs(r.v[k]) <= kMaxSizeM);
        double count = r.v[4] + 0.2;
        if (count >= 1) total += count > kMaxRectangles ? kMaxRectangles + 1 : static_cast<long>(count);
        if (too_large || total > kMaxRectangles) {
            char en[96], zh[96];
            if (too_large) {
                std::snprintf(en, sizeof en, "row %d: a size above 100000 m", static_cast<int>(i) + 1);
                std::snprintf(zh, sizeof zh, "第%d行: 尺寸超过100000米", static_cast<int>(i) + 1);
            } else {
                std::snprintf(en, sizeof en, "row %d: more than 10000 rectangles", static_cast<int>(i) + 1);
                std::snprintf(zh, sizeof zh, "第%d行: 矩形超过10000个", static_cast<int>(i) + 1);
            }
            message(en, zh);
            return -1;
        }
    }

    vorn::reset_missing_glyphs();
    // The extents grow by each rectangle only: taken once, then widened piece by piece.
    update_extents(1);
    bool empty = m_pieces.empty() && m_remarks.empty();
    double max_x = m_ext_max_x, min_y = m_ext_min_y;
    for (const Row& r : rows) {
        double count = r.v[4] + 0.2;
        if (count < 1) continue;
        const double W = (r.v[0] + r.v[1]) * 1000, H = (r.v[2] + r.v[3]) * 1000;
        // The row's note is laid out once at the origin and moved into each rectangle: the
        // same strokes, without laying out the text thousands of times.
        Cpiece note;
        if (m_import_text_mode != 2) {
            m_text = r.note;
            make_text(0, 0, &note);
        }
        for (long n = static_cast<long>(count); n > 0; --n) {
            double w = W, h = H;
            if (H > W && H > m_work_y) std::swap(w, h);
            const double x0 = empty ? 0 : max_x, y0 = empty ? 0 : min_y;
            if (m_paging_mode) m_paging_mode = 0;
            Cpline rect;
            rect.make_rect(x0, y0, x0 + w, y0 + h, 0, 0, 0);
            rect.sp = 4;
            const int before = piece_count();
            add_pline(rect);
            if (piece_count() == before) continue;
            m_text = r.note;
            const double th = m_text_height;
            const double tx = x0 + th / 5, ty = y0 + 2.2 * th;
            Cpiece& piece = *m_pieces.back();
            if (m_import_text_mode == 2) {
                Cremark mark;
                mark.x = tx;
                mark.y = ty;
                mark.size = th;
                mark.angle = m_text_angle;
                mark.text = r.note;
                m_remarks.push_back(mark);
                max_x = empty ? tx : std::max(max_x, tx);
                min_y = empty ? ty : std::min(min_y, ty);
                empty = false;
            } else if (note.count() > 0) {
                Cpiece moved(note);
                moved.move(tx, ty);
                piece.add_plines(moved, 1);
            }
            piece.calc_box(1);
            max_x = empty ? piece.max_x : std::max(max_x, piece.max_x);
            min_y = empty ? piece.min_y : std::min(min_y, piece.min_y);
            empty = false;
        }
    }
    update_extents(1);
    vorn::report_missing_glyphs(m_language);
    return 0;
}
