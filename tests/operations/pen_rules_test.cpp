// Pens given in bulk: the selection's pen and the page state, the size rules in slot order,
// drill holes found under their cross marks, and small pen 1 shapes taken as text marks.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// Checks how pens are handed out in bulk: to the selection, by size rules, to drill holes under
// crosses, to text marks and through command codes. The tests put tagged polylines into the shared
// theEngine, run one engine call and read the pens back with pens(), whose order follows the order
// of the put() calls. The rule slots and the notch limit are engine state that outlives a test, so
// the fixture sets them up before each one and clears the slots again afterwards.
class PenRules : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clear_rules();
        theEngine.m_notch_max_len = 12;
    }
    void TearDown() override {
        clear_rules();
        EngineTest::TearDown();
    }
    static void clear_rules() {
        Cengine& e = theEngine;
        for (int k = 0; k < 20; ++k) {
            e.m_pen_rule_on[k] = e.m_pen_rule_kind[k] = e.m_pen_rule_closed[k] = e.m_pen_rule_pen[k] = 0;
            // With 0 to 9999 as the cleared range, a rule that sets only its kind and pen is not
            // narrowed by what an earlier case left behind.
            e.m_pen_rule_min[k] = 0;
            e.m_pen_rule_max[k] = 9999;
        }
    }
};

// Pens in list order, pieces first and then the polylines within a piece. The expected vectors are
// written in that order, so a change in how put() orders pieces would break them.
std::vector<int> pens() {
    std::vector<int> out;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) out.push_back(pl->sp);
    return out;
}

TEST_F(PenRules, SetPenResetsThePagesOnlyWhenAPenChanged) {
    struct Case {
        int selected, keep;
        int want_pen, want_pages, want_selected;
    };
    // An unselected line keeps pen 4 and the three pages. A selected one takes pen 7 and drops the
    // page state, and keep decides whether it stays selected.
    const Case cases[] = {
        {0, 0, 4, 3, 0},
        {1, 0, 7, 0, 0},
        {1, 1, 7, 0, 1},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(line(0, 0, 10, 0), 4, 1, c.selected);
        // Page count 3 and page 2 differ from the reset values 0 and -1, so both a reset and its
        // absence show.
        theEngine.m_page_count = 3;
        theEngine.m_now_page = 2;
        theEngine.set_pen_selected(7, c.keep);
        EXPECT_EQ(pens(), std::vector<int>{c.want_pen});
        EXPECT_EQ(theEngine.m_page_count, c.want_pages);
        EXPECT_EQ(theEngine.m_now_page, c.want_pages ? 2 : -1);
        EXPECT_EQ(theEngine.m_pieces[0]->at(0).selected, c.want_selected);
    }
}

TEST_F(PenRules, SizeRulesInSlotOrder) {
    struct Rule {
        int slot, kind;
        double min, max;
        int closed, pen;
    };
    struct Case {
        std::vector<Rule> rules;
        std::vector<int> want;  // square (closed, 40 long), 5 mm line, 50 mm line
        const char* why;
    };
    // Kind 1 tests the length and kind 2 the span, while kind 0 has no size test; closed 1 takes
    // closed polylines and closed 2 open ones. In the third case slot 0 gives pen 5 to the square
    // (40) and the 5 mm line, then slot 1 gives pen 6 to both open lines, so the short line goes
    // 4, 5, 6.
    const Case cases[] = {
        {{{0, 0, 0, 9999, 0, 7}}, {4, 4, 4}, "no size test and no closure filter: skipped"},
        {{{0, 0, 0, 9999, 1, 7}}, {7, 4, 4}, "closure 1 alone: every closed polyline"},
        {{{0, 1, 1, 45, 0, 5}, {1, 0, 0, 9999, 2, 6}}, {5, 6, 6}, "both match the 5 mm line: slot 1 wins"},
        {{{1, 0, 0, 9999, 2, 6}, {0, 1, 1, 45, 0, 5}}, {5, 6, 6}, "slot order, not the order they were set"},
        {{{3, 2, 0, 20, 2, 8}}, {4, 8, 4}, "span below 20 narrowed to the open ones"},
        {{{0, 1, 4, 6, 0, 9}}, {4, 9, 4}, "length between"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        // The table fills just the slots it names, so slot 3 of the fifth case must not still act
        // in the sixth.
        clear_rules();
        put(rect(0, 0, 10, 10), 4, 1);
        put(line(0, 20, 5, 20), 4, 2);
        put(line(0, 30, 50, 30), 4, 3);
        for (const Rule& r : c.rules) {
            theEngine.m_pen_rule_on[r.slot] = 1;
            theEngine.m_pen_rule_kind[r.slot] = r.kind;
            theEngine.m_pen_rule_min[r.slot] = r.min;
            theEngine.m_pen_rule_max[r.slot] = r.max;
            theEngine.m_pen_rule_closed[r.slot] = r.closed;
            theEngine.m_pen_rule_pen[r.slot] = r.pen;
        }
        EXPECT_EQ(theEngine.assign_pens_by_size(), 0);
        EXPECT_EQ(pens(), c.want) << c.why;
        EXPECT_TRUE(selected_tags().empty()) << c.why;
        EXPECT_EQ(theEngine.m_refine_select, 0) << c.why;
    }
    // An enabled-looking rule that is switched off does nothing.
    theEngine.new_document(nullptr);
    clear_rules();
    put(rect(0, 0, 10, 10), 4, 1);
    // Kind 1 with the cleared range would take the square, whose length is 40. The on flag left at
    // 0 is what keeps pen 4.
    theEngine.m_pen_rule_kind[0] = 1;
    theEngine.m_pen_rule_pen[0] = 9;
    theEngine.assign_pens_by_size();
    EXPECT_EQ(pens(), std::vector<int>{4});
}

TEST_F(PenRules, HolesUnderCrossMarks) {
    struct Case {
        int cross_pen;
        double second_x, hole_side, size;
        int want_count;
        std::vector<int> want_pens;  // hole, first line, second line
        const char* why;
    };
    // On a find the hole takes pen 3, the first argument, and both cross lines go to pen 0.
    // Otherwise all three pens stay as put.
    const Case cases[] = {
        {2, 10, 2, 32, 1, {3, 0, 0}, "a cross of pen 2 over a small circle"},
        {1, 10, 2, 32, 0, {4, 1, 1}, "pen 1 lines are no cross mark"},
        {2, 11, 2, 32, 0, {4, 2, 2}, "midpoints 1 mm apart: beyond 4 x near"},
        {2, 10, 33, 32, 0, {4, 2, 2}, "a 33 mm hole with size 32"},
        {2, 10, 33, 34, 1, {3, 0, 0}, "the same hole with size 34"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        const double h = c.hole_side / 2;
        if (h < 5) {
            Cpline circle;  // drill holes are drawn round
            circle.make_ellipse_in_box(10 - h, 10 - h, 10 + h, 10 + h, 0);
            put(circle.points, 4, 1);
        } else {
            put(rect(10 - h, 10 - h, 10 + h, 10 + h), 4, 1);
        }
        put(line(7.5, 10, 12.5, 10), c.cross_pen, 2);
        put(line(c.second_x, 7.5, c.second_x, 12.5), c.cross_pen, 3);
        // Set to 1 so that the reset shows; it is expected even when no hole is found.
        theEngine.m_paging_mode = 1;
        EXPECT_EQ(theEngine.select_holes(3, c.size, 0), c.want_count) << c.why;
        EXPECT_EQ(pens(), c.want_pens) << c.why;
        EXPECT_EQ(theEngine.m_paging_mode, 0) << c.why;
    }
    // skip: nothing found, nothing changed.
    theEngine.new_document(nullptr);
    put(rect(9, 9, 11, 11), 4, 1);
    put(line(7.5, 10, 12.5, 10), 2, 2);
    put(line(10, 7.5, 10, 12.5), 2, 3);
    EXPECT_EQ(theEngine.select_holes(3, 32, 1), 0);
    EXPECT_EQ(pens(), (std::vector<int>{4, 2, 2}));
}

TEST_F(PenRules, CrossAndHoleFinders) {
    // Both this line and the next have their midpoint at (10, 10), but their pens differ. The
    // finder has to pass over that exact match and take piece 2, whose midpoint is 0.5 mm off.
    put(line(7.5, 10, 12.5, 10), 2, 1);
    put(line(10, 7.5, 10, 12.5), 3, 2);       // other pen
    put(line(10.5, 7.5, 10.5, 12.5), 2, 3);  // midpoint 0.5 away, square to the first
    put(rect(40, 40, 42, 42), 0, 4);         // pen 0: never a hole
    put(rect(40, 40, 42, 42), 5, 5);
    int pi = -1, pj = -1;
    EXPECT_EQ(theEngine.find_cross_mark(0, 0, 32, &pi, &pj), 1);
    EXPECT_EQ(pi, 2);
    EXPECT_EQ(pj, 0);
    // The lines are 5 mm long, so size 4 rules them out although the same pair was found with 32.
    EXPECT_EQ(theEngine.find_cross_mark(0, 0, 4, nullptr, nullptr), 0) << "longer than the size";
    EXPECT_EQ(theEngine.find_cross_mark(3, 0, 32, nullptr, nullptr), 0) << "not two points";
    // The box centre is (41, 41), so the distance is 0.5 against the allowed 0.6; from (41, 42) it
    // is 1. Piece 3 has the same box but pen 0, hence index 4.
    EXPECT_EQ(theEngine.find_hole_near(41, 41.5, 32, 0.6, &pi, nullptr), 1);
    EXPECT_EQ(pi, 4);
    EXPECT_EQ(theEngine.find_hole_near(41, 42, 32, 0.6, nullptr, nullptr), 0) << "box centre too far";
    EXPECT_EQ(theEngine.find_hole_near(41, 41, 1.5, 0.6, nullptr, nullptr), 0) << "box wider than the size";
}

TEST_F(PenRules, TextMarksTakeSmallPenOneShapes) {
    struct Case {
        int pen, skip, ret;
        std::vector<int> want;  // small pen 1, big pen 1, small pen 2
        const char* why;
    };
    // Both a refusal and a skip leave the pens alone, but only the refusal returns 1.
    const Case cases[] = {
        {5, 0, 0, {5, 1, 2}, "small pen 1 shapes only"},
        {1, 0, 1, {1, 1, 2}, "target pen 1: refused at once"},
        {5, 1, 0, {1, 1, 2}, "skip"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put({{0, 0}, {3, 5}, {6, 0}}, 1, 1);
        put(rect(0, 0, 40, 10), 1, 2);
        put({{0, 0}, {3, 5}, {6, 0}}, 2, 3);
        EXPECT_EQ(theEngine.select_text_marks(c.pen, 36, c.skip), c.ret) << c.why;
        EXPECT_EQ(pens(), c.want) << c.why;
    }
}

}  // namespace

namespace {

TEST_F(PenRules, ChangeToPenCodes) {
    struct Case {
        int code, ret, pen;
    };
    // The pen is the code minus 3031, so 3036 gives pen 5 and the range ends at 3050 with pen 19.
    // The codes on either side return 1 and leave pen and selection as they were.
    for (const Case& c : {Case{3031, 0, 0}, Case{3036, 0, 5}, Case{3050, 0, 19}, Case{3051, 1, 4}, Case{3030, 1, 4}}) {
        theEngine.new_document(nullptr);
        put(line(0, 0, 10, 0), 4, 1, 1);
        put(line(0, 5, 10, 5), 4, 2, 0);
        EXPECT_EQ(theEngine.pen_operation(c.code), c.ret) << c.code;
        EXPECT_EQ(pens(), (std::vector<int>{c.pen, 4})) << c.code;
        EXPECT_EQ(selected_tags().empty(), c.ret == 0) << c.code << ": the selection is cleared when run";
    }
}

}  // namespace
