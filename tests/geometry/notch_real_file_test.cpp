// The notch reworks on a drawing another program wrote (tests/data/import/notch_outline.dxf,
// made by ezdxf): each rework's document is compared with its committed golden text, and the
// key facts of each are asserted on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "document_json.h"
#include "geometry/notch_settings.h"
#include "import/frame.h"
#include "import/import_fixture.h"
#include "platform/files.h"

namespace {

const std::string kFile = std::string(VORN_TEST_DATA) + "/import/notch_outline.dxf";
const std::string kNotchGolden = std::string(VORN_TEST_DATA) + "/geometry/notch_outline.golden.txt";

class NotchFileTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        reset_notch_settings();
        theEngine.m_v_round_dist = 0.8;
        theEngine.m_v_resize_width = 8;
        theEngine.m_v_resize_height = 4;
        theEngine.m_special_mode = 0;
        theEngine.m_tool_type1 = theEngine.m_tool_type2 = 0;
    }
    // The file read afresh; piece 0 is the outline, 1 the separate V, 2 the separate U.
    void load() {
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(kFile, static_cast<int>(ImportFrom::open)), 0);
        ASSERT_EQ(pieces(), 3);
    }
    static Cpline& outline() { return pline(0); }
    static Cpiece& piece(int i) { return *theEngine.m_pieces[i]; }
    static int count_all() {
        int n = 0;
        for (const auto& p : theEngine.m_pieces) n += p->count();
        return n;
    }
    // Index of the outline vertex at (x, y), or -1.
    static int find(const Cpline& pl, double x, double y) {
        for (int i = 0; i < pl.count(); ++i)
            if (std::fabs(pl.points[i].x - x) < 1e-6 && std::fabs(pl.points[i].y - y) < 1e-6) return i;
        return -1;
    }
};

using Rework = std::function<void()>;

void every_piece(const std::function<void(Cpiece&)>& f) {
    for (auto& p : theEngine.m_pieces) f(*p);
}

const std::pair<const char*, Rework> kReworks[] = {
    {"part T 0", [] { every_piece([](Cpiece& p) { p.part_t_notch(theEngine.m_near_dist, 12, 0.5, 0); }); }},
    {"part T 5", [] { every_piece([](Cpiece& p) { p.part_t_notch(theEngine.m_near_dist, 12, 0.5, 5); }); }},
    {"part T 6", [] { every_piece([](Cpiece& p) { p.part_t_notch(theEngine.m_near_dist, 12, 0.5, 6); }); }},
    {"part U 0", [] { every_piece([](Cpiece& p) { p.part_u_notch(theEngine.m_near_dist, 0); }); }},
    {"part U 5", [] { every_piece([](Cpiece& p) { p.part_u_notch(theEngine.m_near_dist, 5); }); }},
    {"U to V", [] { every_piece([](Cpiece& p) { for (auto& pl : p.plines) pl->notch_u_to_v(); }); }},
    {"U to I", [] { every_piece([](Cpiece& p) { p.notch_u_to_i(12, 0.5, 0, theEngine.m_i_notch_sp); }); }},
    {"V to I", [] { every_piece([](Cpiece& p) { p.notch_v_to_i(12, 0.5, 155, 10, 0, theEngine.m_i_notch_sp); }); }},
    {"part V 0", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 0); }); }},
    {"round V", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 1); }); }},
    {"resize V", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 2); }); }},
    {"part V 3", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 3); }); }},
    {"invert V", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 4); }); }},
    {"part V 5", [] { every_piece([](Cpiece& p) { p.part_v_notch(theEngine.m_near_dist, 5); }); }},
    {"slide I -2", [] { every_piece([](Cpiece& p) { p.move_i_notch(-2, 0); }); }},
};

}  // namespace

TEST_F(NotchFileTest, ReworksMatchGolden) {
    std::string got;
    for (const auto& [name, rework] : kReworks) {
        load();
        rework();
        got += std::string("== ") + name + "\n" + document_json(theEngine);
    }
    std::string want;
    EXPECT_EQ(vorn::read_file(kNotchGolden, &want), vorn::ReadResult::ok);
    if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + "notch_outline.actual.txt", got);
    EXPECT_EQ(got, want);
}

TEST_F(NotchFileTest, OutlineAsWritten) {
    load();
    EXPECT_GE(outline().sp, 3);
    EXPECT_EQ(outline().count(), 30);  // 29 vertices and the closing one
    EXPECT_TRUE(outline().is_closed(0));
    int end = 0, rounded = 0;
    EXPECT_EQ(outline().is_u_notch(find(outline(), 38, 0), &end, &rounded), 1);
    EXPECT_EQ(end, find(outline(), 42, 0));
    EXPECT_EQ(rounded, 0);
    EXPECT_EQ(outline().is_u_notch(find(outline(), 78, 0), &end, &rounded), 1);
    EXPECT_EQ(end, find(outline(), 82, 0));
    EXPECT_EQ(rounded, 1);
    EXPECT_TRUE(pline(1).is_v_notch());
}

TEST_F(NotchFileTest, KeyFactsOfEachRework) {
    // T parting: the T's five points leave the outline; type 0 adds bar and stem, type 5 the
    // stem alone as an I notch, type 6 nothing (the outline has more than six points).
    for (int type : {0, 5, 6}) {
        SCOPED_TRACE(type);
        load();
        piece(0).part_t_notch(0.2, 12, 0.5, type);
        EXPECT_EQ(outline().count(), type == 6 ? 30 : 25);
        EXPECT_EQ(piece(0).count(), type == 0 ? 3 : type == 5 ? 2 : 1);
        if (type == 5) {
            expect_points(piece(0).at(1), {{60, 5}, {60, 0.06}});
            EXPECT_EQ(piece(0).at(1).sp, 2);
        }
    }
    // U parting: both U notches leave the outline.
    load();
    piece(0).part_u_notch(0.2, 5);
    EXPECT_EQ(outline().count(), 30 - 2 - 4);
    ASSERT_EQ(piece(0).count(), 3);
    expect_points(piece(0).at(1), {{40, 5}, {40, 0.06}});
    expect_points(piece(0).at(2), {{80, 4}, {80, 0.06}});

    // U to V: both become 8 mm wide, 4 mm deep V notches.
    load();
    outline().notch_u_to_v();
    for (double c : {40.0, 80.0}) {
        int i = find(outline(), c, 4);
        ASSERT_GT(i, 0) << c;
        EXPECT_NEAR(outline().points[i - 1].x, c - 4, 1e-9);
        EXPECT_NEAR(outline().points[i + 1].x, c + 4, 1e-9);
    }

    // The separate notches become I notches; the outline stays.
    load();
    every_piece([](Cpiece& p) { p.notch_v_to_i(12, 0.5, 155, 10, 0, 2); });
    every_piece([](Cpiece& p) { p.notch_u_to_i(12, 0.5, 0, 2); });
    expect_points(pline(1), {{22, 26}, {22, 20}});
    expect_points(pline(2), {{42, 26}, {42, 20}});
    EXPECT_EQ(outline().count(), 30);

    // V parting of type 0: both joined V notches leave the outline as polylines of the I pen;
    // resizing makes both mouths 8 wide and 4 deep, on the side each tip was.
    load();
    piece(0).part_v_notch(0.2, 0);
    EXPECT_EQ(outline().count(), 28);
    ASSERT_EQ(piece(0).count(), 3);
    EXPECT_EQ(piece(0).at(1).sp, 2);
    EXPECT_EQ(piece(0).at(2).sp, 2);
    load();
    piece(0).part_v_notch(0.2, 2);
    EXPECT_GE(find(outline(), 16, 0), 0);
    EXPECT_GE(find(outline(), 20, 4), 0);
    EXPECT_GE(find(outline(), 24, 0), 0);
    EXPECT_GE(find(outline(), 54, 60), 0);
    EXPECT_GE(find(outline(), 50, 56), 0);
    EXPECT_GE(find(outline(), 46, 60), 0);
    load();
    piece(0).part_v_notch(0.2, 4);
    EXPECT_GE(find(outline(), 20, -4), 0);
    EXPECT_GE(find(outline(), 50, 64), 0);

    // The I spike slides 2 mm down the left edge.
    load();
    piece(0).move_i_notch(-2, 0);
    EXPECT_GE(find(outline(), 3, 37), 0);
    EXPECT_EQ(count_all(), 3);
}
