// Painting of the engine's lists into the view's back buffer: the head send lists as they
// will be sent, then the drawing with its pen-up moves, piece numbers, size texts, the
// picked vertex, the rubber bands and the mode hint. Polylines draw themselves (draw.cpp);
// the view paints everything around these calls.
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/paint.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "platform/text.h"

namespace vorn {

// Paints the engine's pieces or send lists with QPainter, turning job coordinates into whole
// pixels through screen_x and screen_y. A DevicePixels scope around the painting scales the view
// transform and sets g_paint_ratio, from which fonts, marks and wide pens take their size.
// paint_pieces draws from back to front: pen-up moves, auxiliary pieces, pieces with their numbers
// and sizes, then the picked vertex, rubber bands and hint. paint_send_lists shows the polylines
// per head instead. Both save the painter on entry and restore it before returning.
const char* font_family(const std::string& windows_name) {
    if (windows_name == "Courier New") return "Liberation Mono";
    if (windows_name == "Arial") return "Liberation Sans";
    if (windows_name == "黑体") return "WenQuanYi Zen Hei";
    return "Liberation Mono";
}

namespace {
// One value for all painting, changed only by DevicePixels. Fonts and pens made under one ratio do
// not fit another.
double g_paint_ratio = 1.0;
}  // namespace

double paint_ratio() { return g_paint_ratio; }

// Rounds to the nearest whole pixel, halves away from zero: at ratio 1.5, 9 becomes 14.
int device_px(int n) { return g_paint_ratio == 1.0 ? n : int(std::lround(n * g_paint_ratio)); }

// The old transform is stored before any of it is scaled. A ratio of zero, below zero or NaN
// counts as 1, and then neither the engine nor the painter is touched. At ratio 2, a point at
// device pixel 300 is drawn at logical 150 through the painter's scale.
DevicePixels::DevicePixels(Cengine& e, QPainter& dc, double ratio)
    : m_e(e), m_dc(dc), m_ratio(ratio > 0 ? ratio : 1.0), m_scale(e.m_view_scale), m_off_x(e.m_view_off_x),
      m_off_y(e.m_view_off_y), m_width(e.m_view_width), m_height(e.m_view_height) {
    if (m_ratio == 1.0) return;
    e.m_view_scale *= m_ratio;
    e.m_view_off_x *= m_ratio;
    e.m_view_off_y *= m_ratio;
    e.m_view_width = int(std::lround(m_width * m_ratio));
    e.m_view_height = int(std::lround(m_height * m_ratio));
    dc.save();
    dc.scale(1 / m_ratio, 1 / m_ratio);
    g_paint_ratio = m_ratio;
}

// Puts back the stored values instead of dividing, so no rounding builds up in the view. The ratio
// returns to 1.0 and not to an earlier value, so scopes with other ratios must not be nested. The
// painter and the engine must outlive the scope.
DevicePixels::~DevicePixels() {
    if (m_ratio == 1.0) return;
    g_paint_ratio = 1.0;
    m_dc.restore();
    m_e.m_view_scale = m_scale;
    m_e.m_view_off_x = m_off_x;
    m_e.m_view_off_y = m_off_y;
    m_e.m_view_width = m_width;
    m_e.m_view_height = m_height;
}

// A size of 160 is 16 points, which gives 21 pixels at ratio 1 and 32 at ratio 1.5. The lower
// bound of 1 is there because Qt refuses a pixel size of 0.
QFont point_font(const std::string& windows_name, int tenths, int weight) {
    QFont f(font_family(windows_name));
    // Tenths of a point at 96 pixels per inch, the screen the sizes were chosen for.
    f.setPixelSize(std::max(1, int(std::lround(tenths * 96.0 / 720.0 * g_paint_ratio))));
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// QPainter places text by its baseline, so the ascent is added to make y the top of the cell. The
// caller must set the font first, as the ascent is read from it.
void text_out(QPainter& dc, int x, int y, const std::string& utf8) {
    if (g_text_out_watch) g_text_out_watch(utf8);
    QFontMetrics fm(dc.font());
    dc.drawText(QPoint(x, y + fm.ascent()), QString::fromUtf8(utf8.data(), int(utf8.size())));
}

}  // namespace vorn

namespace {

// Deep zoom can give values far outside int, and converting those is undefined in C++, so the
// limits are applied while the value is still a double.
int clamp_screen(double v) {
    if (!(v > -Cengine::kScreenLimit)) return -Cengine::kScreenLimit;  // NaN lands here too
    if (v > Cengine::kScreenLimit) return Cengine::kScreenLimit;
    return int(v);  // truncation toward zero
}

QPen solid_pen(QColor c, int width) {
    // A width of 1 stays one device pixel at every ratio; a width of 3 becomes 6 at ratio 2.
    QPen pen(c, width > 1 ? vorn::device_px(width) : width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The fonts of one paint: A for numbers, B for the numbers of selected items, and the size font.
struct PaintFonts {
    // The fonts are made anew for each paint, since their pixel size depends on the ratio in force
    // at that moment.
    QFont a = vorn::point_font("Courier New", 160, 600);
    QFont b = vorn::point_font("Courier New", 200, 800);
    // Left at Qt's default here; each painting method sets it before size texts are drawn.
    QFont size;
};

}  // namespace

// With origin 10, scale 2 and offset 100, x 30 lands on pixel 140.
int Cengine::screen_x(double x) const { return clamp_screen((x - m_view_org_x) * m_view_scale + m_view_off_x); }

// The sign is turned because screen y grows downward. With origin 10, scale 2 and offset -300, y
// 30 gives 260 and y 40 gives 240, which is higher up.
int Cengine::screen_y(double y) const { return clamp_screen(-((y - m_view_org_y) * m_view_scale + m_view_off_y)); }

uint32_t Cengine::pen_color(int sp, int selected) const {
    // Pens outside 0 to 19 have no colour entry and are drawn grey, selected or not.
    if (sp < 0 || sp >= 20) return vorn::rgb(128, 128, 128);
    return selected ? m_sel_pen_colors[sp] : m_pen_colors[sp];
}

// Follows the path from each polyline's end to the next one's start, taking a piece's polylines
// from last to first. The box is refreshed before is_on_screen is asked.
int Cengine::paint_penup(QPainter& dc) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(*m_pen_dot);
    QPoint cur(screen_x(0), screen_y(0));  // where the drawing's painting starts
    QPoint P(0, 0);
    // Starts at 1 so that the first move, from the job's zero point, is drawn even when the first
    // piece is off the screen. Later moves need a visible piece at one of their ends.
    int prev_visible = 1;
    for (auto& piece : m_pieces) {
        piece->calc_box(0);
        int v = piece->is_on_screen();
        for (int j = piece->count() - 1; j >= 0; --j) {
            const Cpline& pl = piece->at(j);
            if (pl.points.empty()) {  // a damaged polyline ends the pen-up painting
                dc.restore();
                return 0;
            }
            QPoint S(screen_x(pl.points.front().x), screen_y(pl.points.front().y));
            if ((v || prev_visible) && std::abs(S.x() - P.x()) + std::abs(S.y() - P.y()) > vorn::device_px(8))
                dc.drawLine(cur, S);
            // P is the start just reached, and the next start is compared with it. If the two lie
            // no more than 8 logical pixels apart, x and y distances added, the move is left out,
            // which keeps dense drawings readable.
            P = S;
            cur = QPoint(screen_x(pl.points.back().x), screen_y(pl.points.back().y));
        }
        prev_visible = v;
    }
    dc.restore();
    return 0;
}

int Cengine::paint_pieces(QPainter& dc) {
    dc.save();
    // Painted first so that the pieces lie over the dotted moves.
    if (m_show_penup) paint_penup(dc);

    PaintFonts fonts;
    // The weight grows with the size: 180 gives weight 540, and sizes from 334 up reach the limit
    // of 1000 in point_font.
    fonts.size = vorn::point_font("Courier New", std::clamp(m_size_text_size, 60, 600),
                                  3 * std::clamp(m_size_text_size, 60, 600));
    // This pen exists only while the pieces are drawn and is dropped right after the loop. Showing
    // nodes makes it 3 wide instead of 2.
    m_pen_arrow = std::make_unique<QPen>(solid_pen(QColor(255, 160, 250), 2 + (m_show_nodes ? 1 : 0)));

    for (auto& piece : m_aux_pieces) piece->draw(dc);

    for (int i = 0; i < int(m_pieces.size()); ++i) {
        Cpiece& piece = *m_pieces[i];
        // Set before draw, so the member names the piece being drawn at that moment.
        m_paint_index = i;
        piece.draw(dc);
        if (m_show_sequence && piece.count() > 0) {
            double x, y;
            if (m_center_sequence) {
                piece.calc_box(0);
                x = (piece.min_x + piece.max_x) / 2;
                y = (piece.min_y + piece.max_y) / 2;
            } else {
                // The last polyline is the one the pen-up path enters first, so the number stands
                // where work on the piece begins. An empty polyline falls back to the corner of
                // the box.
                const Cpline& last = piece.at(piece.count() - 1);
                x = last.points.empty() ? piece.min_x : last.points[0].x;
                y = last.points.empty() ? piece.min_y : last.points[0].y;
            }
            dc.setPen(QColor(250, 180, 120));
            dc.setFont(piece.all_plines_selected() ? fonts.b : fonts.a);
            vorn::text_out(dc, screen_x(x) - vorn::device_px(9), screen_y(y) - vorn::device_px(11), std::to_string(i + 1));
        }
        // Only the first polyline decides whether the size is shown, but the size is that of the
        // whole piece.
        if (m_show_piece_rect && piece.count() > 0 && piece.at(0).is_closed(1)) {
            piece.calc_box(0);
            double w = piece.max_x - piece.min_x, h = piece.max_y - piece.min_y;
            // The small addition tips values just under a half upward: without decimals, 12.46
            // becomes 12.51 and prints as 13.
            std::string t = m_size_decimals ? vorn::c_format("(%.1f,%.1f)", w + 0.005, h + 0.005)
                                            : vorn::c_format("%.0f*%.0f", w + 0.05, h + 0.05);
            dc.setPen(QColor(250, 80, 180));
            dc.setFont(fonts.size);
            vorn::text_out(dc, screen_x(piece.min_x) + vorn::device_px(2),
                           screen_y((piece.min_y + piece.max_y) / 2) - vorn::device_px(11), t);
        }
    }
    m_pen_arrow.reset();
    dc.setRenderHint(QPainter::Antialiasing, false);

    // The picked vertex.
    if (m_pick_piece >= 0 && m_pick_pline >= 0 && m_pick_point >= 0 && m_pick_mark != 0 &&
        m_pick_piece < int(m_pieces.size()) && m_pick_pline < m_pieces[m_pick_piece]->count() &&
        m_pick_point < m_pieces[m_pick_piece]->at(m_pick_pline).count()) {
        // The test above goes from piece to polyline to point, so a pick that no longer exists in
        // the drawing is dropped before anything is indexed with it.
        const Cpline& pl = m_pieces[m_pick_piece]->at(m_pick_pline);
        const Cpt& v = pl.points[m_pick_point];
        int X = screen_x(v.x), Y = screen_y(v.y);
        const int k6 = vorn::device_px(6), k9 = vorn::device_px(9);
        if (m_pick_mark == 1) {
            dc.setPen(solid_pen(QColor(190, 190, 190), 1));
            dc.setBrush(Qt::NoBrush);
            dc.drawRect(X - k6, Y - k6, 2 * k6, 2 * k6);
            // A diagonal cross shows an end of the polyline, an upright one a vertex between its
            // ends.
            if (m_pick_point == 0 || m_pick_point == pl.count() - 1) {
                dc.drawLine(X - k6, Y - k6, X + k6, Y + k6);
                dc.drawLine(X - k6, Y + k6, X + k6, Y - k6);
            } else {
                dc.drawLine(X - k6, Y, X + k6, Y);
                dc.drawLine(X, Y - k6, X, Y + k6);
            }
        } else if (m_pick_mark == 2 && m_pick_point >= 1) {
            // Mark 2 shows the segment leading to the picked vertex, so it needs a vertex before
            // it and the first one gets no mark.
            const Cpt& u = pl.points[m_pick_point - 1];
            dc.setPen(solid_pen(QColor(230, 230, 230), 3));
            dc.drawLine(X, Y, screen_x(u.x), screen_y(u.y));
            if (m_edit_mode == 23) {
                int hx = screen_x(m_hit_x), hy = screen_y(m_hit_y);
                dc.setPen(solid_pen(QColor(250, 130, 250), 2));
                dc.drawLine(hx - k9, hy - k9, hx + k9, hy + k9);
                dc.drawLine(hx - k9, hy + k9, hx + k9, hy - k9);
            }
        }
    }

    // Rubber bands of the running tool.
    const QPoint from(screen_x(m_rubber_from[0]), screen_y(m_rubber_from[1]));
    const QPoint to(screen_x(m_rubber_to[0]), screen_y(m_rubber_to[1]));
    dc.setPen(solid_pen(QColor(190, 190, 190), 1));
    dc.setBrush(Qt::NoBrush);
    if (m_rubber_rect) {
        // Built from its four corners, so it comes out right whichever way the band was pulled.
        dc.drawPolygon(QPolygon({from, QPoint(to.x(), from.y()), to, QPoint(from.x(), to.y())}));
        dc.drawLine(from, to);
    }
    if (m_rubber_line) dc.drawLine(from, to);

    if (m_edit_mode != 0 && !m_mode_hint.empty()) {
        dc.setFont(vorn::point_font(m_language < 2 ? "黑体" : "Courier New", 150, 400));
        dc.setPen(QColor(250, 150, 200));
        // A hint wider than the view wraps, so its end (how to leave the mode) always shows.
        const int x = vorn::device_px(240), y = vorn::device_px(5);
        // In a narrow view the width would shrink to nothing or below zero; the floor of 120
        // logical pixels leaves room for some words on each line.
        const int width = std::max(vorn::device_px(120), dc.window().width() - x - vorn::device_px(8));
        // Called here by hand because wrapped text bypasses text_out, which otherwise does it.
        if (vorn::g_text_out_watch) vorn::g_text_out_watch(m_mode_hint);
        dc.drawText(QRect(x, y, width, std::max(dc.window().height() - y, 1)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    QString::fromStdString(m_mode_hint));
    }
    dc.restore();
    return 0;
}

// Numbers here follow the order in each head's list and begin again at 1 for each head, so they
// can differ from the piece numbers in paint_pieces.
int Cengine::paint_send_lists(QPainter& dc) {
    dc.save();
    PaintFonts fonts;
    fonts.size = vorn::point_font("Courier New", 180, 600);
    if (m_show_piece_rect) update_extents(1);

    // One head's first send list; head 1 alone may be shifted and shows sizes.
    auto paint_list = [&](const std::vector<Cpline*>& list, double dx, double dy, QColor text, bool sizes) {
        for (int k = 0; k < int(list.size()); ++k) {
            Cpline& pl = *list[k];
            pl.draw(dc, dx, dy, 0);
            if (m_show_sequence && !pl.points.empty()) {
                double x, y;
                if (m_center_sequence) {
                    // The box is worked out only where it is used, and again for the size text,
                    // since either display can be on without the other.
                    pl.calc_box(0);
                    x = (pl.min_x + pl.max_x) / 2;
                    y = (pl.min_y + pl.max_y) / 2;
                } else {
                    x = pl.points[0].x;
                    y = pl.points[0].y;
                }
                dc.setPen(text);
                dc.setFont(pl.selected ? fonts.b : fonts.a);
                // The shift is added in job units before the conversion to pixels, so the number
                // moves together with its polyline at every zoom.
                vorn::text_out(dc, screen_x(x + dx) - vorn::device_px(9), screen_y(y + dy) - vorn::device_px(11),
                               std::to_string(k + 1));
            }
            if (sizes && m_show_piece_rect && pl.is_closed(1)) {
                pl.calc_box(0);
                double w = pl.max_x - pl.min_x, h = pl.max_y - pl.min_y;
                std::string t = m_size_decimals ? vorn::c_format("(%.1f,%.1f)", w + 0.005, h + 0.005)
                                                : vorn::c_format("(%.0f,%.0f)", w + 0.05, h + 0.05);
                dc.setPen(text);
                dc.setFont(fonts.size);
                vorn::text_out(dc, screen_x(pl.min_x + dx) + vorn::device_px(2),
                               screen_y((pl.min_y + pl.max_y) / 2 + dy) - vorn::device_px(12), t);
            }
        }
    };
    // The laser point is applied only once the send lists are ready; before that, the first head's
    // list is drawn in place.
    double dx = m_send_lists_ready ? m_laser_point[0] : 0, dy = m_send_lists_ready ? m_laser_point[1] : 0;
    paint_list(m_head_lists[0], dx, dy, QColor(220, 80, 80), true);
    // The even entries hold the lists painted here, one per head. With three beams only the first
    // two heads are shown.
    if (m_beams >= 2) paint_list(m_head_lists[2], 0, 0, QColor(80, 220, 80), false);
    if (m_beams == 4) {
        paint_list(m_head_lists[4], 0, 0, QColor(80, 220, 80), false);
        paint_list(m_head_lists[6], 0, 0, QColor(80, 220, 80), false);
    }
    dc.restore();
    return 0;
}
