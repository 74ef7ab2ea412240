// The cutting order commands: the outer sorts with their sort dialog, the inner and bar sorts,
// the pen order send switch and the manual orders, each compared with the engine operations
// it should have run on the same drawing, the flow rows it recorded and the settings it kept.
#include <cmath>
#include <memory>
#include <functional>

#include "optimize_fixture.h"
#include "platform/message.h"

namespace {

// Six pieces in a grid, listed out of order; each holds an outline and inner lines of
// several pens, so that both the piece order and the inner order have something to do.
void grid(Cengine& e) {
    e.m_pieces.clear();
    // Lower left corners of cells 100 apart. The outline in a cell spans 10 to 60 from its corner,
    // so neighbouring pieces keep a gap of 50.
    const double cells[6][2] = {{200, 100}, {0, 0}, {100, 100}, {200, 0}, {0, 100}, {100, 0}};
    for (const auto& c : cells) {
        const double x = c[0], y = c[1];
        auto p = std::make_unique<Cpiece>();
        // The first and last points are the same, which closes the outline. The lines of a piece
        // carry pens 1, 3 and 2 in list order, so a sort by pen has two inner lines to swap.
        p->plines.push_back(std::make_unique<Cpline>(
            make_pline({{x + 60, y + 10, 0}, {x + 60, y + 60, 0}, {x + 10, y + 60, 0}, {x + 10, y + 10, 0}, {x + 60, y + 10, 0}}, 1)));
        p->plines.push_back(std::make_unique<Cpline>(make_pline({{x + 50, y + 50, 0}, {x + 40, y + 20, 0}}, 3)));
        p->plines.push_back(std::make_unique<Cpline>(make_pline({{x + 20, y + 20, 0}, {x + 30, y + 50, 0}}, 2)));
        p->calc_box(1);
        e.m_pieces.push_back(std::move(p));
    }
    e.end_edit(1);
    e.reset_undo();
}

// Checks a sort command by doing the work twice on the one global engine. reference() runs the
// expected operations directly on a fresh grid and returns the drawing as JSON; run_outer() then
// sends the command through the document, and the two drawings are compared as text. Both sides
// must start from reset_sort(), because whichever ran before has already reordered the grid.
class SortTest : public OptimizeTest {
protected:
    void SetUp() override {
        OptimizeTest::SetUp();
        // reset_sort() sets the outer weight but not this one. The tests that expect 6 for
        // m_sort_weight after a reset depend on this value.
        m_settings.m_sort_weight = 6;
    }
    // Puts the stored choices of the sort dialog at 0, which means near prior with no inner sort,
    // zone or make piece, and rebuilds the grid. A test that needs other stored choices must set
    // them after this call.
    void reset_sort() {
        reset_settings();
        Cengine& e = theEngine;
        e.m_sort_priority = e.m_sort_dir_point = e.m_sort_near_point = e.m_sort_consider = 0;
        e.m_sort_inner_on = e.m_sort_inner_kind = 0;
        e.m_sort_outer_weight = 6;
        e.m_sort_zone_mode = 0;
        e.m_sort_make_piece = 0;
        e.m_beams = 0;
        grid(e);
    }
    // Runs the command with the sort dialog answered by answer (nullptr: prompt off); the
    // drawing it leaves and the flow codes it recorded.
    std::vector<int> run_outer(int id, std::function<int(vorn::SortDialog&)> answer) {
        Cengine& e = theEngine;
        // A leftover file would look like a save made by this run. After the removal, the callers'
        // file_exists check tells whether the command itself wrote the settings.
        std::remove(settings_path().c_str());
        // An empty answer switches the prompt off, so the command has to run from its presets and
        // the stored choices.
        e.m_param_prompt = answer ? 1 : 0;
        e.m_flow_recording = 1;
        // Answers and dialogs left from an earlier run in the same test would otherwise be used or
        // counted again.
        op.sorts.clear();
        op.sorts_shown.clear();
        if (answer) op.sorts.push_back(answer);
        op.redraws = op.focus = 0;
        EXPECT_TRUE(doc.OnCommand(id));
        EXPECT_GE(op.focus, 1);
        // Copies the first rows entries of flow 0; with no rows recorded the vector is empty.
        return std::vector<int>(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows);
    }
    // Leaves theEngine holding the expected result, so take the string first and call reset_sort()
    // again before running the command. With an empty ops it returns the untouched grid.
    std::string reference(const std::function<void(Cengine&)>& ops) {
        reset_sort();
        if (ops) ops(theEngine);
        return document_json(theEngine, true);
    }
};

// What each outer sort's dialog opens with, from stored choices that differ from every preset.
TEST_F(SortTest, DialogPresets) {
    struct Case {
        const char* name;
        int id;
        // What the dialog must open with. These four are the fields in which the three commands
        // differ; the other fields are checked against the same values for all three.
        int priority, inner_on, zones, make_piece;
    };
    // The stored choices below are priority 3, inner box 1, zones 2 and make piece 0. Near and
    // left prior replace them with their own presets, while sorting tools passes them through.
    const Case cases[] = {
        {"near prior", 32812, 0, 0, 0, 0},
        {"left prior proposes make piece", 32813, 1, 0, 0, 1},
        {"sorting tools shows the stored choices", 33161, 3, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_sort();
        Cengine& e = theEngine;
        e.m_sort_priority = 3;
        e.m_sort_inner_on = 1;
        e.m_sort_inner_kind = 4;
        e.m_sort_zone_mode = 2;
        e.m_sort_dir_point = 2;
        e.m_sort_near_point = 3;
        e.m_sort_consider = 1;
        e.m_sort_weight = 9;
        e.m_sort_outer_weight = 4;
        e.m_inner_number_mode = 5;
        e.m_zone_gap = 33;
        const std::string doc_before = document_json(e, true);
        // Returning 0 cancels the dialog, so the checks below see what was proposed and that
        // nothing came of it.
        run_outer(c.id, [](vorn::SortDialog&) { return 0; });
        ASSERT_EQ(op.sorts_shown.size(), 1u);
        const vorn::SortDialog& d = op.sorts_shown[0];
        EXPECT_EQ(d.priority, c.priority);
        EXPECT_EQ(d.inner_on, c.inner_on);
        EXPECT_EQ(d.zones, c.zones);
        EXPECT_EQ(d.make_piece, c.make_piece);
        EXPECT_EQ(d.weight, 9.0);  // the inner sorts' weight, not the last outer one
        EXPECT_EQ(d.find_first, 0);
        // From here on the stored values show through for near and left prior too: their presets
        // do not reach the point, consider, send order and gap fields.
        EXPECT_EQ(d.inner_kind, 4);
        EXPECT_EQ(d.dir_point, 2);
        EXPECT_EQ(d.near_point, 3);
        EXPECT_EQ(d.consider, 1);
        EXPECT_EQ(d.send_order, 5);
        EXPECT_EQ(d.zone_gap, 33.0);
        // Cancelled: nothing sorted, stored or recorded.
        EXPECT_EQ(document_json(e, true), doc_before);
        // Near prior proposed 0 and left prior 1, so a 3 here shows that a proposal alone does not
        // overwrite the stored priority.
        EXPECT_EQ(e.m_sort_priority, 3);
        EXPECT_EQ(e.m_flows[0].rows, 0);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
    }
}

TEST_F(SortTest, OkStoresEveryFieldAndSaves) {
    reset_sort();
    Cengine& e = theEngine;
    // Left prior opens with priority 1 and make piece ticked while 0 is stored for both. The 3 and
    // the 1 found afterwards can therefore only come from the confirmed dialog.
    run_outer(32813, [](vorn::SortDialog& d) {
        d.near_point = 2;
        d.priority = 3;
        d.dir_point = 1;
        d.inner_on = 1;
        d.inner_kind = 9;
        d.send_order = 4;
        d.make_piece = 1;
        d.weight = 7.5;
        d.consider = 2;
        d.find_first = 1;
        d.zones = 0;
        d.zone_gap = 12;
        return 1;
    });
    EXPECT_EQ(e.m_sort_near_point, 2);
    EXPECT_EQ(e.m_sort_priority, 3);
    EXPECT_EQ(e.m_sort_dir_point, 1);
    EXPECT_EQ(e.m_sort_inner_on, 1);
    EXPECT_EQ(e.m_sort_inner_kind, 9);
    EXPECT_EQ(e.m_inner_number_mode, 4);
    EXPECT_EQ(e.m_sort_make_piece, 1);
    EXPECT_EQ(e.m_sort_outer_weight, 7.5);
    EXPECT_EQ(e.m_sort_weight, 6.0);  // the weight box does not touch the inner sorts' weight
    EXPECT_EQ(e.m_sort_consider, 2);
    EXPECT_EQ(e.m_zone_gap, 12.0);
    EXPECT_TRUE(vorn::file_exists(settings_path()));
}

// Each choice of the dialog: the operations it runs and the rows it records.
TEST_F(SortTest, OperationsAndRecordsByChoice) {
    // choose changes the dialog, expected does the same work by direct engine calls, and codes are
    // the flow rows that the run must leave.
    struct Case {
        const char* name;
        std::function<void(vorn::SortDialog&)> choose;
        std::function<void(Cengine&)> expected;
        std::vector<int> codes;
    };
    // The directional code is a base for the priority, plus ten times consider, plus the point.
    // The bases are 0 left, 50 right, 100 down, 150 up and 200 zero prior, so zero prior with
    // point 2 and consider 2 gives 200 + 20 + 2 = 222. Right drops the consider part: the same
    // choices give 52, not 72.
    auto dir = [](int code) { return [code](Cengine& e) { e.sort_pieces_directional(code, 6, 1); }; };
    auto pick = [](int priority, int point, int consider) {
        return [=](vorn::SortDialog& d) {
            d.priority = priority;
            d.dir_point = point;
            d.consider = consider;
        };
    };
    // The dialog opens on the zeros of reset_sort(), so a case names only what it changes; one
    // that leaves the priority alone runs the near sort.
    const std::vector<Case> cases = {
        {"near, right point, find first",
         [](vorn::SortDialog& d) {
             // The near point and the find first box arrive as the first and third arguments of
             // sort_pieces_near.
             d.priority = 0;
             d.near_point = 2;
             d.find_first = 1;
         },
         [](Cengine& e) { e.sort_pieces_near(2, 6, 1, 1); }, {1013}},
        {"left by point 1", pick(1, 1, 0), dir(1), {1012}},
        {"left by point 2, consider Y-", pick(1, 2, 1), dir(12), {1059}},
        {"left by the centre records nothing", pick(1, 0, 0), dir(0), {}},
        {"right by point 2", pick(2, 2, 0), dir(52), {1060}},
        {"right ignores consider", pick(2, 2, 2), dir(52), {1060}},
        {"down by point 1", pick(3, 1, 0), dir(101), {1061}},
        {"up by point 2", pick(5, 2, 0), dir(152), {1062}},
        {"zero prior records nothing", pick(4, 0, 0), dir(200), {}},
        {"zero prior, consider Y-", pick(4, 2, 1), dir(212), {}},
        {"zero prior, consider X-", pick(4, 2, 2), dir(222), {}},
        {"make piece first",
         [](vorn::SortDialog& d) {
             d.make_piece = 1;
             d.priority = 3;
             d.dir_point = 1;
         },
         [](Cengine& e) {
             // Making pieces has to come first, so that the sort orders the pieces it leaves. It
             // adds no flow row of its own: only the sort's 1061 is expected.
             e.make_piece();
             e.sort_pieces_directional(101, 6, 1);
         },
         {1061}},
        {"inner list index 9 is the pen order",
         [](vorn::SortDialog& d) {
             // Both fields are needed. The last case sets a kind without ticking the box, and no
             // inner sort runs.
             d.inner_on = 1;
             d.inner_kind = 9;
         },
         [](Cengine& e) {
             e.sort_pieces_near(0, 6, 0, 1);
             // The position in the dialog's list is not always the criterion number: index 9 runs
             // criterion 12 and index 10 runs criterion 13, while index 4 runs criterion 4. The
             // inner sort follows the outer one and records no row.
             e.sort_key_ops(12, 6, 0, 0);
         },
         {1013}},
        {"inner list index 10 is min down+near",
         [](vorn::SortDialog& d) {
             d.inner_on = 1;
             d.inner_kind = 10;
         },
         [](Cengine& e) {
             e.sort_pieces_near(0, 6, 0, 1);
             // Reverse is 0 here, although the separate command for criterion 13 opens with
             // reverse ticked.
             e.sort_key_ops(13, 6, 0, 0);
         },
         {1013}},
        {"inner kind without the box runs no inner sort", [](vorn::SortDialog& d) { d.inner_kind = 3; },
         [](Cengine& e) { e.sort_pieces_near(0, 6, 0, 1); }, {1013}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the command runs, because it works on the same engine; the reset after it
        // gives the command the same starting grid.
        const std::string want = reference(c.expected);
        reset_sort();
        Cengine& e = theEngine;
        const auto codes = run_outer(33161, [&c](vorn::SortDialog& d) {
            c.choose(d);
            return 1;
        });
        EXPECT_EQ(document_json(e, true), want);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(e.m_flow_recording, c.codes.empty() ? 1 : 0);  // nothing recorded stays armed
    }
    // Zones 1 to 4: the zone gap first, then the zone's code; priority and consider are ignored.
    for (int z = 1; z <= 4; ++z) {
        SCOPED_TRACE(z);
        const std::string want = reference([z](Cengine& e) { e.sort_pieces_zones(z, 25, 1); });
        reset_sort();
        Cengine& e = theEngine;
        const auto codes = run_outer(33161, [z](vorn::SortDialog& d) {
            d.zones = z;
            d.zone_gap = 25;
            // Point 1 and priority 4 would select a directional sort if zones were 0. They are set
            // to show that a zone overrides them.
            d.dir_point = 1;
            d.priority = 4;
            return 1;
        });
        EXPECT_EQ(document_json(e, true), want);
        // Two rows, in replay order: the gap has to be in place before the zone sort that uses it.
        // Zone 1 records 1055 and zone 4 records 1058.
        EXPECT_EQ(codes, (std::vector<int>{4040, 1054 + z}));
        EXPECT_EQ(e.m_flows[0].param[0], 25.0);
        EXPECT_EQ(e.m_flow_recording, 0);
    }
}

// Without the prompt near and left prior sort as their names say, whatever the last dialog
// stored, and record the codes that replay them; the stored choices stay.
TEST_F(SortTest, PromptOffNearAndLeftPriorKeepTheirOwnPresets) {
    struct Case {
        const char* name;
        int id;
        std::function<void(Cengine&)> expected;
        std::vector<int> codes;
    };
    // With the prompt off the weight is the stored outer one, 4, and not the inner sorts' 6 that a
    // dialog would propose. The near point 3 also comes from the stored choices.
    const Case cases[] = {
        {"near prior sorts near", 32812, [](Cengine& e) { e.sort_pieces_near(3, 4, 0, 1); }, {1013}},
        {"left prior sorts left by point 1 after making pieces", 32813,
         [](Cengine& e) {
             e.make_piece();
             // Code 11 is left, with the command's own point 1 in place of the stored 2, plus ten
             // for the stored consider 1.
             e.sort_pieces_directional(11, 4, 1);
         },
         {1012}},
        // The guard: sorting tools without the prompt does run what the dialog stored.
        {"sorting tools sorts downwards", 33161,
         [](Cengine& e) {
             // Stored priority 3 with point 2 gives 102; the stored consider 1 adds nothing to a
             // downward sort. The stored inner sort then runs with the same weight, and no row is
             // recorded.
             e.sort_pieces_directional(102, 4, 1);
             e.sort_key_ops(4, 4, 0, 0);
         },
         {}},
    };
    // These choices point away from both near and left prior, so a command that followed them by
    // mistake would leave another drawing.
    auto stored = [](Cengine& e) {
        e.m_sort_priority = 3;
        e.m_sort_dir_point = 2;
        e.m_sort_near_point = 3;
        e.m_sort_consider = 1;
        e.m_sort_inner_on = 1;
        e.m_sort_inner_kind = 4;
        e.m_sort_outer_weight = 4;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference gets the same stored choices, so a difference between the two documents
        // can only come from the operations.
        const std::string want = reference([&](Cengine& e) {
            stored(e);
            c.expected(e);
        });
        reset_sort();
        Cengine& e = theEngine;
        stored(e);
        EXPECT_EQ(run_outer(c.id, nullptr), c.codes);
        EXPECT_EQ(document_json(e, true), want);
        EXPECT_EQ(e.m_sort_priority, 3);
        EXPECT_EQ(e.m_sort_dir_point, 2);
        EXPECT_EQ(e.m_sort_inner_on, 1);
        // Left prior made pieces in this run, yet the setting stays 0: without a dialog to
        // confirm, its preset is used once and not kept.
        EXPECT_EQ(e.m_sort_make_piece, 0);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
        EXPECT_TRUE(op.sorts_shown.empty());
    }
}

// The view's run index is dropped before a sort with at most one beam, prompt or not.
TEST_F(SortTest, RunIndexDroppedWithAtMostOneBeam) {
    for (int beams : {0, 1, 2}) {
        for (bool prompt : {false, true}) {
            SCOPED_TRACE(beams * 10 + prompt);
            reset_sort();
            theEngine.m_beams = beams;
            op.run_index_resets = 0;
            // The prompt is answered with cancel, so the index is dropped even when no sort
            // follows. The empty std::function stands for prompt off and gives both branches a
            // common type.
            run_outer(32812, prompt ? [](vorn::SortDialog&) { return 0; } : std::function<int(vorn::SortDialog&)>());
            EXPECT_EQ(op.run_index_resets, beams < 2 ? 1 : 0);
        }
    }
}

// The counterpart of the run without a prompt: confirming the proposed tick unchanged is enough to
// store it.
TEST_F(SortTest, LeftPriorConfirmedStoresMakePiece) {
    reset_sort();
    run_outer(32813, [](vorn::SortDialog& d) {
        EXPECT_EQ(d.make_piece, 1);
        return 1;
    });
    EXPECT_EQ(theEngine.m_sort_make_piece, 1);
}

// A stored send order the list has no item for survives an OK that does not pick one.
TEST_F(SortTest, StoredSendOrderBeyondTheListIsKept) {
    reset_sort();
    theEngine.m_inner_number_mode = 8;
    run_outer(33161, [](vorn::SortDialog& d) {
        // Six items cover the values 0 to 5, so the stored 8 cannot be shown as a selection and
        // must not be replaced by one.
        EXPECT_EQ(d.send_orders.size(), 6u);
        return 1;
    });
    EXPECT_EQ(theEngine.m_inner_number_mode, 8);
}

// ">>" edits a copy of the pen order: OK copies it back, Cancel keeps the table.
TEST_F(SortTest, SpOrderFromTheSortDialog) {
    Cengine& e = theEngine;
    for (int confirm : {1, 0}) {
        SCOPED_TRACE(confirm);
        reset_sort();
        // Numbers the table again for both rounds, since the confirmed round leaves it reordered.
        // With a different number at each place, a moved entry can be recognised.
        for (int k = 0; k < 20; ++k) e.m_sp_order[k] = k + 1;
        op.sp_orders.clear();
        op.sp_orders_shown.clear();
        op.sp_orders.push_back([confirm](vorn::SpOrderDialog& d) {
            // Index 4 is the fifth line, which holds 5. Moving it to the top gives 5, 1, 2, 3, 4,
            // 6 and so on.
            d.selected = 4;
            d.top();
            return confirm;
        });
        run_outer(33161, [](vorn::SortDialog& d) {
            d.open_sp_order();
            return 0;  // the sort dialog itself cancelled: the SP order stays as its OK left it
        });
        ASSERT_EQ(op.sp_orders_shown.size(), 1u);
        EXPECT_EQ(op.sp_orders_shown[0].order.size(), 11u);
        // Reads one entry more than the 11 the dialog edits, to check that copying back leaves the
        // twelfth alone.
        const std::vector<int> table(e.m_sp_order, e.m_sp_order + 12);
        const std::vector<int> moved = {5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
        const std::vector<int> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        EXPECT_EQ(table, confirm ? moved : plain);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
    }
}

TEST_F(SortTest, SpOrderMoves) {
    struct Case {
        const char* name;
        int selected;
        void (vorn::SpOrderDialog::*move)();
        std::vector<int> order;
        // The selection follows the moved line, so repeated moves act on the same pen. When
        // nothing moves it stays as it was, even at -1 or past the end.
        int after;
    };
    const std::vector<int> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Case cases[] = {
        {"fifth line to the top", 4, &vorn::SpOrderDialog::top, {5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, 0},
        {"fifth line to the bottom", 4, &vorn::SpOrderDialog::bottom, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5}, 10},
        {"up", 4, &vorn::SpOrderDialog::up, {1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11}, 3},
        {"down", 4, &vorn::SpOrderDialog::down, {1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11}, 5},
        {"down on the last line", 10, &vorn::SpOrderDialog::down, plain, 10},
        {"up on the first line", 0, &vorn::SpOrderDialog::up, plain, 0},
        {"top on the first line", 0, &vorn::SpOrderDialog::top, plain, 0},
        {"bottom on the last line", 10, &vorn::SpOrderDialog::bottom, plain, 10},
        {"nothing selected", -1, &vorn::SpOrderDialog::top, plain, -1},
        {"past the end", 11, &vorn::SpOrderDialog::up, plain, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::SpOrderDialog d;
        d.order = plain;
        d.selected = c.selected;
        (d.*c.move)();
        EXPECT_EQ(d.order, c.order);
        EXPECT_EQ(d.selected, c.after);
        // Reset restores 1 to 11 after whichever move came before, including the moves that did
        // nothing.
        d.reset();
        EXPECT_EQ(d.order, plain);
    }
    vorn::SpOrderDialog d;
    // The numbers differ from their positions, so the texts show that a line names the pen stored
    // there and not its place in the list.
    d.order = {3, 1, 2};
    EXPECT_EQ(d.lines(), (std::vector<std::string>{"SP 3", "SP 1", "SP 2"}));
}

// The inner sorts: criterion, codes, reverse preset, prompt on, ticked, off and cancelled.
TEST_F(OptimizeTest, InnerSorts) {
    // A command with the criterion it passes to sort_key_ops, the flow code for the whole drawing,
    // the code for selected pieces only, and the reverse tick its dialog opens with. A code of 0
    // means that nothing is recorded, as with criterion 12.
    struct Inner {
        int id, criterion, code, selected_code, reverse;
    };
    const Inner inner[] = {
        {33025, 0, 1063, 3051, 0},  {33046, 1, 1064, 3052, 0},  {33047, 2, 1065, 3053, 1},
        {33249, 3, 1066, 3054, 0},  {33260, 4, 1067, 3055, 0},  {33300, 5, 1068, 3056, 0},
        {33315, 6, 1069, 3057, 0},  {33316, 7, 1070, 3058, 0},  {33343, 8, 1071, 3059, 0},
        {33177, 10, 1072, 3060, 0}, {33178, 11, 1073, 3061, 0}, {33319, 12, 0, 0, 0},
        {33443, 13, 1074, 3062, 1}, {33488, 14, 1075, 3063, 0}, {33489, 15, 1076, 3064, 0},
    };
    std::vector<OptimizeRow> rows;
    std::vector<std::string> names;
    // The rows keep c_str() pointers into these strings. If the vector grew beyond its reserve,
    // the strings would move and pointers to short ones would dangle. Four names per sort are
    // added below, 60 for the 15 sorts; a fifth row kind needs a larger reserve.
    names.reserve(std::size(inner) * 4);
    for (const Inner& s : inner) {
        auto codes = [&s](int code) { return s.code ? std::vector<int>{code} : std::vector<int>{}; };
        // Captures the entry by value because the returned operation runs later, inside run_rows.
        // Note the order: the weight comes before reverse and the selection flag in sort_key_ops.
        auto run = [s](int reverse, int sel, double w) {
            return [=](Cengine& e) {
                e.sort_key_ops(s.criterion, w, reverse, sel);
            };
        };
        names.push_back("inner " + std::to_string(s.criterion) + " ok");
        rows.push_back({names.back().c_str(), s.id, Drawing::holed, Prompt::ok,
                        [s](vorn::ParamDialog& d) {
                            EXPECT_EQ(d.value_captions[0], "weight");
                            EXPECT_EQ(d.check_captions[0], "reverse");
                            EXPECT_EQ(d.check_captions[1], "only do select");
                            EXPECT_EQ(d.checks[0], s.reverse);
                            d.values[0] = -8;  // stored without its sign
                        },
                        run(s.reverse, 0, 8), codes(s.code), true, nullptr,
                        [](Cengine& e) { EXPECT_EQ(e.m_sort_weight, 8.0); }});
        names.push_back("inner " + std::to_string(s.criterion) + " only selected");
        // Ticking the second box changes the recorded code as well as the sort, and the tick is
        // kept in m_overcut_only_sel.
        rows.push_back({names.back().c_str(), s.id, Drawing::holed, Prompt::ok,
                        [](vorn::ParamDialog& d) { d.checks[1] = 1; }, run(s.reverse, 1, 6), codes(s.selected_code),
                        false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_overcut_only_sel, 1); }});
        names.push_back("inner " + std::to_string(s.criterion) + " prompt off");
        // With no dialog the reverse preset still applies, together with the stored weight 6.
        rows.push_back({names.back().c_str(), s.id, Drawing::holed, Prompt::off, nullptr, run(s.reverse, 0, 6),
                        codes(s.code)});
        names.push_back("inner " + std::to_string(s.criterion) + " cancelled");
        // A weight of 1 is typed before the cancel, so the stored 6 shows that the typed value was
        // dropped.
        rows.push_back({names.back().c_str(), s.id, Drawing::holed, Prompt::cancel,
                        [](vorn::ParamDialog& d) { d.values[0] = 1; }, nullptr, {}, false, nullptr,
                        [](Cengine& e) { EXPECT_EQ(e.m_sort_weight, 6.0); }});
    }
    // The rows above that type no weight expect 6, both in the reference sort and after a cancel.
    m_settings.m_sort_weight = 6;
    run_rows(rows);
}

TEST_F(OptimizeTest, BarSorts) {
    // Mode 0 belongs to command 33030 and code 1040, mode 1 to 33261 and 1041. The two flags are
    // the dialog's boxes in their order.
    auto bars = [](int mode, int a, int b) { return [=](Cengine& e) { e.sort_bars(mode, a, b); }; };
    const std::vector<OptimizeRow> rows = {
        {"bar, boxes ticked", 33030, Drawing::repeated, Prompt::ok,
         [](vorn::ParamDialog& d) {
             EXPECT_EQ(d.value_captions[0], "overlap gap");
             EXPECT_EQ(d.check_captions[0], "horizontal vertical");
             EXPECT_EQ(d.check_captions[1], "merge after");
             EXPECT_EQ(d.checks[0], 0);
             EXPECT_EQ(d.checks[1], 0);
             d.checks[0] = d.checks[1] = 1;
         },
         bars(0, 1, 1), {1040}},
        {"bar2, gap changed", 33261, Drawing::repeated, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = -0.5; },
         bars(1, 0, 0), {1041}, true, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_overlap_dist, 0.5); }},
        {"bar, prompt off", 33030, Drawing::repeated, Prompt::off, nullptr, bars(0, 0, 0), {1040}},
        {"bar2, cancelled", 33261, Drawing::repeated, Prompt::cancel, nullptr, nullptr, {}},
    };
    run_rows(rows);
}

// Six pieces A, B, S, C, T, D side by side; S and T fully selected.
class ManualOrderTest : public OptimizeTest {
protected:
    // Piece k starts at x = 100 * k, and order() turns that back into its letter. A change to the
    // spacing or to the first point has to be made in both.
    static void letters(Cengine& e) {
        e.m_pieces.clear();
        for (int k = 0; k < 6; ++k) {
            auto p = std::make_unique<Cpiece>();
            p->plines.push_back(std::make_unique<Cpline>(
                make_pline({{k * 100.0, 0, 0}, {k * 100.0 + 50, 0, 0}, {k * 100.0 + 50, 50, 0}, {k * 100.0, 0, 0}}, 1)));
            // Index 2 is S and index 4 is T. The piece has this one line only, so selecting it
            // selects the whole piece.
            p->plines[0]->selected = k == 2 || k == 4;
            p->calc_box(1);
            e.m_pieces.push_back(std::move(p));
        }
        e.end_edit(1);
        e.reset_undo();
    }
    // The pieces' letters in list order, read from their left edges.
    static std::string order() {
        std::string s;
        // For example, a first point at x = 200 gives index 2, the letter S. This holds as long as
        // a command reorders the pieces without moving their points.
        for (const auto& p : theEngine.m_pieces) s += "ABSCTD"[int(p->plines[0]->points[0].x / 100)];
        return s;
    }
};

TEST_F(ManualOrderTest, FirstLastForwardBackward) {
    struct Case {
        const char* name;
        int id;
        // The engine operation the command should amount to. It is run directly on one set of
        // letters, and the command on a fresh set.
        int (Cengine::*order)();
        std::vector<int> codes;
        int sequence_shown;
    };
    const Case cases[] = {
        {"first", 32777, &Cengine::order_first, {3029}, 0},
        {"last", 32780, &Cengine::order_last, {3030}, 0},
        {"forward", 32778, &Cengine::order_forward, {}, 1},
        {"backward", 32779, &Cengine::order_backward, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        reset_settings();
        letters(e);
        (e.*c.order)();
        const std::string want = document_json(e, true);
        reset_settings();
        letters(e);
        // Both switches start at 0, so that the values checked below must have been set by the
        // command.
        e.m_inside_click_select = 0;
        e.m_show_sequence = 0;
        e.m_flow_recording = 1;
        ASSERT_TRUE(doc.OnCommand(c.id));
        EXPECT_EQ(document_json(e, true), want);
        // Without this, a command and an engine operation that both did nothing would pass the
        // comparison above.
        EXPECT_NE(order(), "ABSCTD");
        EXPECT_EQ(std::vector<int>(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows), c.codes);
        EXPECT_EQ(e.m_inside_click_select, 1);
        EXPECT_EQ(e.m_show_sequence, c.sequence_shown);
        EXPECT_TRUE(e.undo_available());
    }
    reset_settings();
    letters(theEngine);
    doc.OnCommand(32777);
    // S and T move to the front together and keep their order, as do the four pieces behind them.
    EXPECT_EQ(order(), "STABCD");
}

TEST_F(ManualOrderTest, SetSequence) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        double typed;
        int confirm;
        int stored;
        bool moved;
    };
    // The place is cut to a whole number, 2.7 to 2, and limited to the piece count, 99 to 6. A
    // value such as 1e12 is refused with a message instead of being limited, and the stored place
    // stays 0. S starts in third place, so second place is a real move.
    const Case cases[] = {
        {"beyond the pieces stops at the last", 99, 1, 6, true},
        {"second place", 2.7, 1, 2, true},
        {"too large for a number of pieces", 1e12, 1, 0, false},
        // No number at all: the prompt itself does not accept it, so there is no message.
        {"no number", std::nan(""), 0, 0, false},
        {"cancelled", 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        letters(e);
        e.m_pieces[4]->plines[0]->selected = 0;  // S alone
        e.m_click_sort_next = 0;
        e.m_param_prompt = 0;  // asked all the same
        e.m_flow_recording = 1;
        sink.shown.clear();
        op.prompts.clear();
        op.asked.clear();
        op.prompts.push_back([&c](vorn::ParamDialog& d) {
            d.values[0] = c.typed;
            return c.confirm;
        });
        ASSERT_TRUE(doc.OnCommand(33209));
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].value_captions[0], "seq");
        // The prompt proposes the stored place plus one, here 0 + 1.
        EXPECT_EQ(op.asked[0].values[0], 1.0);
        EXPECT_EQ(e.m_click_sort_next, c.stored);
        EXPECT_EQ(order() != "ABSCTD", c.moved);
        // Nothing is recorded although recording is armed, whether or not the piece moved.
        EXPECT_EQ(e.m_flows[0].rows, 0);
        // Both switches are turned on even when the prompt is cancelled or the value refused.
        EXPECT_EQ(e.m_inside_click_select, 1);
        EXPECT_EQ(e.m_show_sequence, 1);
        const bool refused = c.confirm && !c.moved;
        ASSERT_EQ(sink.shown.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(sink.shown[0].text, "value out of range");
        }
    }
    // Twelve pieces: 99 moves the selected one to the end and stores 12; the next prompt
    // proposes 13.
    reset_settings();
    letters(e);
    letters(e);
    // Appends copies of the first six pieces. The fixed bound matters, as the list grows inside
    // the loop.
    for (int k = 0; k < 6; ++k) {
        auto p = std::make_unique<Cpiece>(*e.m_pieces[k]);
        e.m_pieces.push_back(std::move(p));
    }
    e.m_pieces[4]->plines[0]->selected = 0;
    // The copies of S and T arrive selected as well; clearing them leaves the S at index 2 as the
    // only piece to move.
    for (int k = 6; k < 12; ++k) e.m_pieces[k]->plines[0]->selected = 0;
    e.end_edit(1);
    ASSERT_EQ(e.piece_count(), 12);
    op.prompts.clear();
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 99;
        return 1;
    });
    op.prompts.push_back([](vorn::ParamDialog& d) {
        // The proposal is again the stored place plus one, 12 + 1, and is not limited to the
        // twelve pieces. The check runs when the second command below opens its prompt.
        EXPECT_EQ(d.values[0], 13.0);
        return 0;
    });
    doc.OnCommand(33209);
    EXPECT_EQ(e.m_click_sort_next, 12);
    // Before the command, index 11 held the copy of D with its first point at 500, so 200 shows
    // that S reached the end.
    EXPECT_EQ(e.m_pieces[11]->plines[0]->points[0].x, 200.0);  // S
    doc.OnCommand(33209);
}

TEST_F(OptimizeTest, OrderSpSendsByPenWithoutSaving) {
    Cengine& e = theEngine;
    // Any value other than 1 would do; it makes the switch to 1 visible.
    e.m_inner_number_mode = 4;
    e.m_flows[0].rows = 0;
    std::remove(settings_path().c_str());
    e.m_flow_recording = 1;
    ASSERT_TRUE(doc.OnCommand(32838));
    EXPECT_EQ(e.m_inner_number_mode, 1);
    EXPECT_FALSE(vorn::file_exists(settings_path()));
    // Recording is armed, so the empty flow shows that this switch is not a recorded step.
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(op.redraws, 1);
}

}  // namespace
