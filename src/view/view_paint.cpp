// Painting of the view: the background picture, legends and counters, the fit, work area,
// grid and rulers, page and beam lines, the job (through the engine's painting), marks, the
// machine heads, the second device's status and the text remarks, composed in one back
// buffer and copied to the window at once. The engine's own lists are painted in engine/paint.cpp.
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "engine/paint.h"
#include "geometry/arc.h"
#include "geometry/pline.h"
#include "geometry/remark.h"
#include "machine/my_eth.h"
#include "platform/text.h"
#include "view/vorn_view.h"

namespace {

// Round caps reach half the pen's width past each end point, so they are kept for pens wider than
// one pixel; a one-pixel line ends flat at its own points.
QPen pen_of(QColor c, int width, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(c, width, style);
    p.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    return p;
}

// Model millimetres to whole window pixels through the engine's current scale and offsets. A point
// taken before fit_work_area changes the transform does not match one taken after it.
QPoint sp(const Cengine& e, double x, double y) { return QPoint(e.screen_x(x), e.screen_y(y)); }

void model_line(QPainter& dc, const Cengine& e, double x1, double y1, double x2, double y2) {
    dc.drawLine(sp(e, x1, y1), sp(e, x2, y2));
}

void work_outline(QPainter& dc, const Cengine& e) {
    double W = e.m_work_x, H = e.m_work_y;
    // The first corner is repeated to close the figure. A polyline is used instead of a polygon,
    // so the painter's current brush never fills the work area.
    dc.drawPolyline(QPolygon({sp(e, 0, 0), sp(e, 0, H), sp(e, W, H), sp(e, W, 0), sp(e, 0, 0)}));
}

// The three screen destinations (image upper-left, upper-right, lower-left) of the
// perspective style, from corners P0, P1, P3 of the corner tables. False when the corners
// coincide or the angles degenerate: the caller then draws the plain style.
bool perspective_points(const Cengine& e, QPointF out[3]) {
    const double W = e.m_work_x, H = e.m_work_y;
    const double* ax = e.m_bmp_corners_a;
    const double* ay = e.m_bmp_corners_b;
    double p0x = ax[0], p0y = ay[0], p1x = ax[1], p1y = ay[1], p3x = ax[3], p3y = ay[3];
    double d01 = dist(p0x, p0y, p1x, p1y), d03 = dist(p0x, p0y, p3x, p3y);
    // Both distances are divisors just below, and a work area without width or height would give a
    // scale of zero, so these cases leave before any arithmetic.
    if (d01 < kNoDirection || d03 < kNoDirection || W <= 0 || H <= 0) return false;
    // Completes the parallelogram: the corner opposite P0 is P1 + P3 - P0. With P0 (10,10), P1
    // (110,10) and P3 (10,60) it is (110,60).
    double dx = p1x + (p3x - p0x), dy = p1y + (p3y - p0y);
    // n and m stretch the measured edges to the work area's width and height. The shift o keeps
    // the line y = H in place: with H = 1000 and d03 = 500, m = 2 and o = 1000, so y = 1000 stays
    // 1000 and y = 500 becomes 0.
    double n = W / d01, m = H / d03, o = (m - 1) * H;
    auto scaled = [&](double& x, double& y) {
        x = n * x;
        y = m * y - o;
    };
    scaled(p0x, p0y);
    scaled(p3x, p3y);
    scaled(dx, dy);
    // The picture's upper-right (W, H) and lower-left (0, 0) after the same scaling. The
    // upper-left (0, H) is left unmoved by it, which makes it the pivot for every rotation below.
    double r1x = n * W, r1y = H, r2x = 0, r2y = -o;
    // r is the tilt of the edge from P3 to the fourth corner against the X axis; a3 and a0 are the
    // directions of P3 and P0 seen from the pivot, measured from straight down.
    double r = vec_angle_between(dx - p3x, dy - p3y, 1, 0);
    double a3 = vec_angle_between(p3x, p3y - H, 0, -1);
    double a0 = vec_angle_between(p0x, p0y - H, 0, -1);
    if (r == NO_ANGLE || a3 == NO_ANGLE || a0 == NO_ANGLE) return false;
    // First step: the top edge turns by the full r, and the measured points by a share that grows
    // with their angle from straight down. A point at 45 degrees with r = 10 degrees turns by 5;
    // one straight below the pivot does not turn.
    rotate_point(r1x, r1y, 0, H, r);
    rotate_point(p3x, p3y, 0, H, std::fabs(a3) * r / kHalfPi);
    rotate_point(p0x, p0y, 0, H, std::fabs(a0) * r / kHalfPi);
    // Second step: c is what the left edge, P3 to P0, still lacks from vertical. It has to be
    // measured after the first step, because that step moved both points.
    double c = vec_angle_between(p0x - p3x, p0y - p3y, 0, -1);
    double b = vec_angle_between(p3x, p3y - H, 0, -1);
    // r + kHalfPi is the angle between the left and top edges after the first step and the divisor
    // below, so a value near zero is refused.
    if (c == NO_ANGLE || b == NO_ANGLE || std::fabs(r + kHalfPi) < kNoDirection) return false;
    rotate_point(r2x, r2y, 0, H, c);
    // P3 takes the complementary share of c: all of it straight below the pivot, none along the
    // top edge. With r = 10 and b = 25 degrees the share is (100 - 25) / 100 = 0.75.
    rotate_point(p3x, p3y, 0, H, ((r + kHalfPi) - std::fabs(b)) * c / (r + kHalfPi));
    // Shifts everything so that the transformed P3 lands on the work area's upper-left corner (0,
    // H).
    double tx = -p3x, ty = H - p3y;
    out[0] = sp(e, 0 + tx, H + ty);
    out[1] = sp(e, r1x + tx, r1y + ty);
    out[2] = sp(e, r2x + tx, r2y + ty);
    QPointF u = out[1] - out[0], v = out[2] - out[0];
    return std::fabs(u.x() * v.y() - u.y() * v.x()) > 1e-6;  // a flat parallelogram shows nothing
}

// The picture at one image pixel per millimetre, its lower-left corner on the model origin.
void draw_picture_plain(QPainter& dc, const Cengine& e, const QImage& img) {
    // At scale 0.5 an 800 by 600 image covers 400 by 300 pixels. Screen Y grows downwards, so the
    // rectangle's top is the origin's Y less the scaled height.
    double s = e.m_view_scale;
    QPoint o = sp(e, 0, 0);
    dc.drawImage(QRectF(o.x(), o.y() - img.height() * s, img.width() * s, img.height() * s), img);
}

// Draws the picture as m_bmp_show_style asks. The caller has checked that the image is not null,
// so its width and height can be divisors here, and holds m_lock_a for the whole call.
void draw_picture(QPainter& dc, const Cengine& e, const QImage& img) {
    const double* ax = e.m_bmp_corners_a;
    const double* ay = e.m_bmp_corners_b;
    QPoint a = sp(e, 0, 0), b = sp(e, e.m_work_x, e.m_work_y);
    // The model's top edge has the smaller screen Y, so the upper-left corner combines a's X with
    // b's Y. A QRect built from two points includes both corner pixels.
    QRect work(QPoint(a.x(), b.y()), QPoint(b.x(), a.y()));
    QPointF dst[3];
    switch (e.m_bmp_show_style) {
    case 13:
        // A first corner X of 1 or less, or corners that perspective_points refuses, falls back to
        // the plain style, so a picture is still shown.
        if (ax[0] > 1 && perspective_points(e, dst)) {
            double w = img.width(), h = img.height();
            // Maps image pixels (0,0), (w,0) and (0,h) onto the three destinations: the first pair
            // is the step per image column, the second the step per row, the last the upper-left
            // corner. Three points fix an affine map, so the fourth corner follows as a
            // parallelogram.
            QTransform t((dst[1].x() - dst[0].x()) / w, (dst[1].y() - dst[0].y()) / w, (dst[2].x() - dst[0].x()) / h,
                         (dst[2].y() - dst[0].y()) / h, dst[0].x(), dst[0].y());
            // setTransform replaces the painter's world transform; without the save and restore
            // every later step would be drawn through the picture's mapping.
            dc.save();
            dc.setTransform(t);
            dc.drawImage(0, 0, img);
            dc.restore();
        } else {
            draw_picture_plain(dc, e, img);
        }
        break;
    case 12:
        dc.drawImage(work, img);
        if (ax[0] > 1) {
            // The two edges that meet in corner 0 are solid; the dashed pair closes the figure
            // through a fourth corner computed from the other three, not read from the table.
            double dx = ax[1] + (ax[3] - ax[0]), dy = ay[1] + (ay[3] - ay[0]);
            dc.setPen(pen_of(QColor(200, 128, 192), 1));
            dc.drawPolyline(QPolygon({sp(e, ax[3], ay[3]), sp(e, ax[0], ay[0]), sp(e, ax[1], ay[1])}));
            dc.setPen(pen_of(QColor(168, 60, 80), 1, Qt::DashLine));
            dc.drawPolyline(QPolygon({sp(e, ax[1], ay[1]), sp(e, dx, dy), sp(e, ax[3], ay[3])}));
        }
        break;
    case 11:
    case 3:
        dc.drawImage(work, img);
        break;
    case 1:
        draw_picture_plain(dc, e, img);
        // This style outlines the second set of corners, entries 4 to 7. The brush is cleared
        // first because drawPolygon would otherwise fill over the picture.
        if (ax[4] > 1) {
            dc.setPen(pen_of(QColor(250, 128, 250), 3));
            dc.setBrush(Qt::NoBrush);
            dc.drawPolygon(QPolygon({sp(e, ax[4], ay[4]), sp(e, ax[5], ay[5]), sp(e, ax[6], ay[6]), sp(e, ax[7], ay[7])}));
        }
        break;
    default:
        draw_picture_plain(dc, e, img);
        break;
    }
}

// A head cross: horizontal (X - hx, Y) to (X + hx - 1, Y), vertical of half-height h.
void head_cross(QPainter& dc, QPoint p, int hx, int h, QColor c) {
    dc.setPen(pen_of(c, 2));
    dc.drawLine(p.x() - hx, p.y(), p.x() + hx - 1, p.y());
    dc.drawLine(p.x(), p.y() - h, p.x(), p.y() + h);
}

// What every step of one composition shares: the painter on the back buffer, the interface
// scale and language, and the text style the steps return to.
struct ViewCanvas {
    QPainter& dc;
    Cengine& e;
    double L;
    bool en;
    QFont base_font;
    QColor text_colour;

    // The casts drop the fraction, so positions scaled by L land on whole pixels.
    void text(double x, double y, const std::string& t) { vorn::text_out(dc, int(x), int(y), t); }
};

// The background picture; true when there is one.
bool paint_background_picture(ViewCanvas& c) {
    Cengine& e = c.e;
    // Held while the picture is tested and drawn, so it cannot be exchanged in between by code
    // that takes the same lock. DrawAll takes this non-recursive mutex again at its end, so it
    // must be released on return from here.
    std::lock_guard<std::mutex> lock(e.m_lock_a);
    if (!(e.m_picture_on && e.m_picture && !e.m_picture->isNull())) return false;
    c.dc.setPen(pen_of(Qt::white, 5));
    work_outline(c.dc, e);
    draw_picture(c.dc, e, *e.m_picture);
    return true;
}

// Mode legend and selection size (not in the preview), the page counter (also in the preview)
// and the cut counts.
void paint_legends(ViewCanvas& c, bool heads_shown) {
    Cengine& e = c.e;
    const double L = c.L;
    const bool en = c.en;
    // The rows are 20 units of L apart from 8 down to 128, and each has a fixed place: when one is
    // left out, those below it do not move up.
    if (e.m_paging_mode == 0) {
        c.text(56 * L, 8 * L,
               e.m_add_select ? (en ? "F2: add select" : "F2切换: 追加选择模式")
                              : (en ? "F2: re select" : "F2切换: 重新选择模式"));
        c.text(56 * L, 28 * L,
               e.m_inside_click_select ? (en ? "F3: piece select" : "F3切换: 样片选择模式")
                                       : (en ? "F3: line select" : "F3切换: 线条选择模式"));
        c.text(56 * L, 48 * L,
               e.m_cad_select ? (en ? "F4: cad select" : "F4切换: cad 框选方式")
                              : (en ? "F4: cut select" : "F4切换: cut 框选方式"));
        c.text(56 * L, 68 * L,
               e.m_drag_move ? (en ? "F5: drag move" : "F5切换: 拖动移动方式")
                             : (en ? "F5: 2point move" : "F5切换: 两点移动方式"));
        double w = e.m_sel_max_x - e.m_sel_min_x, h = e.m_sel_max_y - e.m_sel_min_y;
        std::string sel;
        // This form adds the four margins: left, bottom, then right and top as distances to the
        // far edges. With a work width of 1000 and a selection ending at 900, the right margin is
        // 100. It stays in millimetres whatever the display unit is.
        if (e.m_special_mode == kSpecialSelectionMargins)
            sel = vorn::c_format(en ? "sel[%.2f | %.2f](%.2f,%.2f,%.2f,%.2f)" : "选中[%.2f | %.2f](%.2f,%.2f,%.2f,%.2f)", w,
                                 h, e.m_sel_min_x, e.m_sel_min_y, e.m_work_x - e.m_sel_max_x, e.m_work_y - e.m_sel_max_y);
        else if (e.m_display_unit == 1)
            sel = vorn::c_format(en ? "sel %.3f | %.3f inch" : "选中 %.3f | %.3f 英寸", w / 25.4, h / 25.4);
        else
            sel = vorn::c_format(en ? "sel %.2f | %.2f" : "选中 %.2f | %.2f", w, h);
        c.text(56 * L, 88 * L, sel);
    }

    // m_now_page counts from 0, so page index 0 is shown as page 1.
    if (e.m_paging_on && e.m_split_done)
        c.text(56 * L, 108 * L,
               vorn::c_format(en ? "cur page: %d  page count:%d" : "当前页: %d 分页版数:%d", e.m_now_page + 1,
                              e.m_page_count));

    if (heads_shown) {
        // The head status is read under m_lock_b, which paint_heads takes again later in the same
        // composition; the two scopes must not be nested.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        if (!e.m_auto_break_at_workrect && !(e.m_auto_break_long && e.m_mark_mode)) {
            if (e.m_beams < 2)
                c.text(56 * L, 128 * L,
                       vorn::c_format(en ? "cut count:%d" : "切割数量:%d", e.m_head_status[0].cut_count));
            else
                c.text(56 * L, 128 * L,
                       vorn::c_format(en ? "1:%d,2:%d" : "一:%d,二:%d", e.m_head_status[0].cut_count,
                                      e.m_head_status[1].cut_count));
        }
    }
}

// Fits the work area into the window; true when it did. A window with no room, or an empty
// work area, keeps the last transform rather than dividing by zero or turning the scale negative.
bool fit_work_area(Cengine& e, double L) {
    // As a number, p switches on the extra side room that paging needs. In the vertical layout
    // with L = 1, paging on and a view 1280 wide, the offset is 120 and the room 1280 - 230 =
    // 1050.
    int p = e.m_paging_on ? 1 : 0;
    double off_x, room;
    if (e.m_layout_vertical) {
        off_x = 60 * L * p + 60 * L;
        room = e.m_view_width - (150 * L * p + 80 * L);
    } else {
        off_x = 150 * L * p + 150 * L;
        room = e.m_view_width - (200 * L * p + 120 * L);
    }
    double vroom = e.m_view_height - 60 * L;
    // Written as a negated test so that a NaN also fails. m_fit_view stays set on this way out, so
    // the next composition tries the fit again.
    if (!(room > 0 && vroom > 0 && e.m_work_x > 0 && e.m_work_y > 0)) return false;
    e.m_view_off_x = off_x;
    // Offset plus view height is 40 * L, the sum that resizeEvent preserves when it shifts the
    // offset by the change in height.
    e.m_view_off_y = 40 * L - e.m_view_height;
    double scale = vroom / e.m_work_y;
    // The tighter direction decides. With 1050 by 800 pixels for a 2100 by 1000 mm area the ratios
    // are 0.5 and 0.8, and 0.5 shows all of it.
    if (room / e.m_work_x < scale) scale = room / e.m_work_x;
    e.m_view_scale = std::clamp(scale, Cengine::kMinViewScale, Cengine::kMaxViewScale);
    e.m_fit_view = 0;
    return true;
}

// The grid's and rulers' step in mm at this scale.
int grid_step(double scale) {
    // The cap comes before the cast, because a tiny scale would give a value that does not fit an
    // int.
    int c = int(0.4 / scale * 400 < 1e9 ? 0.4 / scale * 400 : 1e9);
    return c >= 200 ? 200 : c >= 100 ? 100 : c >= 40 ? 40 : c >= 20 ? 20 : c >= 10 ? 10 : c >= 4 ? 4 : c >= 2 ? 2 : 1;
}

// The work area's outline, the end of the page along X and the grid.
void paint_work_area(ViewCanvas& c, int step, bool picture) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    const QPen penC = pen_of(QColor(168, 60, 80), 1, Qt::DashLine);
    const QPen penD = pen_of(QColor(255, 0, 255), 1, Qt::DotLine);
    const QPen penE = pen_of(QColor(168, 60, 80), 1, Qt::DotLine);
    const double W = e.m_work_x, H = e.m_work_y;
    dc.setPen(picture ? penD : penC);
    work_outline(dc, e);
    if (e.m_paging_on && !e.m_page_along_y) {
        double x = e.page_end_x();
        // A page that ends within 1 mm of the work area's edge gets no line, as it would fall on
        // the outline.
        if (std::fabs(x - W) > 1) {
            dc.setPen(penE);
            model_line(dc, e, x, 0, x, H);
        }
    }
    if (e.m_show_grad) {
        dc.setPen(penD);
        // Lines stand at multiples of the step from the origin, the last at or before the edge: a
        // width of 1050 with step 100 ends at 1000.
        for (int k = 0; k <= e.m_work_x / step; ++k) model_line(dc, e, k * step, 0, k * step, H);
        for (int k = 0; k <= e.m_work_y / step; ++k) model_line(dc, e, 0, k * step, W, k * step);
    }
}

// Rulers along the bottom and the left edge; labels off the window are not drawn. The labels
// take the text colour and the ticks the ruler pen, which stays selected after.
void paint_rulers(ViewCanvas& c, int step) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    const double L = c.L;
    const QPen ruler_pen = pen_of(QColor(120, 80, 80), 1);
    auto label = [&](double x, double y, const std::string& t) {
        dc.setPen(c.text_colour);
        c.text(x, y, t);
        dc.setPen(ruler_pen);
    };
    dc.setPen(ruler_pen);
    dc.setBrush(QColor(0, 20, 60));
    const int h = e.m_view_height, w = e.m_view_width;
    // The rectangle reaches past the window on three sides, so just its upper border shows. Its
    // fill covers whatever the job drew under the strip.
    dc.drawRect(QRect(QPoint(-1, int(h - 28 * L)), QPoint(w + 1, int(h + 6 * L))));
    for (int k = 0; k <= 50000 / step; ++k) {
        double v = double(k) * step;
        int x = e.screen_x(v);
        // The 100 pixel margin keeps a figure whose tick is just off the window but whose text
        // still reaches into it.
        if (x < -100 || x > w + 100) continue;
        dc.drawLine(x, h, x, int(h - 28 * L));
        label(L + x, h - 26 * L,
              e.m_display_unit == 1 ? vorn::c_format("%.2f", v / 25.4) : vorn::c_format("%d", int(v)));
    }
    // The left strip comes after the bottom one and covers its ticks and figures in the shared
    // corner; the line that follows draws the bottom ruler's border across that corner again.
    dc.drawRect(QRect(QPoint(-1, -1), QPoint(int(46 * L), h + 1)));
    dc.drawLine(0, int(h - 28 * L), int(46 * L), int(h - 28 * L));
    for (int k = 0; k <= 5000 / step; ++k) {
        double v = double(k) * step;
        int y = e.screen_y(v);
        if (y < -100 || y > h + 100) continue;
        dc.drawLine(0, y, int(46 * L), y);
        label(6 * L, y - 15 * L, e.m_display_unit == 1 ? vorn::c_format("%.2f", v / 25.4) : vorn::c_format("%4d", int(v)));
    }
    dc.setBrush(Qt::NoBrush);
}

// The origin lines in the ruler pen, under the job.
void paint_origin_lines(ViewCanvas& c) {
    Cengine& e = c.e;
    c.dc.setPen(pen_of(QColor(120, 80, 80), 1));
    if (e.m_close_to_axis || e.m_paging_on) {
        // An origin within 0.1 mm of the edge gets no line, since the work area's outline is
        // already there.
        if (e.m_origin_x > 0.1) model_line(c.dc, e, e.m_origin_x, 0, e.m_origin_x, e.m_work_y);
        if (e.m_origin_y > 0.1) model_line(c.dc, e, 0, e.m_origin_y, e.m_work_x, e.m_origin_y);
    }
}

// Page boundaries with their numbers, and the beam split (not in the preview).
void paint_pages_and_beams(ViewCanvas& c) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    if (e.m_paging_mode != 0) return;
    const double W = e.m_work_x, H = e.m_work_y, scale = e.m_view_scale;
    if (e.m_paging_on) {
        dc.setPen(pen_of(QColor(80, 80, 142), 1));
        if (e.m_page_along_y) {
            model_line(dc, e, -150, e.m_page_step, W + 150, e.m_page_step);
        } else {
            // Dividing by the scale turns pixels into millimetres, so the lines stick out 2 pixels
            // below and 15 above the work area at any zoom.
            const double y0 = -2 / scale, y1 = H + 15 / scale;
            model_line(dc, e, e.m_origin_x, y0, e.m_origin_x, y1);
            // The count is held to kMaxPages because it bounds the index into m_page_pos.
            int count = std::min(e.m_page_count, Cengine::kMaxPages);
            if (e.m_split_done && count > 0) {
                // Steps back over the pages before the current one, so that the current page
                // starts at m_origin_x. With an origin of 100, widths 500, 500 and 400 and
                // m_now_page 1, s0 is -400 and the boundaries follow at 100, 600 and 1000.
                double s0 = e.m_origin_x;
                for (int n = 0; n < std::min(e.m_now_page, count); ++n) s0 -= e.m_page_pos[n];
                model_line(dc, e, s0, y0, s0, y1);
                double x = s0;
                for (int n = 0; n < count; ++n) {
                    x += e.m_page_pos[n];
                    // The number drawn in the previous round left its own colour in the painter,
                    // so the boundary pen is set again for each page.
                    dc.setPen(pen_of(QColor(80, 80, 142), 1));
                    model_line(dc, e, x, y0, x, y1);
                    // Yellow marks the current page, green those before it and red those after.
                    dc.setPen(n == e.m_now_page  ? QColor(250, 250, 0)
                              : n < e.m_now_page ? QColor(0, 250, 0)
                                                 : QColor(250, 0, 0));
                    // Centred between the page's two boundaries, 20 mm below the top edge; the 4
                    // pixels shift the text left of the exact middle.
                    c.text(e.screen_x(x - e.m_page_pos[n] / 2) - 4, e.screen_y(H - 20), std::to_string(n + 1));
                }
                dc.setPen(c.text_colour);
            }
        }
    }
    if ((e.m_beams == 1 || e.m_beams == 3) && e.m_beam_split > 1) {
        dc.setPen(pen_of(QColor(80, 128, 80), 1));
        model_line(dc, e, -550, e.m_beam_split, W + 550, e.m_beam_split);
        model_line(dc, e, -550, e.m_split_base, W + 550, e.m_split_base);
    }
}

// The job: the pieces while editing, the send lists with the preview's legend in the preview.
void paint_job(ViewCanvas& c, double ratio) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    const double L = c.L;
    const bool en = c.en;
    if (e.m_paging_mode == 0) {
        vorn::DevicePixels device(e, dc, ratio);
        e.paint_pieces(dc);
        return;
    }
    {
        // The block ends the DevicePixels object before the legend is laid out in the window's own
        // pixels.
        vorn::DevicePixels device(e, dc, ratio);
        e.paint_send_lists(dc);
    }
    std::string legend = en ? "preview" : "加工预览模式preview";
    QColor colour(250, 100, 160);
    // Values outside the two groups below keep the general legend and the pink colour. Value 5
    // shares the green of 1 and 3 but has its own text.
    int order = e.m_inner_number_mode;
    if (order == 0 || order == 2) {
        legend = en ? "piece preview" : "按样片预览preview,按右键返回编辑模式";
    } else if (order == 1 || order == 3 || order == 5) {
        legend = en ? "SP preview" : "按笔号预览preview,按右键返回编辑模式";
        colour = QColor(100, 250, 160);
        if (order == 5) legend = en ? "pline preview" : "按线条预览preview,按右键返回编辑模式";
    }
    dc.setFont(vorn::point_font("Courier New", 180, 400));
    dc.setPen(colour);
    c.text(250 * L, 5 * L, legend);
    // paint_second_device writes text without choosing a font, so the large legend font must not
    // stay selected.
    dc.setFont(c.base_font);
    dc.setPen(c.text_colour);
}

// Measured and target marks.
void paint_marks(ViewCanvas& c) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    // At least four marks are needed, and no more than 20 entries of each table are read.
    if (e.m_cam_mark_count <= 3) return;
    int n = std::min(e.m_cam_mark_count, 20);
    auto crosses = [&](const double* xs, const double* ys, QColor col) {
        // The first point stands for the whole table: when its coordinates add up to 1 or less,
        // the table is not drawn.
        if (xs[0] + ys[0] <= 1) return;
        dc.setPen(pen_of(col, 1));
        for (int i = 0; i < n; ++i) {
            QPoint p = sp(e, xs[i], ys[i]);
            dc.drawLine(p.x() - 9, p.y(), p.x() + 9, p.y());
            dc.drawLine(p.x(), p.y() - 20, p.x(), p.y() + 20);
        }
    };
    crosses(e.m_cam_src_x, e.m_cam_src_y, QColor(180, 180, 0));
    crosses(e.m_cam_dst_x, e.m_cam_dst_y, QColor(180, 0, 180));
}

// The machine heads at the positions the view tracks, head 1 with its laser and tool offsets.
void paint_heads(ViewCanvas& c, const double (&head_pos)[4][2]) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    // Keeps the status, offsets and busy flags from changing between crosses for code that uses
    // the same lock. Note the indexing: m_head_busy goes by head number from 1, while
    // m_head_status and head_pos start at 0.
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    const Cengine::Cheadstatus& s1 = e.m_head_status[0];
    double x = head_pos[0][0], y = head_pos[0][1];
    // While head 1 is busy the tracked position is dimmed and the bright cross moves to the laser,
    // the position less its offset: at x = 500 with an offset of 30 it stands at 470.
    if (e.m_head_busy[1]) {
        head_cross(dc, sp(e, x, y), 9, 20, QColor(150, 150, 0));
        head_cross(dc, sp(e, x - e.m_laser_offset[0], y - e.m_laser_offset[1]), 9, 20, QColor(250, 250, 0));
    } else {
        head_cross(dc, sp(e, x, y), 9, 20, QColor(250, 250, 0));
        // offset3 is drawn as a position of its own, whereas offset2 is subtracted from the
        // head's. For both, just the X part decides whether the cross appears.
        if (std::fabs(s1.offset3[0]) > 1)
            head_cross(dc, sp(e, s1.offset3[0], s1.offset3[1]), 5, 10, QColor(125, 50, 50));
        if (std::fabs(s1.offset2[0]) > 2.5)
            head_cross(dc, sp(e, x - s1.offset2[0], y - s1.offset2[1]), 9, 15, QColor(255, 50, 50));
    }
    struct Other {
        int head;
        QColor busy, idle;
    };
    const Other others[] = {{2, QColor(0, 150, 0), QColor(0, 250, 0)},
                            {3, QColor(150, 0, 150), QColor(250, 0, 250)},
                            {4, QColor(150, 150, 150), QColor(250, 250, 250)}};
    for (const Other& o : others) {
        // Head 2 needs at least two beams, heads 3 and 4 at least four.
        if ((o.head == 2 && e.m_beams <= 1) || (o.head > 2 && e.m_beams <= 3)) continue;
        double hx = head_pos[o.head - 1][0], hy = head_pos[o.head - 1][1];
        // A head whose coordinates add up to 100 mm or less is left out.
        if (hx + hy <= 100) continue;
        const double* off = e.m_head_status[o.head - 1].laser;
        if (e.m_head_busy[o.head] && std::fabs(off[0]) > 2.5) {
            head_cross(dc, sp(e, hx, hy), 9, 15, o.busy);
            head_cross(dc, sp(e, hx - off[0], hy - off[1]), 9, 15, o.idle);
        } else {
            head_cross(dc, sp(e, hx, hy), 9, 15, o.idle);
        }
    }
}

// The second device beside the cutter: its head and both machines' states.
void paint_second_device(ViewCanvas& c) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    const double L = c.L;
    const bool en = c.en;
    CMyEth& eth = theMyEth();
    if (!(eth.m_connected && e.m_print_type == 0)) return;
    // DrawAll decided on the heads before this step, so setting the flag here brings them in from
    // the next composition on.
    e.m_feedback = 1;
    head_cross(dc, sp(e, eth.m_x, eth.m_y), 9, 20, QColor(0, 250, 0));
    const char* ink;
    QColor ink_col(250, 250, 0);
    // A lost link is tested first, so it overrides whatever state printsts still holds.
    if (eth.m_given_up) {
        ink = en ? "printer link lost:%d,[%d,%d],[%.2f,%.2f]" : "喷墨机断线:%d,[%d,%d],[%.2f,%.2f]";
        ink_col = QColor(250, 0, 0);
    } else if (eth.printsts == 3) {
        ink = en ? "printer ready:%d,[%d,%d],[%.2f,%.2f]" : "喷墨机就绪:%d,[%d,%d],[%.2f,%.2f]";
        ink_col = QColor(0, 250, 0);
    } else if (eth.printsts == 6) {
        ink = en ? "printer working:%d,[%d,%d],[%.2f,%.2f]" : "喷墨机工作中:%d,[%d,%d],[%.2f,%.2f]";
    } else if (eth.printsts == 7) {
        ink = en ? "printer paused:%d,[%d,%d],[%.2f,%.2f]" : "喷墨机暂停中:%d,[%d,%d],[%.2f,%.2f]";
    } else {
        ink = en ? "printer:%d,[%d,%d],[%.2f,%.2f]" : "喷墨机:%d,[%d,%d],[%.2f,%.2f]";
    }
    dc.setPen(ink_col);
    // All the printer texts share this one argument list, so a new one must keep three integers
    // followed by two decimals in both languages.
    c.text(255 * L, 10 * L,
           vorn::c_format(ink, eth.printsts, int(eth.m_status1), int(eth.m_status2), eth.m_x, eth.m_y));
    static const struct {
        int state;
        const char* en;
        const char* zh;
    } kCutter[] = {{3, "cutter ready:%d, %d,%d,%d", "切割机就绪:%d, %d,%d,%d"},
                   {5, "cutter started:%d, %d,%d,%d", "切割机启动:%d, %d,%d,%d"},
                   {6, "cutter cutting:%d, %d,%d,%d", "切割机切割中:%d, %d,%d,%d"},
                   {7, "cutter paused:%d, %d,%d,%d", "切割机暂停中:%d, %d,%d,%d"},
                   {100, "cutter switched to the printer:%d, %d,%d,%d", "切割机切换到喷墨:%d, %d,%d,%d"},
                   {101, "cutter printing:%d, %d,%d,%d", "切割机喷墨中:%d, %d,%d,%d"},
                   {102, "cutter printing paused:%d, %d,%d,%d", "切割机喷墨暂停:%d, %d,%d,%d"}};
    // The text for a state that is not in the table; its number is still printed. The table's
    // texts take the same four integers.
    const char* cut = en ? "cutter:%d, %d,%d,%d" : "切割机:%d, %d,%d,%d";
    for (const auto& k : kCutter)
        if (k.state == eth.cutsts) cut = en ? k.en : k.zh;
    dc.setPen(eth.cutsts == 3 ? QColor(0, 250, 0) : QColor(250, 250, 0));
    c.text(255 * L, 30 * L, vorn::c_format(cut, eth.cutsts, eth.m_value24, eth.m_value25, eth.m_zero_error));
    dc.setPen(c.text_colour);
}

// Remarks: sequence labels, then the texts.
void paint_remarks(ViewCanvas& c) {
    Cengine& e = c.e;
    QPainter& dc = c.dc;
    if (e.m_show_sequence) {
        QFont thin = vorn::point_font("Courier New", 130, 400), bold = vorn::point_font("Courier New", 150, 900);
        dc.setPen(QColor(250, 200, 250));
        for (size_t i = 0; i < e.m_remarks.size(); ++i) {
            const Cremark& r = e.m_remarks[i];
            dc.setFont(r.selected ? bold : thin);
            QPoint p = sp(e, r.x, r.y);
            // Labels count from 1 in list order, so removing a remark renumbers those after it.
            // Their font does not follow the zoom.
            c.text(p.x(), p.y(), vorn::c_format("A%d", int(i + 1)));
        }
    }
    for (const Cremark& r : e.m_remarks) {
        // The text grows with the zoom: size 10 at scale 0.5 gives 80. Size 1 gives 8 and is
        // skipped as too small to read, but once selected it is raised to 40 and drawn.
        double size = r.size * e.m_view_scale * 16;
        if (r.selected) size = std::max(size * 1.02, 40.0);
        if (e.m_special_mode == kSpecialLabelMachine) size = std::min(size, 160.0);
        // Negated so that a NaN size is skipped as well.
        if (!(size >= 20)) continue;
        size = std::min(size, 1e6);  // a remark zoomed past any screen still makes a sane font
        dc.setPen(r.selected ? QColor(250, 250, 150) : QColor(250, 150, 250));
        // The small addition keeps a product such as 79.995 from being cut to 79 by the cast.
        dc.setFont(vorn::point_font("Arial", int(size + 0.01), 400));
        auto draw_at = [&](double x, double y) {
            QPoint p = sp(e, x, y);
            // There is no word wrap, and drawText clips what passes the 800 by 500 pixel box.
            dc.drawText(QRect(p.x(), p.y(), 800, 500), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(r.text));
        };
        draw_at(r.x, r.y);
        // During a drag the selected text appears twice, at its stored place and at the dragged
        // one; the remark itself is not changed here.
        if (r.selected && e.m_drag_active) draw_at(r.x + e.m_drag_dx, r.y + e.m_drag_dy);
    }
}

}  // namespace

// Refreshes the extents before composing; a direct call of DrawAll uses the ones already there.
// paintEvent comes through here and then copies m_back to the window.
int CvornView::OnDraw() {
    if (!m_doc) return 0;
    theEngine.update_extents(1);
    return DrawAll();
}

int CvornView::ResetRunIndex() {
    Cengine& e = theEngine;
    // With fewer than two beams, a run index that has left 0 is put at the end of the first head's
    // list; an index of 0 stays. The track indexes go back to -1, ahead of any list entry.
    if (e.m_beams < 2 && e.m_run_index > 0) e.m_run_index = int(e.m_head_lists[0].size());
    m_track_index[0] = m_track_index[1] = -1;
    return 0;
}

int CvornView::DrawAll() {
    Cengine& e = theEngine;
    // A view not yet laid out can have size 0; one pixel keeps the back buffer a valid image that
    // a painter can open.
    const int width = std::max(e.m_view_width, 1), height = std::max(e.m_view_height, 1);
    e.m_inch_factor = e.m_display_unit == 1 ? 25.4 : 1.0;
    // The negated comparison also replaces a NaN. This has to come before the first conversion to
    // pixels and before grid_step, which divides by the scale.
    if (!(e.m_view_scale > Cengine::kMinViewScale)) e.m_view_scale = Cengine::kMinViewScale;
    if (e.m_view_scale > Cengine::kMaxViewScale) e.m_view_scale = Cengine::kMaxViewScale;

    // On a high-DPI screen the back buffer has the screen's own pixels, not stretched logical ones.
    const double ratio = std::max(1.0, devicePixelRatioF());
    QImage back(int(std::lround(width * ratio)), int(std::lround(height * ratio)), QImage::Format_RGB32);
    // Set before the painter opens, so the steps can draw in logical coordinates: at ratio 1.5 a
    // view 1000 wide gets 1500 pixels but is still drawn as 1000.
    back.setDevicePixelRatio(ratio);
    back.fill(Qt::black);
    QPainter dc(&back);
    ViewCanvas c{
        dc, e, e.m_ui_factor, e.m_language > 1, vorn::point_font("Courier New", 96, 400), QColor(210, 210, 40)};
    dc.setFont(c.base_font);
    dc.setPen(c.text_colour);

    const bool picture = paint_background_picture(c);
    // The picture step leaves its own pens behind, and the legends are written in whatever pen is
    // current.
    dc.setPen(c.text_colour);
    const bool heads_shown = e.m_run_display || e.m_feedback || (e.m_beams >= 2 && e.m_beams <= 4);
    paint_legends(c, heads_shown);
    // The fitted values are stored as exact copies: resizeEvent compares them for equality to see
    // whether the user has zoomed or moved since.
    if (e.m_fit_view && fit_work_area(e, c.L)) m_fitted = {e.m_view_scale, e.m_view_off_x, e.m_view_off_y};
    // Taken after the fit, which may have changed the scale; grid and rulers share it so that
    // their lines meet.
    const int step = grid_step(e.m_view_scale);
    paint_work_area(c, step, picture);
    paint_origin_lines(c);
    paint_pages_and_beams(c);
    paint_job(c, ratio);
    dc.setRenderHint(QPainter::Antialiasing, false);
    paint_marks(c);
    if (heads_shown) paint_heads(c, m_head_pos);
    paint_second_device(c);
    paint_remarks(c);
    // The rulers last: zoomed in near the origin the drawing reaches under them, and their
    // figures must stay readable.
    paint_rulers(c, step);
    // The painter must let go of the image before it is moved away below.
    dc.end();

    // paintEvent reads m_back under the same lock. Composing into a local image means the lock is
    // held for the exchange alone, not for the whole drawing.
    std::lock_guard<std::mutex> lock(e.m_lock_a);
    m_back = std::move(back);
    return 0;
}
