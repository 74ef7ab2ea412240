// The hand-written NC, Gerber, GER and CUT fixtures (tests/data/import/README.md): what the
// grammar says they hold, and the dump tool's JSON of them as checked in.
#include <cmath>

#include "document_json.h"
#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

const std::string kDirCutter = std::string(VORN_TEST_DATA) + "/import/";

int open_cutter_file(const std::string& name) {
    theEngine.new_document(nullptr);
    return theEngine.read_by_extension(kDirCutter + name, static_cast<int>(ImportFrom::open));
}

// The first piece whose polyline starts at (x, y) with this pen; null when none.
const Cpline* starting_at(double x, double y, int pen) {
    for (const auto& p : theEngine.m_pieces) {
        const Cpline& pl = p->at(0);
        if (pl.sp == pen && !pl.points.empty() && std::hypot(pl.points[0].x - x, pl.points[0].y - y) < 1e-6)
            return &pl;
    }
    return nullptr;
}

void expect_on_circle(const Cpline& pl, int from, int to, double cx, double cy, double r) {
    for (int i = from; i <= to; ++i)
        EXPECT_NEAR(std::hypot(pl.points[i].x - cx, pl.points[i].y - cy), r, 1e-6) << "vertex " << i;
}

}  // namespace

class CutterFilesTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Cengine& e = theEngine;
        e.m_gbr_m14_sp = 4;
        e.m_gbr_d1_sp = 1;
        e.m_i_notch_sp = 2;
        e.m_gbr_m43_sp = 2;
        e.m_gbr_m44_sp = 2;
        e.m_gbr_m45_sp = 3;
        e.m_gbr_m43_dia = 3;
        e.m_gbr_m44_dia = 6;
        e.m_gbr_m45_dia = 8;
        e.m_gbr_line_scale = 1;
        e.m_show_nc_label = 1;  // the numeric sizes come from the drawn mark
        e.m_import_encoding = 1;
    }
};

TEST_F(CutterFilesTest, NcBracketAsWritten) {
    ASSERT_EQ(open_cutter_file("handwritten_nc.nc"), 0);
    ASSERT_EQ(pieces(), 3);  // the last rapid move's lone point is cleaned away
    // The outline: straight edges, a counter-clockwise corner arc of radius 20 about (90, 60),
    // closed at its start.
    const Cpline* outline = starting_at(10, 10, 1);
    ASSERT_NE(outline, nullptr);
    const Cpline& o = *outline;
    ASSERT_GT(o.count(), 8);
    EXPECT_NEAR(o.points[1].x, 110, 1e-9);
    EXPECT_NEAR(o.points[2].y, 60, 1e-9);
    int arc_end = o.count() - 3;
    EXPECT_NEAR(o.points[arc_end].x, 90, 1e-6);
    EXPECT_NEAR(o.points[arc_end].y, 80, 1e-6);
    expect_on_circle(o, 2, arc_end, 90, 60, 20);
    EXPECT_NEAR(o.points.back().x, 10, 1e-9);
    EXPECT_NEAR(o.points.back().y, 10, 1e-9);
    // The hole: two clockwise half circles of radius 10 about (45, 45).
    const Cpline* hole = starting_at(35, 45, 1);
    ASSERT_NE(hole, nullptr);
    expect_on_circle(*hole, 0, hole->count() - 1, 45, 45, 10);
    EXPECT_GT(hole->points[1].y, 45);  // clockwise from the left goes up first
    // Tool 2, incremental: a line, a quarter circle about (80, 40), a line.
    const Cpline* slot = starting_at(70, 30, 2);
    ASSERT_NE(slot, nullptr);
    EXPECT_NEAR(slot->points[1].x, 80, 1e-9);
    expect_on_circle(*slot, 1, slot->count() - 2, 80, 40, 10);
    EXPECT_NEAR(slot->points.back().x, 90, 1e-9);
    EXPECT_NEAR(slot->points.back().y, 50, 1e-9);
}

TEST_F(CutterFilesTest, GerberPiecesWithTheirSizes) {
    ASSERT_EQ(open_cutter_file("handwritten_gbr.gbr"), 0);
    // The front piece: its outline with the size code of 170/92A, a notch, three punches.
    const Cpline* front = starting_at(100, 100, 4);
    ASSERT_NE(front, nullptr);
    expect_points(*front, {{100, 100}, {500, 100}, {500, 400}, {100, 400}, {100, 100}});
    EXPECT_EQ(static_cast<uint32_t>(front->tag), 101u * 65536 + 92 * 256 + 170);
    const Cpline* notch = starting_at(200, 100, 2);
    ASSERT_NE(notch, nullptr);
    expect_points(*notch, {{200, 100}, {200, 110}});
    const struct {
        double x, y, r;
        int pen;
    } punches[] = {{250, 250, 1.5, 2}, {350, 250, 3, 2}, {400, 300, 4, 3}};
    for (const auto& h : punches) {
        const Cpline* c = starting_at(h.x + h.r, h.y, h.pen);
        ASSERT_NE(c, nullptr) << h.x;
        expect_on_circle(*c, 0, c->count() - 1, h.x, h.y, h.r);
        EXPECT_EQ(static_cast<uint32_t>(c->tag), 101u * 65536 + 92 * 256 + 170);
    }
    // The back piece, cut with D1 and D2 in the XL size; its punch list is one pen-4 path.
    const Cpline* back = starting_at(600, 100, 1);
    ASSERT_NE(back, nullptr);
    expect_points(*back, {{600, 100}, {900, 100}, {900, 300}, {600, 300}, {600, 100}});
    const Cpline* list = starting_at(600, 100, 4);
    ASSERT_NE(list, nullptr);
    expect_points(*list, {{600, 100}, {700, 200}, {750, 200}, {750, 250}});
    EXPECT_EQ(static_cast<uint32_t>(list->tag), 0x60000000u);
    EXPECT_EQ(theEngine.m_fill_closed_outer, 1);
}

TEST_F(CutterFilesTest, GerAndCutScales) {
    ASSERT_EQ(open_cutter_file("handwritten_ger.ger"), 0);
    const Cpline* sleeve = starting_at(0, 0, 4);
    ASSERT_NE(sleeve, nullptr);
    expect_points(*sleeve, {{0, 0}, {508, 0}, {508, 381}, {0, 381}, {0, 0}}, 1e-9);
    EXPECT_EQ(static_cast<uint32_t>(sleeve->tag), 38u * 256);
    const Cpline* hole = starting_at(127 + 1.5 * 2.54, 127, 2);
    ASSERT_NE(hole, nullptr);
    expect_on_circle(*hole, 0, hole->count() - 1, 127, 127, 1.5 * 2.54);

    ASSERT_EQ(open_cutter_file("handwritten_cut.cut"), 0);
    const Cpline* collar = starting_at(10, 10, 4);
    ASSERT_NE(collar, nullptr);
    expect_points(*collar, {{10, 10}, {160, 10}, {160, 60}, {10, 60}, {10, 10}});
    EXPECT_EQ(static_cast<uint32_t>(collar->tag), 0x64000000u);
    const Cpline* notch = starting_at(30, 30, 2);
    ASSERT_NE(notch, nullptr);
    expect_points(*notch, {{30, 30}, {30, 40}});
    // T0 then T2: pen 3 until M14 sets the outline pen.
    const Cpline* last = starting_at(80, 20, 4);
    ASSERT_NE(last, nullptr);
    expect_points(*last, {{80, 20}, {120, 20}});
}

TEST_F(CutterFilesTest, DumpMatchesGolden) {
    // As the dump tool reads them: the settings of a fresh program.
    Csettings fresh;
    static_cast<Csettings&>(theEngine) = fresh;
    theEngine.m_language = 2;
    for (const char* name : {"handwritten_nc.nc", "handwritten_gbr.gbr", "handwritten_ger.ger", "handwritten_cut.cut"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(open_cutter_file(name), 0);
        std::string got = document_json(theEngine);
        std::string base = std::string(name).substr(0, std::string(name).find('.'));
        std::string want;
        ASSERT_EQ(vorn::read_file(kDirCutter + base + ".golden.json", &want), vorn::ReadResult::ok);
        if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + base + ".actual.json", got);
        EXPECT_EQ(got, want);
    }
}
