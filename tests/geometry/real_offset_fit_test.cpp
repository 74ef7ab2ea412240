// Offsets and fitting on drawings other programs wrote (tests/data/import): the results stay
// as checked in (tests/data/geometry, what vorn_dump prints) and keep their key facts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/arc.h"
#include "import/frame.h"
#include "platform/files.h"
#include "test_data.h"

namespace {

const std::string kOffsetFitGolden = std::string(VORN_TEST_DATA) + "/geometry/";

class RealOffsetFitTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_arc_mode = 0;
        e.m_arc_radius_factor = 1;
        e.m_plt_rate = 1;
        e.m_special_mode = 0;
        e.m_auto_del_isolate = 1;
        e.m_auto_del_near = 1;
        e.m_smooth_del_mid = 1;
        e.m_auto_end_line = 0;
        e.m_import_pen_map = 0;
        e.m_chord_tol = 0.02;
        e.m_smooth_error = 0.3;
        e.m_min_smooth_error = 0.01;
        e.m_smooth_max_angle = 85;
        e.m_smooth_max_seg = 25;
        e.m_arc_max_seg = 350;
        e.m_up_angle = 60;
    }

    // The drawing read, its pieces taken out of the document.
    static std::vector<std::unique_ptr<Cpiece>> read(const std::string& name) {
        EXPECT_EQ(theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open)), 0) << name;
        std::vector<std::unique_ptr<Cpiece>> pieces;
        pieces.swap(theEngine.m_pieces);
        return pieces;
    }

    static void expect_golden(const std::string& base) {
        std::string got = document_json(theEngine);
        std::string want;
        EXPECT_EQ(vorn::read_file(kOffsetFitGolden + base + ".golden.json", &want), vorn::ReadResult::ok) << base;
        if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + base + ".actual.json", got);
        EXPECT_EQ(got, want) << base;
    }
};

// Centre and radius of the points of a polyline when they all lie on one circle.
bool on_circle(const Cpline& pl, double cx, double cy, double r, double tol) {
    for (const Cpt& p : pl.points)
        if (std::fabs(dist(p.x, p.y, cx, cy) - r) > tol) return false;
    return pl.count() > 8;
}

}  // namespace

// The closed outlines of the ezdxf drawing (the bulged rectangle, the circle, three block
// triangles) offset by +1 and -1 with round joins, as paths and as outlines of the tree.
TEST_F(RealOffsetFitTest, EzdxfOffsets) {
    std::vector<std::unique_ptr<Cpiece>> src = read("ezdxf_sample.dxf");
    ASSERT_FALSE(src.empty());
    struct Variant {
        double d;
        int mode;
    } variants[] = {{1, 0}, {-1, 0}, {1, 1}, {-1, 1}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << "d " << v.d << " mode " << v.mode);
        int made = 0, circles = 0;
        for (const auto& p : src) {
            Cpiece in = *p, out;
            made += out.offset_closed(in, v.d, 0, 1, v.mode, 0);
            for (const auto& pl : out.plines) circles += on_circle(*pl, 70, 25, 8 + v.d, 0.01);
            if (out.count()) theEngine.add_piece(out);
        }
        EXPECT_EQ(made, 5);
        EXPECT_EQ(circles, 1);
    }
    expect_golden("ezdxf_offsets");
}

// The same drawing with its arcs made points again, fitted back to arcs: the circle becomes
// two half circles and the arc one bulge. The rounded side of the outline stays points: its
// run goes on along the straight top side to the corner after it (a run takes the corner
// that ends it), and that run fits no circle at any tolerance.
TEST_F(RealOffsetFitTest, EzdxfFittedBackToArcs) {
    std::vector<std::unique_ptr<Cpiece>> src = read("ezdxf_sample.dxf");
    int circles = 0, arcs = 0;
    for (auto& p : src) {
        for (auto& pl : p->plines) {
            pl->smash_arcs(0);
            pl->form_arc(theEngine.m_smooth_error);
            if (pl->count() == 3 && std::fabs(pl->points[1].bulge) == 1) {
                ++circles;
                double cx = (pl->points[0].x + pl->points[1].x) / 2, cy = (pl->points[0].y + pl->points[1].y) / 2;
                EXPECT_NEAR(cx, 70, 0.01);
                EXPECT_NEAR(cy, 25, 0.01);
                EXPECT_NEAR(dist(pl->points[0].x, pl->points[0].y, cx, cy), 8, 0.01);
            }
            arcs += pl->count_arcs();
            if (pl->count() == 2 && pl->points[1].has_bulge()) {
                EXPECT_NEAR(pl->points[1].bulge, std::tan(120 * kPi / 180 / 4), 1e-6);  // 30..150 degrees
            }
        }
        theEngine.add_piece(*p);
    }
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(arcs, 2 + 1);  // the circle's halves, the arc
    EXPECT_EQ(theEngine.m_has_arcs, 1);
    expect_golden("ezdxf_fit");
}

// The pstoedit zigzag (45 degree legs) offset 2 to the left, then smoothed with cubic points
// and mean smoothing. Its corners turn 90 degrees, so the largest smoothed turn is set to 95.
TEST_F(RealOffsetFitTest, PstoeditZigzagOffsetAndSmoothed) {
    std::vector<std::unique_ptr<Cpiece>> src = read("pstoedit_sample.hpgl");
    ASSERT_EQ(src.size(), 3u);
    Cpline& zig = src[1]->at(0);
    ASSERT_EQ(zig.count(), 4);
    const Cpt start = zig.points[0];
    EXPECT_EQ(zig.offset_left(2), 0);
    ASSERT_EQ(zig.count(), 4);
    // The first leg climbs at 45 degrees: its start moves 2 to the upper left.
    EXPECT_NEAR(zig.points[0].x, start.x - std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(zig.points[0].y, start.y + std::sqrt(2.0), 1e-9);
    theEngine.m_smooth_max_angle = 95;
    EXPECT_EQ(zig.smooth(100), 0);
    EXPECT_GT(zig.count(), 4 + 3 * 3);
    EXPECT_EQ(zig.smooth(0), 0);
    EXPECT_TRUE(zig.all_finite());
    theEngine.add_piece(*src[1]);
    expect_golden("pstoedit_zigzag");
}
