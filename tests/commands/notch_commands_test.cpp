// The notch commands as one table over an outline with separate I, T and V notches: the
// prompt's fields and captions, the settings stored, the operations run and the flow rows
// recorded, with the prompt confirmed, cancelled and switched off.
#include "optimize_fixture.h"

namespace {

// A square outline in pen 1 with, inside its lower edge, a separate I notch at x = 30 and a
// separate T notch at x = 60, and a separate V notch on its left edge.
void notched_outline(Cengine& e) {
    e.m_pieces.clear();
    auto p = std::make_unique<Cpiece>();
    // The outline is closed by repeating its first point and runs straight past the notches, which
    // are lines of their own and not part of it.
    p->plines.push_back(std::make_unique<Cpline>(
        make_pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, 1)));
    p->plines.push_back(std::make_unique<Cpline>(make_pline({{30, 0, 0}, {30, 5, 0}}, 1)));
    // The T takes two lines: this stem, 5 long, and a bar 4 wide across its inner end.
    p->plines.push_back(std::make_unique<Cpline>(make_pline({{60, 0, 0}, {60, 5, 0}}, 1)));
    p->plines.push_back(std::make_unique<Cpline>(make_pline({{58, 5, 0}, {62, 5, 0}}, 1)));
    // Opens from y = 40 to 46 on the left edge with its tip at x = 4, so it is 6 wide and 4 deep.
    p->plines.push_back(std::make_unique<Cpline>(make_pline({{0, 40, 0}, {4, 43, 0}, {0, 46, 0}}, 1)));
    p->calc_box(1);
    e.m_pieces.push_back(std::move(p));
    e.end_edit(1);
    // Comes after end_edit, so building the fixture is not itself a step that can be undone.
    e.reset_undo();
}

using Captions = std::vector<std::string>;
// Builds a prompt check from the expected captions. The lists are captured by value because the
// returned function runs long after the call that made it.
std::function<void(vorn::ParamDialog&)> shows(Captions values, Captions checks = {}) {
    return [values, checks](vorn::ParamDialog& d) {
        // The captions listed are compared in order; a field past the end of the list is compared
        // with itself and so passes.
        for (size_t k = 0; k < d.value_captions.size(); ++k)
            EXPECT_EQ(d.value_captions[k], k < values.size() ? values[k] : std::string(d.value_captions[k])) << k;
        ASSERT_GE(d.values.size(), values.size());
        // Check boxes are stricter than values: a box past the end of the list must have an empty
        // caption.
        for (size_t k = 0; k < d.check_captions.size(); ++k)
            EXPECT_EQ(d.check_captions[k], k < checks.size() ? checks[k] : "") << k;
    };
}
const Captions kL2 = {"max dist", "min dist"};
const Captions kL4 = {"max dist", "min dist", "max angle", "min angle"};

// Hands back what it is given. Passing a lambda through it turns it into the std::function that a
// row holds, and marks the engine calls in the table.
std::function<void(Cengine&)> ops(std::function<void(Cengine&)> f) { return f; }

}  // namespace

// A row gives, in order, its name, the command id, the drawing, how the prompt is answered, what
// is checked or typed in it, the engine calls the command should equal, the flow codes recorded,
// whether the settings are saved, the fixture and a last check.
TEST_F(OptimizeTest, NotchCommands) {
    auto fixture = [](Cengine& e) { notched_outline(e); };
    // Makes a fixture that changes one more setting after the outline is built. The extra step is
    // captured by value, since the fixture outlives this call.
    auto with = [](std::function<void(Cengine&)> extra) {
        return [extra](Cengine& e) {
            notched_outline(e);
            extra(e);
        };
    };
    // The selection is cleared first because delete_selected removes whatever is selected, and
    // that must be only the isolated lines found within the notch lengths.
    auto leftovers = [](Cengine& e) {
        e.clear_selection();
        e.select_isolated(1, e.m_notch_max_len, e.m_notch_min_len);
        e.delete_selected();
    };
    auto paged = [](Cengine& e) {
        notched_outline(e);
        // Set after the outline is built, whose own end_edit comes first, so a different count at
        // the end is the command's doing.
        e.m_page_count = 3;
    };
    auto kept_pages = [](Cengine& e) {
        EXPECT_EQ(e.m_page_count, 3);
        EXPECT_GT(e.m_pieces[0]->plines[1]->selected + e.m_pieces[0]->plines[2]->selected +
                      e.m_pieces[0]->plines[4]->selected,
                  0);
    };
    // Shared by the rows that turn T notches to I, whose prompts look alike.
    static const Captions ti = {"max dist", "min dist", "SP"};
    static const Captions ti_checks = {"ext I", "no find outer", "include sp1"};
    const std::vector<OptimizeRow> rows = {
        {"I to V", 33299, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             // A row that checks more than captions calls the function shows returns on the spot
             // and then adds its own checks, here the title.
             shows({"max dist", "min dist", "width", "height"})(d);
             EXPECT_EQ(d.title, "I --> V");
         },
         ops([](Cengine& e) { e.notch_i_to_v(); }), {4009, 4010, 4033, 4034, 1031}, false, fixture},
        {"T to V", 33297, Drawing::square, Prompt::ok, shows({"max dist", "min dist", "width", "height"}),
         ops([](Cengine& e) { e.notch_t_to_v(); }), {4009, 4010, 4037, 4038, 1033}, false, fixture},
        {"U to V", 33298, Drawing::square, Prompt::ok, shows({"max dist", "min dist", "width", "height"}),
         ops([](Cengine& e) { e.notch_u_to_v(); }), {4009, 4010, 4035, 4036, 1032}, false, fixture},
        {"V to V", 33341, Drawing::square, Prompt::ok, shows(kL4), ops([](Cengine& e) { e.notch_v_to_v(); }),
         {4009, 4010, 4011, 4012, 1036}, false, fixture},
        // The three that store and save without comparing.
        {"T to I", 33055, Drawing::square, Prompt::ok, shows(ti, ti_checks),
         ops([](Cengine& e) { e.notch_t_to_i(0); }), {4009, 4010, 4026, 4028, 4029, 1029}, true, fixture},
        {"T to I, ext I", 33055, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         ops([](Cengine& e) {
             // Set before the call, as the operation reads the stored switch and gets no argument
             // for it. With the box ticked the command also records 4027 and ends in 1030 instead
             // of 1029.
             e.m_i_notch_extend = 1;
             e.notch_t_to_i(0);
         }), {4009, 4010, 4026, 4028, 4029, 4027, 1030}, true, fixture,
         [](Cengine& e) { EXPECT_EQ(e.m_i_notch_extend, 1); }},
        {"part T notch to I", 33056, Drawing::square, Prompt::ok, shows(ti, ti_checks),
         ops([](Cengine& e) { e.part_t_notch(5); }), {4009, 4010, 4026, 4028, 4029, 1029}, true, fixture},
        {"part T notch to I, ext I", 33056, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[0] = 1; }, ops([](Cengine& e) { e.part_t_notch(5); }),
         {4009, 4010, 4026, 4028, 4029, 4027, 1030}, true, fixture},
        {"V to I never records", 32992, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             shows({"max dist", "min dist", "max angle", "min angle", "SP"}, ti_checks)(d);
             // The ticked box must reach the engine as the 1 in v_notch_to_i(1); the row without
             // the prompt passes 0.
             d.checks[1] = 1;  // no find outer
         },
         ops([](Cengine& e) { e.v_notch_to_i(1); }), {}, true, fixture,
         [](Cengine& e) { EXPECT_EQ(e.m_notch_no_outer, 1); }},
        {"V to I runs without the prompt", 32992, Drawing::square, Prompt::off, nullptr,
         ops([](Cengine& e) { e.v_notch_to_i(0); }), {}, false, fixture},
        {"U to I never records", 33052, Drawing::square, Prompt::ok, shows(ti, {"ext I"}),
         ops([](Cengine& e) { e.notch_u_to_i(); }), {}, false, fixture},
        {"part T notch", 33054, Drawing::square, Prompt::ok, shows(kL2), ops([](Cengine& e) { e.part_t_notch(0); }),
         {}, false, fixture},
        {"part U notch", 33051, Drawing::square, Prompt::ok, shows(kL2), ops([](Cengine& e) { e.part_u_notch(0); }),
         {}, false, fixture},
        {"part U notch to I", 33053, Drawing::square, Prompt::ok, shows(ti, {"ext I"}),
         ops([](Cengine& e) {
             // The command equals these two calls in this order, recorded as the single operation
             // 1027, or 1028 with the box ticked.
             e.part_u_notch(5);
             e.notch_u_to_i();
         }),
         {4009, 4010, 4026, 1027}, false, fixture},
        // "ext I" is taken alone: no other value changed, so nothing is saved.
        {"part U notch to I, ext I", 33053, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         ops([](Cengine& e) {
             e.part_u_notch(5);
             e.notch_u_to_i();
         }),
         {4009, 4010, 4026, 4027, 1028}, false, fixture, [](Cengine& e) { EXPECT_EQ(e.m_i_notch_extend, 1); }},
        {"part V notch", 32989, Drawing::square, Prompt::ok, shows(kL4), ops([](Cengine& e) { e.part_v_notch(0); }),
         {}, false, fixture},
        {"part V notch to I", 33048, Drawing::square, Prompt::ok,
         shows({"max dist", "min dist", "max angle", "min angle", "SP"}, {"ext I"}),
         ops([](Cengine& e) {
             // The V counterpart of the U rows above: two engine calls, one operation code.
             e.part_v_notch(5);
             e.v_notch_to_i(0);
         }),
         {4009, 4010, 4011, 4012, 4026, 1025}, false, fixture},
        {"invert V notch", 33473, Drawing::square, Prompt::ok, shows(kL4), ops([](Cengine& e) { e.part_v_notch(4); }),
         {}, false, fixture},
        {"resize V notch", 33162, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             shows({"max dist", "min dist", "max angle", "min angle", "width", "height"})(d);
             EXPECT_EQ(d.title, "resize V");
         },
         ops([](Cengine& e) { e.part_v_notch(2); }), {4009, 4010, 4011, 4012, 4031, 4032, 1035}, false, fixture},
        {"round V notch", 33118, Drawing::square, Prompt::ok,
         shows({"max dist", "min dist", "max angle", "min angle", "max round angle", "min round angle", "round dist"}),
         ops([](Cengine& e) { e.part_v_notch(1); }), {4009, 4010, 4011, 4012, 4030, 4020, 4021, 1034}, false, fixture,
         [](Cengine& e) {
             // Parameters lie at the same index as their codes, so 4011 as the third code has its
             // value in param[2].
             EXPECT_EQ(e.m_flows[0].param[2], e.m_notch_max_angle);  // 4011
             EXPECT_EQ(e.m_flows[0].param[3], e.m_notch_min_angle);  // 4012
         }},
        {"break I tail", 33058, Drawing::square, Prompt::ok, shows({"max dist", "min dist", "angle err"}),
         ops([](Cengine& e) { e.break_i_notch(0); }), {4047, 1091}, false, fixture},
        {"break I head", 33059, Drawing::square, Prompt::ok, nullptr, ops([](Cengine& e) { e.break_i_notch(1); }),
         {4047, 1092}, false, fixture},
        {"break outward", 33135, Drawing::square, Prompt::ok, nullptr, ops([](Cengine& e) { e.break_outward(); }), {},
         false, fixture},
        {"move I notch, typed for this run", 33460, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             shows({"move dist"}, {"only sel"})(d);
             // The field starts from the stored overcut distance, set at the end of this test.
             EXPECT_EQ(d.values[0], -3.5);
             // The 2 goes to move_i_notch for this run only; the last check of the row finds -3.5
             // still stored.
             d.values[0] = 2;
         },
         ops([](Cengine& e) { e.move_i_notch(2, 0); }), {1093}, false, fixture,
         [](Cengine& e) { EXPECT_EQ(e.m_overcut_dist, -3.5); }},
        // Without the prompt it moves by the overcut distance, as a replayed 1093 does.
        {"move I notch, prompt off", 33460, Drawing::square, Prompt::off, nullptr,
         ops([](Cengine& e) { e.move_i_notch(e.m_overcut_dist, 0); }), {1093}, false, fixture},
        // Selections end as selection-only edits: the paging survives them.
        {"select I notches", 33124, Drawing::square, Prompt::ok, shows(kL2),
         ops([](Cengine& e) { e.select_i_notches(); }), {4009, 4010, 2035}, false, paged, kept_pages},
        {"select T notches", 33254, Drawing::square, Prompt::ok, shows(kL2),
         ops([](Cengine& e) { e.select_t_notches(); }), {4009, 4010, 2036}, false, paged, kept_pages},
        {"select V notches", 33122, Drawing::square, Prompt::ok, shows(kL4),
         ops([](Cengine& e) { e.select_v_notches(); }), {4009, 4010, 4011, 4012, 2037}, false, paged, kept_pages},
        // Values stored as typed, every one of them, once one changed.
        {"values stored as typed", 33341, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             // Fields 1 and 3 are the minimum distance and the minimum angle. The negative
             // distance is input on purpose and must be stored without being clamped.
             d.values[1] = -0.4;
             d.values[3] = 20;
         },
         ops([](Cengine& e) {
             // The reference run has no prompt, so it stores the typed values itself before the
             // operation reads them.
             e.m_notch_min_len = -0.4;
             e.m_notch_min_angle = 20;
             e.notch_v_to_v();
         }),
         {4009, 4010, 4011, 4012, 1036}, true, fixture,
         [](Cengine& e) {
             EXPECT_EQ(e.m_notch_min_len, -0.4);
             EXPECT_EQ(e.m_notch_min_angle, 20.0);
             // The flow row of 4010 carries the typed value too, so a replay works with what was
             // entered.
             EXPECT_EQ(e.m_flows[0].param[1], -0.4);
         }},
        {"cancel changes nothing", 33055, Drawing::square, Prompt::cancel,
         [](vorn::ParamDialog& d) {
             // Both a value and a box are changed before cancelling, so the last check covers the
             // two kinds of field.
             d.values[0] = 30;
             d.checks[0] = 1;
         },
         nullptr, {}, false, fixture,
         [](Cengine& e) {
             EXPECT_EQ(e.m_notch_max_len, 12.0);
             EXPECT_EQ(e.m_i_notch_extend, 0);
         }},
        // The special blade tools get the I bars left behind deleted.
        {"I to V under special mode 17", 33299, Drawing::square, Prompt::off, nullptr,
         ops([&leftovers](Cengine& e) {
             // Conversion comes first: the bars only become isolated lines once the notches they
             // belonged to are gone.
             e.notch_i_to_v();
             leftovers(e);
         }),
         {4009, 4010, 4033, 4034, 1031}, false, with([](Cengine& e) { e.m_special_mode = 17; })},
        {"T to V under tool 25", 33297, Drawing::square, Prompt::off, nullptr,
         ops([&leftovers](Cengine& e) {
             e.notch_t_to_v();
             leftovers(e);
         }),
         {4009, 4010, 4037, 4038, 1033}, false, with([](Cengine& e) { e.m_tool_type2 = 25; })},
    };
    m_settings.m_notch_max_len = 12;
    m_settings.m_overcut_dist = -3.5;
    m_settings.m_i_notch_extend = 0;
    m_settings.m_notch_no_outer = 0;
    run_rows(rows);
}

// An I-notch pen no int holds is refused whole: nothing stored, run or recorded.
TEST_F(OptimizeTest, NotchPenOutOfRangeRefused) {
    Cengine& e = theEngine;
    notched_outline(e);
    const std::string start = document_json(e, true);
    // Emptied and armed, so that a recorded row would show up as a count above 0.
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        // This value is acceptable by itself. It must still not be stored, because the pen in
        // field 2 turns down the dialog as a whole.
        d.values[0] = 30;
        d.values[2] = 1e12;
        return 1;
    });
    ASSERT_TRUE(doc.OnCommand(33055));
    EXPECT_EQ(document_json(e, true), start);
    EXPECT_NE(e.m_notch_max_len, 30.0);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    // Exactly one message, so the refusal is neither silent nor reported once per field.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "value out of range");
}

// Its parameter rows go in before the operation and recording stays armed for the next command.
TEST_F(OptimizeTest, PartVOutwardRecordsFirstAndStaysArmed) {
    Cengine& e = theEngine;
    notched_outline(e);
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    e.m_param_prompt = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        shows(kL4)(d);
        return 1;
    });
    ASSERT_TRUE(doc.OnCommand(33172));
    // Only the first rows entries of the code array are in use, so the vector is cut to that
    // length before comparing.
    EXPECT_EQ(std::vector<int>(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows),
              (std::vector<int>{4009, 4010, 4011, 4012}));
    EXPECT_EQ(e.m_flow_recording, 1);
    // A second command shows that recording really goes on: its 4009, 4010 and 2035 are added
    // after the four rows already there, seven in all.
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    ASSERT_TRUE(doc.OnCommand(33124));
    EXPECT_EQ(std::vector<int>(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows),
              (std::vector<int>{4009, 4010, 4011, 4012, 4009, 4010, 2035}));
}

TEST_F(OptimizeTest, SeparateTailINotchSetsItsSwitch) {
    Cengine& e = theEngine;
    // The same command cancelled and then confirmed; each pass resets the switch and the flow, so
    // neither result can come from the other.
    for (int confirm : {0, 1}) {
        SCOPED_TRACE(confirm);
        notched_outline(e);
        e.m_part_tail_i_notch = 0;
        e.m_flows[0].rows = 0;
        e.m_flow_recording = 1;
        e.m_param_prompt = 1;
        op.prompts.clear();
        op.prompts.push_back([confirm](vorn::ParamDialog&) { return confirm; });
        // The command counts as handled even when its prompt is cancelled.
        ASSERT_TRUE(doc.OnCommand(33355));
        EXPECT_EQ(e.m_part_tail_i_notch, confirm);
        EXPECT_EQ(e.m_flows[0].rows, confirm ? 2 : 0);
        if (confirm) {
            EXPECT_EQ(e.m_flows[0].code[1], 1091);
        }
    }
    // The notch tools entry is there and does nothing.
    notched_outline(e);
    const std::string start = document_json(e, true);
    EXPECT_TRUE(doc.HasCommand(33294));
    ASSERT_TRUE(doc.OnCommand(33294));
    EXPECT_EQ(document_json(e, true), start);
}

// Replayed with the prompt off, 1026 extends the I notches the V notch becomes and 1025 does
// not, whatever the switch held before: each code presets it.
TEST_F(OptimizeTest, ReplayedVToICodesSetTheExtendSwitch) {
    Cengine& e = theEngine;
    std::string result[2];
    // Each pass first works out the wanted drawing by direct engine calls, then replays the code
    // on a fresh outline and compares the two.
    for (int extend : {0, 1}) {
        SCOPED_TRACE(extend);
        reset_settings();
        notched_outline(e);
        e.m_i_notch_extend = extend;
        e.part_v_notch(5);
        e.v_notch_to_i(0);
        const std::string want = document_json(e, true);
        // Settings and outline are both put back, or the replay would start from notches that are
        // already converted.
        reset_settings();
        notched_outline(e);
        // Starts from the opposite of what the code stands for: 0 before 1026 and 1 before 1025.
        // The right drawing can then only come from the code setting the switch.
        e.m_i_notch_extend = !extend;
        e.m_param_prompt = 0;
        doc.RunOperation(0, extend ? 1026 : 1025);
        EXPECT_EQ(e.m_i_notch_extend, extend);
        result[extend] = document_json(e, true);
        EXPECT_EQ(result[extend], want);
    }
    // Shows that the switch changes the drawing at all; without that, the comparisons above would
    // pass whatever the codes did.
    EXPECT_NE(result[0], result[1]);
}
