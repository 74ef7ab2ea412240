// Breaking at pen-up corners with extension and overcut removal (type 1) on drawings other
// programs wrote (tests/data/import), compared with the dump tool's JSON checked in under
// tests/data/geometry/break_overcut; set VORN_UPDATE_GOLDEN=1 to write them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document_golden.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "step_fixture.h"
#include "import/frame.h"
#include "platform/files.h"
#include "test_data.h"

namespace {

const std::string kBreakOvercutGolden = std::string(VORN_TEST_DATA) + "/geometry/break_overcut/";

class BreakOvercutGolden : public StepTest {
protected:
    // The file read as on opening it, every polyline then given pen 3 so that the steps,
    // which leave pens below 2 or 3 alone, have work to do.
    void read(const char* name) {
        ASSERT_EQ(theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open)), 0);
        for (auto& p : theEngine.m_pieces) p->set_sp(3, 1);
    }

    void check(const std::string& golden) {
        expect_text_golden(kBreakOvercutGolden + golden, golden, document_json(theEngine));
    }

    static int plines() {
        int n = 0;
        for (const auto& p : theEngine.m_pieces) n += p->count();
        return n;
    }
    static double length() {
        double s = 0;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) {
                Cpline flat(*pl);
                flat.smash_arcs(0);
                s += flat.length();
            }
        return s;
    }
};

const char* const kBreakOvercutFiles[] = {"ezdxf_sample.dxf", "pstoedit_sample.hpgl"};

std::string base(const char* name) {
    std::string s = name;
    return s.substr(0, s.find('.'));
}

}  // namespace

TEST_F(BreakOvercutGolden, BreakAtUpWithExtension) {
    // The drawing's 8 paths: the closed outline with the arc opens at its start corner and
    // breaks at one more (2 parts); each of the three triangles opens at its start and breaks
    // at its two inner corners (3 parts); lines, circle and arc stay whole. The plot: the
    // rectangle makes 4 parts, the zig-zag 3, the stroke stays.
    struct Facts {
        int plines_before, plines_after;
    };
    const Facts facts[] = {{8, 15}, {3, 8}};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kBreakOvercutFiles[f]);
        theEngine.new_document(nullptr);
        read(kBreakOvercutFiles[f]);
        EXPECT_EQ(plines(), facts[f].plines_before);
        for (auto& p : theEngine.m_pieces) EXPECT_EQ(p->break_at_up(0, 0, 1), 0);
        EXPECT_EQ(plines(), facts[f].plines_after);
        check(base(kBreakOvercutFiles[f]) + ".break_at_up.golden.json");
    }
}

TEST_F(BreakOvercutGolden, OvercutType1) {
    // Every outline (polyline 0) gains a forward piece after its start and each corner and
    // a reverse piece before each corner and its end.
    struct Facts {
        int plines_after;
    };
    const Facts facts[] = {{37}, {24}};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(kBreakOvercutFiles[f]);
        theEngine.new_document(nullptr);
        read(kBreakOvercutFiles[f]);
        // Split-off pieces are cut where the path was: the length cut stays the same.
        double before = length();
        for (auto& p : theEngine.m_pieces) EXPECT_EQ(p->no_overcut(1, 0, 0), 0);
        EXPECT_NEAR(length(), before, 1e-6);
        EXPECT_EQ(plines(), facts[f].plines_after);
        check(base(kBreakOvercutFiles[f]) + ".overcut_type1.golden.json");
    }
}
