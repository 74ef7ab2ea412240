// The view's whole picture: the fit and its inverse, the work-area frame, page frames and the
// beam split of a paged fixture, the heads by their display rules, the background picture in
// its styles, and one golden scene with the text regions masked.
#include <QApplication>
#include <QPainter>

#include <clocale>
#include <cmath>

#include "engine_fixture.h"
#include "engine/paint.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "languages.h"
#include "machine/my_eth.h"
#include "paint_fixture.h"
#include "view/vorn_view.h"
#include "widgets_app.h"

namespace {

class ViewPaintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        widgets_app();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_ui_factor = 1.0;
        e.m_layout_vertical = 0;
        e.m_paging_on = 0;
        e.m_paging_mode = 0;
        e.m_beams = 0;
        e.m_feedback = 0;
        e.m_run_display = 0;
        e.m_show_grad = 0;
        e.m_show_penup = 1;
        e.m_show_sequence = 0;
        e.m_antialias = 1;
        e.m_picture_on = 0;
        e.m_picture.reset();
        e.m_bmp_show_style = 0;
        e.m_origin_x = e.m_origin_y = 0;
        e.m_view_org_x = e.m_view_org_y = 0;
        e.m_fit_view = 1;
        e.m_view_width = 1200;
        e.m_view_height = 800;
        view = std::make_unique<CvornView>(nullptr);
    }
    void TearDown() override {
        view.reset();
        theEngine.m_picture.reset();
        EngineTest::TearDown();
    }
    const QImage& draw() {
        theEngine.update_extents(1);
        view->DrawAll();
        return view->m_back;
    }
    static void add_rect(double x0, double y0, double x1, double y1, int pen) {
        Cpiece p(make_pline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, pen));
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    std::unique_ptr<CvornView> view;
};

TEST_F(ViewPaintTest, FitPlacesTheWorkAreaAndRoundTripsAPoint) {
    Cengine& e = theEngine;
    draw();
    // Room 1200 - 120 across and 800 - 60 down: the width limits the scale to 1080 / 2400.
    EXPECT_DOUBLE_EQ(e.m_view_scale, 1080.0 / 2400);
    EXPECT_DOUBLE_EQ(e.m_view_off_x, 150);
    EXPECT_DOUBLE_EQ(e.m_view_off_y, 40 - 800);
    EXPECT_EQ(e.m_fit_view, 0);
    // The model origin sits 40 px above the bottom edge, 150 px in from the left.
    EXPECT_EQ(e.screen_x(0), 150);
    EXPECT_EQ(e.screen_y(0), 760);
    // Screen to model (the mouse's inverse) and back lands on the same pixel.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2400.0, 1500.0}, {1234.5, 321.25}, {-50.0, 1600.0}}) {
        int sx = e.screen_x(x), sy = e.screen_y(y);
        double mx = (sx - e.m_view_off_x) / e.m_view_scale + e.m_view_org_x;
        double my = (-sy - e.m_view_off_y) / e.m_view_scale + e.m_view_org_y;
        EXPECT_NEAR(mx, x, 1 / e.m_view_scale);
        EXPECT_NEAR(my, y, 1 / e.m_view_scale);
        EXPECT_EQ(e.screen_x(mx), sx);
        EXPECT_EQ(e.screen_y(my), sy);
    }
    // A zoom about a point (scale and offset changed together) keeps that point in place.
    double px = 600, py = 400;
    int sx = e.screen_x(px), sy = e.screen_y(py);
    double k = 4;
    e.m_view_off_x = sx - (px - e.m_view_org_x) * e.m_view_scale * k;
    e.m_view_off_y = -sy - (py - e.m_view_org_y) * e.m_view_scale * k;
    e.m_view_scale *= k;
    EXPECT_EQ(e.screen_x(px), sx);
    EXPECT_EQ(e.screen_y(py), sy);
}

TEST_F(ViewPaintTest, FitSkippedWithoutRoomOrWorkArea) {
    // A minimised window or a zero work size keeps the last transform: no division by zero,
    // the scale stays positive, and the fit waits for a window that has room.
    struct Case {
        const char* name;
        int width, height, work_x, work_y;
    } cases[] = {{"narrow", 100, 800, 2400, 1500}, {"flat", 1200, 50, 2400, 1500}, {"no work x", 1200, 800, 0, 1500},
                 {"no work y", 1200, 800, 2400, 0}, {"zero window", 0, 0, 2400, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        e.m_view_scale = 0.5;
        e.m_fit_view = 1;
        e.m_view_width = c.width;
        e.m_view_height = c.height;
        e.m_work_x = c.work_x;
        e.m_work_y = c.work_y;
        draw();
        EXPECT_DOUBLE_EQ(e.m_view_scale, 0.5);
        EXPECT_EQ(e.m_fit_view, 1);
    }
}

TEST_F(ViewPaintTest, WorkAreaFrameRulersAndGrid) {
    Cengine& e = theEngine;
    const QImage& img = draw();
    img.save(QString::fromStdString(paint_out("view_plain.png")));
    const int x0 = e.screen_x(0), y0 = e.screen_y(0), x1 = e.screen_x(2400), y1 = e.screen_y(1500);
    const QColor dashed(168, 60, 80);
    EXPECT_GT(count_colour(img, QRect(x0 + 60, y1, x1 - x0 - 120, 1), dashed), 200);  // top edge
    EXPECT_GT(count_colour(img, QRect(x0, y1 + 60, 1, y0 - y1 - 120), dashed), 100);  // left edge
    // The rulers' bands, between their ticks and labels.
    EXPECT_EQ(pixel(img, 42, e.screen_y(100)), QColor(0, 20, 60));
    EXPECT_EQ(pixel(img, e.screen_x(100), 797), QColor(0, 20, 60));
    // Their labels in the text colour, not the ruler pen's.
    const QColor label(210, 210, 40);
    EXPECT_GT(count_colour(img, QRect(x0, 800 - 28, 600, 28), label), 5);  // bottom band
    EXPECT_GT(count_colour(img, QRect(0, y1, 46, y0 - y1), label), 5);     // left band
    // The grid (step 200 at this zoom) only when switched on, dotted magenta.
    const QColor grid(255, 0, 255);
    int gx = e.screen_x(1000);
    EXPECT_EQ(count_colour(img, QRect(gx, y1 + 10, 1, 300), grid), 0);
    e.m_show_grad = 1;
    const QImage& g = draw();
    EXPECT_GT(count_colour(g, QRect(gx, y1 + 10, 1, 300), grid), 50);
}

// Zoomed in near the origin the drawing reaches under the rulers: the bands show their ticks and
// figures as they do over an empty view, the drawing once painted over them.
TEST_F(ViewPaintTest, RulersStayOverTheDrawing) {
    Cengine& e = theEngine;
    draw();
    auto zoom = [&] {
        e.m_fit_view = 0;
        e.m_view_scale = 2.0;
        e.m_view_off_x = 150;
        e.m_view_off_y = 40 - 800;  // the origin 150 px in and 40 px up, as fitted
    };
    zoom();
    const QRect bottom(0, 800 - 27, 1200, 27), left(0, 0, 46, 800 - 28);
    const QImage empty = draw().copy();
    // Lines through both bands: below the origin across the bottom one, left of it up the left one.
    Cpiece across(make_pline({{-100, -10}, {500, -10}}, 1));
    Cpiece up(make_pline({{-60, -100}, {-60, 300}}, 1));
    Cpiece inside(make_pline({{20, 20}, {300, 20}}, 1));
    e.add_piece(across);
    e.add_piece(up);
    e.add_piece(inside);
    e.end_edit(1);
    zoom();
    const QImage& drawn = draw();
    ASSERT_EQ(e.screen_y(-10), 780);
    ASSERT_EQ(e.screen_x(-60), 30);
    EXPECT_EQ(drawn.copy(bottom), empty.copy(bottom));
    EXPECT_EQ(drawn.copy(left), empty.copy(left));
    // The drawing itself is painted where no ruler is.
    EXPECT_NE(pixel(drawn, e.screen_x(150), e.screen_y(20)), pixel(empty, e.screen_x(150), e.screen_y(20)));
}

TEST_F(ViewPaintTest, PagedFixtureShowsPageFramesAndBeamSplit) {
    Cengine& e = theEngine;
    add_rect(850, 100, 1300, 600, 1);  // first: an edit resets the paging state
    e.m_paging_on = 1;
    e.m_page_along_y = 0;
    e.m_origin_x = 800;
    e.m_split_done = 1;
    e.m_page_count = 3;
    e.m_page_pos[0] = e.m_page_pos[1] = e.m_page_pos[2] = 600;
    e.m_now_page = 1;
    e.m_beams = 1;
    e.m_beam_split = 700;
    e.m_split_base = 900;
    const QImage& img = draw();
    img.save(QString::fromStdString(paint_out("view_paged.png")));
    // Paging widens the left margin: 150 + 150 px, scale from 1200 - 320 pixels of room.
    EXPECT_DOUBLE_EQ(e.m_view_scale, 880.0 / 2400);
    const QColor frame(80, 80, 142);
    // Page 2 is the current one: its start is at origin_x, page 1 began a page earlier.
    const int yy = e.screen_y(750);
    for (double x : {200.0, 800.0, 1400.0, 2000.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(pixel(img, e.screen_x(x), yy), frame);
    }
    EXPECT_NE(pixel(img, e.screen_x(1100), yy), frame);
    // Labels: page 1 green (done), 2 yellow (current), 3 red (to come), near the top edge.
    const int ly = e.screen_y(1500 - 20);
    auto label = [&](double mid, QColor c) { return count_tint(img, QRect(e.screen_x(mid) - 10, ly - 2, 24, 20), c); };
    EXPECT_GT(label(500, QColor(0, 250, 0)), 3);
    EXPECT_GT(label(1100, QColor(250, 250, 0)), 3);
    EXPECT_GT(label(1700, QColor(250, 0, 0)), 3);
    // The beam split of a one-beam two-head layout: two level lines.
    const QColor split(80, 128, 80);
    EXPECT_EQ(pixel(img, e.screen_x(1800), e.screen_y(700)), split);
    EXPECT_EQ(pixel(img, e.screen_x(1800), e.screen_y(900)), split);
    // In the preview the page frames and the legend give way to the preview legend.
    e.m_paging_mode = 1;
    const QImage& pre = draw();
    EXPECT_NE(pixel(pre, e.screen_x(1400), yy), frame);
    EXPECT_GT(count_tint(pre, QRect(240, 0, 500, 40), QColor(250, 100, 160)), 10);
    e.m_paging_mode = 0;
}

TEST_F(ViewPaintTest, HeadsHiddenOrShownByTheirRules) {
    Cengine& e = theEngine;
    view->m_head_pos[0][0] = 1000, view->m_head_pos[0][1] = 700;
    view->m_head_pos[1][0] = 40, view->m_head_pos[1][1] = 50;  // x + y at most 100: not drawn
    const QColor head1(250, 250, 0), head2(0, 250, 0);
    auto at = [&](const QImage& img, int head, QColor c) {
        int x = e.screen_x(view->m_head_pos[head][0]), y = e.screen_y(view->m_head_pos[head][1]);
        return count_colour(img, QRect(x - 10, y - 21, 21, 43), c);
    };
    EXPECT_EQ(at(draw(), 0, head1), 0);  // no feedback, one head: no crosses
    e.m_feedback = 1;
    EXPECT_GT(at(draw(), 0, head1), 30);
    e.m_feedback = 0;
    e.m_beams = 2;  // two beams always show the heads
    EXPECT_GT(at(draw(), 0, head1), 30);
    EXPECT_EQ(at(draw(), 1, head2), 0);
    view->m_head_pos[1][0] = 1500, view->m_head_pos[1][1] = 300;
    EXPECT_GT(at(draw(), 1, head2), 30);
    // Busy head 1: the head in dark yellow, the tool point beside it in yellow.
    e.m_head_busy[1] = 1;
    e.m_laser_offset[0] = 100;
    const QImage& busy = draw();
    EXPECT_GT(at(busy, 0, QColor(150, 150, 0)), 30);
    int tx = e.screen_x(900), ty = e.screen_y(700);
    EXPECT_GT(count_colour(busy, QRect(tx - 10, ty - 21, 21, 43), head1), 30);
    e.m_head_busy[1] = 0;
    e.m_laser_offset[0] = 0;
}

TEST_F(ViewPaintTest, BackgroundPictureStyles) {
    Cengine& e = theEngine;
    auto img = std::make_shared<QImage>(200, 100, QImage::Format_RGB32);
    img->fill(QColor(0, 0, 200));
    e.m_picture = img;
    e.m_picture_on = 1;
    const QColor blue(0, 0, 200);
    draw();  // the fit comes after the picture in a paint: the first paint only fits
    struct Case {
        const char* name;
        int style;
        double corner0_x;
        bool centre_covered;  // the middle of the work area
        bool near_origin;     // model (100, 50), inside the picture at 1 px per mm
    } cases[] = {{"stretched 11", 11, 0, true, true},   {"stretched 3", 3, 0, true, true},
                 {"stretched 12", 12, 0, true, true},   {"one pixel per mm", 1, 0, false, true},
                 {"default", 0, 0, false, true},        {"perspective without corners", 13, 0, false, true},
                 {"perspective degenerate", 13, 5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_bmp_show_style = c.style;
        for (int i = 0; i < 8; ++i) e.m_bmp_corners_a[i] = e.m_bmp_corners_b[i] = c.corner0_x;
        const QImage& out = draw();
        EXPECT_EQ(pixel(out, e.screen_x(1200), e.screen_y(750)) == blue, c.centre_covered);
        EXPECT_EQ(pixel(out, e.screen_x(100), e.screen_y(50)) == blue, c.near_origin);
        // The work area is framed in white under the picture, the frame half outside it.
        EXPECT_EQ(pixel(out, e.screen_x(0) - 2, e.screen_y(300)), QColor(Qt::white));
    }
    // Perspective with corners of a rectangle inside the work area: the picture is mapped
    // through three corners and covers the middle.
    e.m_bmp_show_style = 13;
    e.m_bmp_corners_a[0] = 10, e.m_bmp_corners_b[0] = 10;
    e.m_bmp_corners_a[1] = 2010, e.m_bmp_corners_b[1] = 10;
    e.m_bmp_corners_a[3] = 10, e.m_bmp_corners_b[3] = 1210;
    const QImage& per = draw();
    per.save(QString::fromStdString(paint_out("view_perspective.png")));
    EXPECT_EQ(pixel(per, e.screen_x(1200), e.screen_y(750)), blue);
}

// A picture file loaded as the background shows under the drawing: the view changes where
// it lies (at its own scale by the work area's origin).
TEST_F(ViewPaintTest, LoadedPictureIsPainted) {
    Cengine& e = theEngine;
    draw();
    const QImage before = draw().copy();
    ASSERT_EQ(e.load_bitmap(std::string(VORN_TEST_DATA) + "/import/picture.jpg", 0), 0);
    EXPECT_EQ(e.m_bmp_show_style, 0);
    const QImage& after = draw();
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 0);
}

TEST_F(ViewPaintTest, SceneMatchesGolden) {
    Cengine& e = theEngine;
    e.m_view_width = 800;
    e.m_view_height = 520;
    e.m_show_sequence = 1;
    e.m_show_start = 1;
    e.m_feedback = 1;
    view->m_head_pos[0][0] = 2200, view->m_head_pos[0][1] = 1300;
    add_rect(100, 100, 700, 500, 1);
    add_rect(900, 100, 1500, 900, 4);
    Cpiece p(make_pline({{1700, 200}, {2300, 200}, {2300, 800, 0.4}, {1700, 800}, {1700, 200}}, 2));
    Cpline inner = make_pline({{1800, 400}, {2200, 400}}, 6);
    p.add_pline(inner, 1);
    e.add_piece(p);
    e.end_edit(1);
    e.m_pieces[1]->select(1);
    Cremark r;
    r.x = 200, r.y = 1200, r.size = 20, r.text = "remark";
    e.m_remarks.push_back(r);
    const QImage& img = draw();
    img.save(QString::fromStdString(paint_out("view_scene.png")));
    // Text regions are masked: the legend, both rulers, piece numbers, the remark.
    std::vector<QRect> masks = {QRect(40, 0, 400, 120), QRect(0, 0, 50, 520), QRect(0, 485, 800, 35)};
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpiece& pc = *e.m_pieces[i];
        int cx = e.screen_x((pc.min_x + pc.max_x) / 2), cy = e.screen_y((pc.min_y + pc.max_y) / 2);
        masks.push_back(QRect(cx - 12, cy - 14, 40, 36));
    }
    masks.push_back(QRect(e.screen_x(200), e.screen_y(1200), 200, 60));
    expect_golden(img, "view_scene.png", masks);
}

}  // namespace

namespace {

TEST_F(ViewPaintTest, ScaleStaysPositiveAndBounded) {
    // A zoom past any sense, a negative or a missing scale: the paint brings it back in range
    // before anything converts a screen coordinate.
    Cengine& e = theEngine;
    e.m_fit_view = 0;
    for (double s : {1e12, -3.0, 0.0, std::nan("")}) {
        SCOPED_TRACE(s);
        e.m_view_scale = s;
        add_rect(100, 100, 300, 300, 1);
        draw();
        EXPECT_GT(e.m_view_scale, 0);
        EXPECT_LE(e.m_view_scale, Cengine::kMaxViewScale);
    }
}

TEST_F(ViewPaintTest, ResetRunIndexShowsASimulationAsFinished) {
    Cengine& e = theEngine;
    add_rect(100, 100, 300, 300, 1);
    add_rect(400, 100, 600, 300, 1);
    e.m_head_lists[0] = {&e.m_pieces[0]->at(0), &e.m_pieces[1]->at(0)};
    view->m_track_index[0] = 5;
    view->m_track_index[1] = 7;
    e.m_run_index = 1;
    view->ResetRunIndex();
    EXPECT_EQ(e.m_run_index, 2);
    EXPECT_EQ(view->m_track_index[0], -1);
    EXPECT_EQ(view->m_track_index[1], -1);
    e.m_run_index = 0;  // not running: stays
    view->ResetRunIndex();
    EXPECT_EQ(e.m_run_index, 0);
    e.drop_head_lists();
}

TEST_F(ViewPaintTest, ChineseTextsRender) {
    Cengine& e = theEngine;
    e.m_language = 0;
    e.m_view_width = 900;
    e.m_view_height = 560;
    add_rect(300, 300, 900, 800, 3);
    e.m_edit_mode = 6;
    e.m_mode_hint = "画线: 点击起点";
    e.m_show_sequence = 1;
    e.m_remarks.push_back(Cremark{0, 1200, 1000, 20, 0, "备注 remark"});
    const QImage& img = draw();
    img.save(QString::fromStdString(paint_out("view_chinese.png")));
    EXPECT_GT(count_tint(img, QRect(235, 0, 300, 40), QColor(250, 150, 200)), 30);  // the hint
    EXPECT_GT(count_tint(img, QRect(50, 0, 200, 30), QColor(210, 210, 40)), 30);   // "F2切换: ..."
    e.m_edit_mode = 0;
    e.m_mode_hint.clear();
}

// The measure mode's hint is longer than a 1366 px screen leaves the view: it used to be cut at
// the right edge just where it says how to leave the mode. It wraps onto a second line.
TEST_F(ViewPaintTest, LongModeHintWrapsInsideTheView) {
    Cengine& e = theEngine;
    e.m_language = 0;
    e.m_view_width = 700;
    e.m_view_height = 500;
    e.m_edit_mode = 0;
    ASSERT_EQ(e.set_edit_mode(12), 0);
    ASSERT_FALSE(e.m_mode_hint.empty());
    const QImage& img = draw();
    img.save(QString::fromStdString(paint_out("view_long_hint.png")));
    const QColor hint(250, 150, 200);
    EXPECT_GT(count_tint(img, QRect(235, 0, 460, 28), hint), 30);   // the first line
    EXPECT_GT(count_tint(img, QRect(235, 28, 460, 40), hint), 30);  // the rest, wrapped
    e.set_edit_mode(0);
    e.m_mode_hint.clear();
}

// Every text the view writes (the mode legend, the selection, page and cut counters, the
// printer and cutter states beside the heads, a tool's hint) follows the language: English
// holds no Chinese, and Chinese is Chinese.
TEST_F(ViewPaintTest, EveryTextTheViewWritesFollowsTheLanguage) {
    Cengine& e = theEngine;
    add_rect(100, 100, 500, 400, 1);
    e.m_pieces[0]->select(1);
    e.m_auto_break_at_workrect = 0;
    e.m_auto_break_long = 0;
    static std::vector<std::string> written;
    vorn::g_text_out_watch = [](const std::string& t) { written.push_back(t); };
    CMyEth& eth = theMyEth();
    const int kept_connected = eth.m_connected, kept_print_type = e.m_print_type;
    eth.m_connected = 1;
    e.m_print_type = 0;
    struct Scene {
        const char* name;
        int beams, feedback, mode, given_up, printer, cutter;
        const char* zh;  // a text the Chinese view shows in this scene
    };
    const Scene scenes[] = {
        {"one head counting", 0, 1, 0, 0, 3, 3, "切割数量"},
        {"two heads counting", 2, 0, 0, 0, 6, 100, "一:"},
        {"printer lost", 0, 1, 0, 1, 7, 102, "喷墨机断线"},
        {"measure tool", 0, 0, 12, 0, 0, 9, "测量模式"},
        {"draw line tool", 0, 0, 6, 0, 0, 9, "画线模式"},
    };
    for (int lang : {2, 0}) {
        for (const Scene& sc : scenes) {
            SCOPED_TRACE(std::string(sc.name) + (lang ? " en" : " zh"));
            e.m_language = lang;
            e.m_beams = sc.beams;
            e.m_feedback = sc.feedback;
            eth.m_given_up = sc.given_up;
            eth.printsts = sc.printer;
            eth.cutsts = sc.cutter;
            e.set_edit_mode(0);
            ASSERT_EQ(e.set_edit_mode(sc.mode), 0);
            written.clear();
            draw();
            bool seen = false;
            for (const std::string& t : written) {
                EXPECT_TRUE(lang < 2 || !vorn_test::has_chinese(t)) << t;
                if (t.find(sc.zh) != std::string::npos) seen = true;
            }
            EXPECT_TRUE(lang >= 2 || seen) << sc.zh;
            EXPECT_GE(written.size(), 5u);
        }
    }
    e.set_edit_mode(0);
    vorn::g_text_out_watch = nullptr;
    eth.m_connected = kept_connected;
    eth.m_given_up = 0;
    e.m_print_type = kept_print_type;
}

}  // namespace
