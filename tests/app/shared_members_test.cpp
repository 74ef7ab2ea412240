// Switches that a menu shows and the readers or the painting read are one member each, so the
// check mark tells what the program does.
#include <gtest/gtest.h>

#include "app/menu_table.h"
#include "engine/engine.h"

TEST(SharedMembers, MenuChecksShowTheMembersInUse) {
    Cengine& e = theEngine;
    e.m_auto_end_line = 1;  // the readers add the page end line
    EXPECT_EQ(menu_checked(e, 33296), 1);
    e.m_auto_end_line = 0;
    EXPECT_EQ(menu_checked(e, 33296), 0);
    e.m_show_inner_sequence = 1;  // the painting numbers the polylines of each piece
    EXPECT_EQ(menu_checked(e, 33302), 1);
    e.m_show_inner_sequence = 2;  // checked only at 1
    EXPECT_EQ(menu_checked(e, 33302), 0);
}

TEST(SharedMembers, ViewScaleIsTheSettingsMember) {
    Csettings& s = theEngine;
    s.m_view_scale = 2.5;
    EXPECT_EQ(theEngine.m_view_scale, 2.5);
}
