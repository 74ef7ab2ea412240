// The path list in its three modes (whole drawing, print, projector zone) and the group
// summary; the PCE writer's layouts.
#include <string>
#include <vector>

#include "geometry/cline.h"
#include "page_fixture.h"
#include "platform/files.h"

namespace {

// Records as "group/kind/pen" tokens.
std::string records() {
    std::string out;
    for (const Cline& c : theEngine.m_lines) {
        if (!out.empty()) out += ' ';
        out += std::to_string(c.group) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.pen);
    }
    return out;
}

}  // namespace

TEST_F(PagingTest, PathListWholeDrawing) {
    // Empty: nothing, and the previous group list stays.
    theEngine.m_groups.push_back(Cgroup{});
    EXPECT_EQ(theEngine.build_path_list(0, 0), 0);
    EXPECT_TRUE(theEngine.m_lines.empty());
    EXPECT_EQ(theEngine.group_bounds(0, 0), -100);
    EXPECT_EQ(theEngine.m_groups.size(), 1u);

    add_rect(10, 20, 110, 120, 3);
    theEngine.build_path_list(0, 0);
    EXPECT_EQ(records(), "0/0/3 1/1/3 1/1/3 1/1/3 1/1/3");
    const Cline& move = theEngine.m_lines[0];
    EXPECT_EQ(move.x0, 0);
    EXPECT_EQ(move.y0, 0);
    EXPECT_EQ(move.x1, 10);
    EXPECT_EQ(move.y1, 20);
    ASSERT_EQ(theEngine.m_groups.size(), 2u);
    const Cgroup& cut = theEngine.m_groups[1];
    EXPECT_EQ(cut.group, 1);
    EXPECT_EQ(cut.x0, 10);
    EXPECT_EQ(cut.y0, 20);
    EXPECT_EQ(cut.x1, 10);
    EXPECT_EQ(cut.y1, 20);
    EXPECT_EQ(cut.min_x, 10);
    EXPECT_EQ(cut.max_x, 110);
    EXPECT_EQ(cut.max_y, 120);
}

// The last polyline of a piece goes first; pen 9 is expanded by the tool table, each pass with
// its own move; a polyline without points is left out.
TEST_F(PagingTest, PathListOrderAndPen9) {
    add_lines({{1, 10, 20}, {9, 30, 40}, {2, 50, 60}});
    theEngine.m_pieces[0]->plines.push_back(std::make_unique<Cpline>());  // lost its points
    int tools[8] = {2, 0, 5, 0, 0, 0, 0, 0};
    std::copy(tools, tools + 8, theEngine.m_reserved_ints_25);
    theEngine.build_path_list(0, 0);
    std::vector<int> pens;
    for (const Cline& c : theEngine.m_lines)
        if (c.kind == 0) pens.push_back(c.pen);
    EXPECT_EQ(pens, (std::vector<int>{2, 2, 5, 1}));
    EXPECT_EQ(theEngine.m_lines.front().x1, 50);
}

// Print: pen 1 only, every record of a piece numbered by the piece; no normalisation.
TEST_F(PagingTest, PathListPrint) {
    add_lines({{2, 10, 20}, {1, 30, 40}});
    add_lines({{1, 3000, 3100}});  // outside the work area
    add_lines({{1, 50, 60}, {1, 70, 80}});
    theEngine.build_path_list(1, 0);
    EXPECT_EQ(records(), "0/0/1 0/1/1 2/0/1 2/1/1 2/0/1 2/1/1");
    EXPECT_EQ(theEngine.m_lines[2].x1, 70);
    EXPECT_EQ(theEngine.m_groups.size(), 2u);
}

// Projector zone: outline colour codes, selected kind 2, the drag copy as kind 3, coordinates
// relative to the zone's corner and the first move from (0, 0).
TEST_F(PagingTest, PathListProjectorZone) {
    add_rect(1100, 10, 1200, 110, 1);
    theEngine.m_pieces[0]->at(0).tag = 0x0300;  // byte 1 = 3: colour (3 mod 21) + 1 = 4
    add_lines({{2, 1300, 1310}, {5, 1400, 1410}});
    add_rect(5000, 10, 5100, 110, 1);  // far outside the zone
    theEngine.m_zone_x1[2] = 1000, theEngine.m_zone_x2[2] = 2000;
    theEngine.m_zone_y1[2] = 0, theEngine.m_zone_y2[2] = 1000;
    pl(1, 1)->set_selected(1);
    theEngine.m_drag_active = 1;
    theEngine.m_drag_dx = 5, theEngine.m_drag_dy = 7;
    theEngine.build_path_list(2, 2);
    EXPECT_EQ(records(), "0/0/401 1/1/401 1/1/401 1/1/401 1/1/401 2/0/2 3/1/2 4/0/5 5/2/5 6/0/5 7/3/5");
    const auto& l = theEngine.m_lines;
    EXPECT_EQ(l[0].x0, 0);
    EXPECT_EQ(l[0].y0, 0);
    EXPECT_EQ(l[0].x1, 100);  // 1100 in the drawing
    EXPECT_EQ(l[9].x0, 410 + 5);  // the drag move starts at the pass's end, displaced
    EXPECT_EQ(l[10].x1, 410 + 5);
    EXPECT_EQ(l[10].y1, 110 + 7);
    EXPECT_TRUE(theEngine.m_groups.empty());
    theEngine.build_path_list(2, 25);  // no such zone
    EXPECT_TRUE(theEngine.m_lines.empty());
}

// PCE: a straight square in version 1 is 112 bytes; version 4 carries tags and remarks.
TEST_F(PagingTest, PceLayouts) {
    add_rect(0, 0, 10, 10, 3);
    std::string path = theEngine.m_log_dir + "t.pce", bytes;
    ASSERT_EQ(theEngine.write_pce(path, 1, 0), 0);
    vorn::read_file(path, &bytes);
    EXPECT_EQ(bytes.size(), 112u);
    ASSERT_EQ(theEngine.write_pce(path, 3, 0), 0);
    vorn::read_file(path, &bytes);
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 12 + 12 + 5 * 24);
    theEngine.m_remarks.push_back(Cremark{0, 1, 2, 10, 0, "abc"});
    theEngine.m_pieces[0]->at(0).tag = 0x11223344;
    ASSERT_EQ(theEngine.write_pce(path, 4, 0), 0);
    vorn::read_file(path, &bytes);
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 12 + 16 + 5 * 24 + 8 + 32 + 4 + 6);
    EXPECT_EQ(bytes.substr(32, 4), std::string("\x44\x33\x22\x11", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 10), std::string("\x06\0\0\0a\0b\0c\0", 10));
    EXPECT_EQ(theEngine.write_pce(path, 5, 0), 1);
    EXPECT_TRUE(sink.saw("ver error"));
    EXPECT_EQ(theEngine.write_pce("/nonexistent-dir/x.pce", 4, 0), 2);
}
