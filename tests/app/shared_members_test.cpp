// Switches that a menu shows and the readers or the painting read are one member each, so the
// check mark tells what the program does.
#include <gtest/gtest.h>

#include <QPainter>

#include "app/menu_table.h"
#include "engine/engine.h"
#include "engine/paint.h"
#include "engine_fixture.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "paint_fixture.h"

class SharedMembers : public EngineTest {};

// Whatever the check mark of "auto add line" shows, a read adds the page end line exactly when
// it is on; whatever "show sequence 2" shows, the painting numbers a piece's polylines exactly
// when it is on.
TEST_F(SharedMembers, MenuChecksShowTheMembersInUse) {
    Cengine& e = theEngine;
    const std::string drawing = "IN;SP1;PU0,0;PD400,0,400,400;";
    int plines[2] = {};
    for (int on : {0, 1}) {
        e.m_auto_end_line = on;
        e.new_document(nullptr);
        ASSERT_EQ(vorn::read_hpgl_data(e, drawing, 0), 0);
        plines[on] = e.count_plines(0);
        EXPECT_EQ(menu_checked(e, 33296), on);
    }
    EXPECT_GT(plines[1], plines[0]) << "the page end line";
    e.m_auto_end_line = 0;

    paint_app();
    set_view(400, 300);
    e.m_edit_mode = 0;
    e.m_show_start = e.m_show_nodes = 0;
    const QColor number(100, 160, 250);  // the colour the numbers are painted in
    int tinted[2] = {};
    for (int shown : {0, 1}) {
        e.m_show_inner_sequence = shown;
        e.new_document(nullptr);
        Cpiece p(make_pline({{50, 50}, {150, 50}}, 1));
        e.add_piece(p);
        e.end_edit(1);
        e.update_extents(1);
        QImage img = black_image(e.m_view_width, e.m_view_height);
        QPainter dc(&img);
        e.paint_pieces(dc);
        dc.end();
        tinted[shown] = count_tint(img, img.rect(), number);
        EXPECT_EQ(menu_checked(e, 33302), shown);
    }
    EXPECT_EQ(tinted[0], 0);
    EXPECT_GT(tinted[1], 0) << "a number painted";
    e.m_show_inner_sequence = 0;
}

TEST_F(SharedMembers, ViewScaleIsTheSettingsMember) {
    Csettings& s = theEngine;
    s.m_view_scale = 2.5;
    EXPECT_EQ(theEngine.m_view_scale, 2.5);
}
