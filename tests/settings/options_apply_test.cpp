// The options dialogs' drivers after OK, without a window: values back, the corrections and
// exclusive steps, both settings files, re-paging, re-captioning and the restart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "commands/vorn_doc.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/operator.h"
#include "quit_watch.h"
#include "commands/config_dlg.h"
#include "commands/options_apply.h"
#include "settings/quick_options.h"
#include "settings/settings_file.h"

using vorn::FullOptions;
using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

// Every test runs OK through one of two helpers: full_ok calls the driver functions directly with
// edited values, while quick_ok goes through the document command and a scripted dialog. Both work
// on the global theEngine, so what one case stores is what the next case starts from unless the
// test puts it back.
class OptionsApplyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pointer registered here leads to a member of this fixture, so TearDown has to clear
        // it before the fixture, and op with it, is destroyed.
        vorn::set_operator(&op);
        // With flow 0 empty, a ticked flow run has no row to run; the "flow run needs a main flow
        // row" case relies on this, and FlowRunKeptWithAMainFlowRow adds a row itself.
        theEngine.m_flows[0].rows = 0;
        vorn_test::use_test_local_address();
        // Links are closed before the port and address change, so a test does not begin on a
        // connection made with the earlier ones.
        theEngine.close_all_links();
        theEngine.m_port = 1236;
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(theEngine.m_machine_ip, ip);
    }
    void TearDown() override {
        // Links are closed while op is still registered; only then is the operator cleared and the
        // base fixture taken down.
        theEngine.close_all_links();
        vorn::set_operator(nullptr);
        EngineTest::TearDown();
    }
    // The full dialog opened on the engine's settings, edited, then OK.
    template <class Edit>
    void full_ok(Edit edit) {
        // The snapshot has to come before apply_full_options, which overwrites the engine: the
        // driver then has the old values in before and the new ones in v.
        const vorn::OptionsBefore before = vorn::remember_options(theEngine);
        FullOptions v = vorn::full_options_of(theEngine);
        edit(v.s);
        vorn::apply_full_options(doc, before, v);
    }
    // The quick dialog, through its document command, edited, then OK.
    template <class Edit>
    void quick_ok(Edit edit) {
        // The edit is queued before the command runs, since the command opens the dialog and takes
        // its answer from this callback. Returning 1 stands for OK and 0 for Cancel. The edit may
        // capture a test's locals by reference, because the command has finished by the time
        // quick_ok returns.
        op.quick_configs.push_back([edit](Cconfig1Dlg& d) {
            edit(d);
            return 1;
        });
        doc.RunQuickConfigDialog();
    }
    QuitWatch op;
    CvornDoc doc;
};

// A delete-point error above the near distance is lowered to it with a message, in both
// dialogs; one of 0.1 or less is left as typed.
TEST_F(OptionsApplyTest, DeletePointErrorAboveNearDistance) {
    // near and err are the values typed, want is the error the engine must hold after OK, and
    // message tells whether the user is told of a correction.
    struct Case {
        double near, err, want;
        bool message;
    };
    // 0.8 is above the near distance 0.5 and becomes 0.5. 0.08 is above 0.05 too, but it is not
    // over 0.1, so it stays. An error equal to the near distance is not above it, so 0.5 with 0.5
    // passes without a message.
    const Case cases[] = {{0.5, 0.8, 0.5, true}, {0.05, 0.08, 0.08, false}, {0.5, 0.5, 0.5, false}};
    for (bool quick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(quick);
            SCOPED_TRACE(c.err);
            // The sink keeps messages from case to case; clearing it makes the count below belong
            // to this OK alone.
            sink.shown.clear();
            if (quick)
                quick_ok([&](Cconfig1Dlg& d) { d.near_dist = c.near, d.delete_point_error = c.err; });
            else
                full_ok([&](Csettings& s) { s.m_near_dist = c.near, s.m_chord_tol = c.err; });
            EXPECT_EQ(theEngine.m_chord_tol, c.want);
            // This must be an ASSERT, because the text of the first message is read right after
            // it.
            ASSERT_EQ(sink.shown.size(), c.message ? 1u : 0u);
            if (c.message) {
                EXPECT_EQ(sink.shown[0].text, "mooth too large");
            }
            // Saved as corrected, in the file and its backup.
            for (int selector : {0, 1}) {
                // A value no case expects is put in first, so the check can pass only if
                // load_params really brings the number back from the file.
                theEngine.m_chord_tol = -1;
                ASSERT_EQ(theEngine.load_params(selector), 0);
                EXPECT_EQ(theEngine.m_chord_tol, c.want);
            }
        }
    }
}

// Changing only the monitor folder saves, says "need reopen", lets the controller drop the
// link with "init2" and ends the program with code 0.
TEST_F(OptionsApplyTest, MonitorFolderChangeRestarts) {
    // The simulator gets the same address that SetUp stored as the engine's machine address, so
    // the engine's link reaches it.
    MachineSim::Options o;
    o.base_ip = vorn_test::test_ip(10);
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    // This replaces the port from SetUp and must happen before the first send, which is what opens
    // the link.
    e.m_port = 5001;
    // The command is sent only to get a live link; without one there would be nothing for the
    // restart to drop. It is also the first of the two requests counted at the end.
    ASSERT_EQ(e.send_machine_text("cmd(1009)", 0), 0);
    ASSERT_EQ(e.m_sock_connected, 1);
    bool checked = false;
    // The checks run inside the quit callback because the order matters: by the time the program
    // is told to end, the message has been shown, the link is down and the new folder is already
    // in the file.
    op.on_quit = [&] {
        // Set before the assertions, since a failing ASSERT leaves only this lambda. The flag
        // proves that the callback was reached at all.
        checked = true;
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "need reopen: the monitor folder changed, restart the program");
        EXPECT_EQ(e.m_sock_connected, 0);
        // Reading the file back into the engine at this moment shows that the save came before the
        // quit.
        ASSERT_EQ(e.load_params(0), 0);
        EXPECT_EQ(e.m_monitor_path, ".\\hot\\");
    };
    full_ok([](Csettings& s) { s.m_monitor_path = ".\\hot\\"; });
    EXPECT_TRUE(checked);
    EXPECT_EQ(op.quits, 1);
    EXPECT_EQ(op.quit_code, 0);
    const std::vector<SimRequest> got = sim.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "init2");
}

// The corrections of the full dialog: each row edits the dialog's values and says what OK
// leaves in the engine.
TEST_F(OptionsApplyTest, FullDialogCorrections) {
    // expect takes the engine and not the dialog's values, so the same check can be repeated after
    // each file is loaded.
    struct Case {
        const char* name;
        std::function<void(Csettings&)> edit;
        std::function<void(const Cengine&)> expect;
    };
    // Each row starts from default settings. A minimum notch length equal to the maximum drops to
    // 0.1 below it, 12 to 11.9, while 11.95 is already below 12 and stays. A minimum round angle
    // of 150 over a maximum of 140 moves the maximum to one more than the minimum, 151.
    const Case cases[] = {
        {"min notch length at the max", [](Csettings& s) { s.m_notch_max_len = 12, s.m_notch_min_len = 12; },
         [](const Cengine& e) { EXPECT_DOUBLE_EQ(e.m_notch_min_len, 11.9); }},
        {"min notch length below the max", [](Csettings& s) { s.m_notch_max_len = 12, s.m_notch_min_len = 11.95; },
         [](const Cengine& e) { EXPECT_EQ(e.m_notch_min_len, 11.95); }},
        {"min round angle above the max", [](Csettings& s) { s.m_round_min_angle = 150, s.m_round_max_angle = 140; },
         [](const Cengine& e) { EXPECT_EQ(e.m_round_max_angle, 151.0); }},
        {"merge angle below 5", [](Csettings& s) { s.m_merge_angle = 4.9; },
         [](const Cengine& e) { EXPECT_EQ(e.m_merge_angle, 180.0); }},
        {"merge angle 5 kept", [](Csettings& s) { s.m_merge_angle = 5; },
         [](const Cengine& e) { EXPECT_EQ(e.m_merge_angle, 5.0); }},
        {"merge near over merge linked", [](Csettings& s) { s.m_auto_merge_near = s.m_auto_merge_linked = 1; },
         [](const Cengine& e) {
             // With both flags on, near merging wins; the next row shows that linked merging
             // survives when it is alone.
             EXPECT_EQ(e.m_auto_merge_near, 1);
             EXPECT_EQ(e.m_auto_merge_linked, 0);
         }},
        {"merge linked alone", [](Csettings& s) { s.m_auto_merge_near = 0, s.m_auto_merge_linked = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_merge_linked, 1); }},
        {"break at workrect turns break long off",
         [](Csettings& s) { s.m_auto_break_at_workrect = 1, s.m_auto_break_long = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_break_long, 0); }},
        {"no break at workrect turns break long on",
         [](Csettings& s) { s.m_auto_break_at_workrect = 0, s.m_auto_break_long = 0; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_break_long, 1); }},
        {"anticlockwise over clockwise", [](Csettings& s) { s.m_auto_anticlockwise = s.m_auto_clockwise = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_clockwise, 0); }},
        {"round V over V to I", [](Csettings& s) { s.m_auto_round_v = s.m_auto_v_to_i = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_v_to_i, 0); }},
        {"resize V over V to I", [](Csettings& s) { s.m_auto_resize_v = s.m_auto_v_to_i = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_v_to_i, 0); }},
        {"I to V over V to I", [](Csettings& s) { s.m_auto_i_to_v = s.m_auto_v_to_i = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_v_to_i, 0); }},
        // T to I clears select T first, then T to V clears T to I: select T stays cleared.
        {"T to V over T to I over select T",
         [](Csettings& s) { s.m_auto_t_to_v = s.m_auto_t_to_i = s.m_auto_select_t = 1; },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_auto_t_to_i, 0);
             EXPECT_EQ(e.m_auto_select_t, 0);
             EXPECT_EQ(e.m_auto_t_to_v, 1);
         }},
        {"U to V over U to I", [](Csettings& s) { s.m_auto_u_to_v = s.m_auto_u_to_i = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_auto_u_to_i, 0); }},
        {"Y page with layout 2 and no marks kept",
         [](Csettings& s) { s.m_page_along_y = 1, s.m_beams = 2, s.m_mark_mode = 0, s.m_sort_weight = 6; },
         [](const Cengine& e) {
             // Layout 2 without marks is the combination here that keeps the Y page; the sort
             // weight of 6 is raised to 50 with it.
             EXPECT_EQ(e.m_page_along_y, 1);
             EXPECT_EQ(e.m_sort_weight, 50.0);
         }},
        {"Y page with layout 1 cleared, weight still 50",
         [](Csettings& s) { s.m_page_along_y = 1, s.m_beams = 1, s.m_sort_weight = 6; },
         [](const Cengine& e) {
             // The page is switched off but the weight is still raised, so the weight rule goes by
             // the Y page as typed and not by what is left of it.
             EXPECT_EQ(e.m_page_along_y, 0);
             EXPECT_EQ(e.m_sort_weight, 50.0);
         }},
        {"Y page with marks cleared",
         [](Csettings& s) { s.m_page_along_y = 1, s.m_beams = 2, s.m_mark_mode = 1, s.m_sort_weight = 10; },
         [](const Cengine& e) {
             // Two beams also switch the marks off, as a later row shows. The Y page is lost all
             // the same, so its rule must see the marks as typed, before they are cleared.
             EXPECT_EQ(e.m_page_along_y, 0);
             // A weight of 10 is kept although a Y page was asked for, unlike the 6 in the rows
             // above.
             EXPECT_EQ(e.m_sort_weight, 10.0);
         }},
        {"weight 6 without Y page kept", [](Csettings& s) { s.m_page_along_y = 0, s.m_sort_weight = 6; },
         [](const Cengine& e) { EXPECT_EQ(e.m_sort_weight, 6.0); }},
        {"two beams: instance, last page and marks off",
         [](Csettings& s) { s.m_beams = 2, s.m_instance_mode = 1, s.m_adjust_last_page = 1, s.m_mark_mode = 1; },
         [](const Cengine& e) {
             EXPECT_EQ(e.m_instance_mode, 0);
             EXPECT_EQ(e.m_adjust_last_page, 0);
             EXPECT_EQ(e.m_mark_mode, 0);
         }},
        {"one beam keeps instance mode", [](Csettings& s) { s.m_beams = 1, s.m_instance_mode = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_instance_mode, 1); }},
        {"marks 2 only with special 12", [](Csettings& s) { s.m_mark_mode = 2, s.m_special_mode = 7; },
         [](const Cengine& e) { EXPECT_EQ(e.m_mark_mode, 1); }},
        {"marks 2 with special 12", [](Csettings& s) { s.m_mark_mode = 2, s.m_special_mode = 12; },
         [](const Cengine& e) { EXPECT_EQ(e.m_mark_mode, 2); }},
        {"special 2 prints type 1", [](Csettings& s) { s.m_special_mode = 2, s.m_print_type = 3; },
         [](const Cengine& e) { EXPECT_EQ(e.m_print_type, 1); }},
        {"print type 1 only with special 2", [](Csettings& s) { s.m_special_mode = 0, s.m_print_type = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_print_type, 0); }},
        {"flow run needs a main flow row", [](Csettings& s) { s.m_exe_flow = 1; },
         [](const Cengine& e) { EXPECT_EQ(e.m_exe_flow, 0); }},
        {"monitor folder cut to 998 units", [](Csettings& s) { s.m_monitor_path = std::string(1000, 'a'); },
         [](const Cengine& e) { EXPECT_EQ(e.m_monitor_path, std::string(998, 'a')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_show_machine_window = 1;
        full_ok(c.edit);
        // The engine in memory is checked first, because the loads below overwrite it.
        c.expect(theEngine);
        // Both files hold what OK left.
        for (int selector : {0, 1}) {
            ASSERT_EQ(theEngine.load_params(selector), 0);
            c.expect(theEngine);
        }
        // Only the settings part of the engine is put back to defaults, so that one row's
        // corrections do not reach the next. Flows, links and drawing lie outside this assignment.
        static_cast<Csettings&>(theEngine) = Csettings{};
        // The reset above also wiped the language, which is a setting, so it is chosen again.
        theEngine.m_language = 2;
    }
}

// The counterpart of the table row that loses the flow run: SetUp empties flow 0, and the row
// added here is what lets the setting stand.
TEST_F(OptionsApplyTest, FlowRunKeptWithAMainFlowRow) {
    theEngine.flow_add(1001, 0);
    full_ok([](Csettings& s) { s.m_exe_flow = 1; });
    EXPECT_EQ(theEngine.m_exe_flow, 1);
}

// Arcs switched off make every arc of the drawing straight, and the edit ends with 410.
TEST_F(OptionsApplyTest, ArcsOffSmashArcs) {
    Cengine& e = theEngine;
    // Static, so that the hook's lambda can use it without a capture. It outlives the test, hence
    // the clear before use.
    static std::vector<int> tags;
    tags.clear();
    e.m_end_edit_hook = [](int tag) { tags.push_back(tag); };
    auto arc_drawing = [&e] {
        e.new_document(nullptr);
        // A bulge is the tangent of a quarter of the arc's angle, so 1 means tan 45° and an arc of
        // 180°.
        Cpiece p(make_pline({{0, 0, 0}, {100, 0, 1}}, 1));  // a half circle
        e.add_piece(p);
        e.end_edit(1);
        e.m_has_arcs = 1;
        // Building the drawing ends an edit of its own; dropping what was recorded so far leaves
        // only the tags that OK causes.
        tags.clear();
    };
    auto bulges = [&e] {
        int n = 0;
        // Counts the points that carry an arc, so 0 means that the whole drawing is straight.
        for (auto& p : e.m_pieces)
            for (auto& pl : p->plines)
                for (const Cpt& pt : pl->points) n += pt.bulge != 0;
        return n;
    };
    struct Case {
        int before, after;
        bool smashed;
    };
    // Only the step from 1 to 0 straightens. Going from 1 to 2 leaves arcs on, and from 0 to 0
    // nothing changes, so the arc stays even though the mode is off.
    for (Case c : {Case{1, 0, true}, Case{1, 2, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.before);
        SCOPED_TRACE(c.after);
        e.m_arc_mode = c.before;
        arc_drawing();
        // Without an arc to begin with, a count of 0 after OK would prove nothing.
        ASSERT_EQ(bulges(), 1);
        full_ok([&c](Csettings& s) { s.m_arc_mode = c.after; });
        EXPECT_EQ(bulges() == 0, c.smashed);
        EXPECT_EQ(tags, c.smashed ? std::vector<int>{410} : std::vector<int>{});
    }
    // theEngine outlives this test, so the hook is removed or later edits would go on recording
    // here.
    e.m_end_edit_hook = nullptr;
}

// The send order changed: the page display goes off before it is stored.
TEST_F(OptionsApplyTest, SendOrderChangeEndsThePageDisplay) {
    Cengine& e = theEngine;
    // Order 0 is the one already held, so the page display stays at 1; order 3 is a real change
    // and takes it to 0.
    for (int order : {0, 3}) {
        SCOPED_TRACE(order);
        // Both values are set again in every round, because OK stores the order and may clear the
        // display.
        e.m_inner_number_mode = 0;
        e.m_paging_mode = 1;
        full_ok([order](Csettings& s) { s.m_inner_number_mode = order; });
        EXPECT_EQ(e.m_inner_number_mode, order);
        EXPECT_EQ(e.m_paging_mode, order == 0 ? 1 : 0);
    }
}

// OK takes back every value the table marks as copied, and none of those it marks for the
// driver's own rules or as set at once: each control is given a value of its own, unlike what
// the engine holds, and the engine is read back through the same table.
TEST_F(OptionsApplyTest, TableDrivesTheCopyBack) {
    using Back = CconfigDlg::Back;
    // Filled from the engine first, so that each control is changed relative to what the engine
    // holds.
    CconfigDlg shown;
    shown.copy_in(theEngine);
    int n = 0;
    for (const CconfigDlg::Field& f : CconfigDlg::fields()) {
        // The counter makes the added amounts differ: an integer in the first row gains 101, a
        // double in the second 102.5. Two numeric fields with equal starting values would thus
        // show up if their copies were crossed.
        ++n;
        if (f.i) *f.i(shown) += 100 + n;
        else if (f.d) *f.d(shown) += 100.5 + n;
        else if (f.s) *f.s(shown) += "changed";
    }
    // Read after shown was edited but before the copy back: this is the state that the fields not
    // marked as copied must still have at the end.
    const CconfigDlg before = [] {
        CconfigDlg d;
        d.copy_in(theEngine);
        return d;
    }();
    // Only the copying step is called, not apply_full_options, so the driver's corrections cannot
    // alter a value before it is compared.
    CconfigDlg::copy_back(shown.options(), theEngine);
    CconfigDlg after;
    after.copy_in(theEngine);
    int copied = 0;
    for (const CconfigDlg::Field& f : CconfigDlg::fields()) {
        // Buttons are rows of the table too, but they hold no value to compare.
        if (f.kind == CconfigDlg::Kind::button) continue;
        SCOPED_TRACE(f.name);
        // Copied fields must now equal the edited dialog and the others the engine's earlier
        // state, so a value that is copied against its mark fails as well as one that is
        // forgotten.
        const CconfigDlg& want = f.back == Back::copied ? shown : before;
        copied += f.back == Back::copied;
        EXPECT_EQ(after.text(f), want.text(f));
    }
    // A table with hardly any field marked as copied would pass the loop above; this keeps the
    // test from becoming empty.
    EXPECT_GT(copied, 100);
    // The driver's own rules: the send order and the monitor folder.
    EXPECT_EQ(CconfigDlg::field("send_order")->back, Back::own_rule);
    EXPECT_EQ(CconfigDlg::field("monitor_dir")->back, Back::own_rule);
    EXPECT_EQ(CconfigDlg::field("sp_order")->back, Back::at_once);
}

// The head layout list moves the send order: two heads on one beam to "SP order" from none,
// one head to none; other layouts and other orders stay.
TEST_F(OptionsApplyTest, HeadLayoutMovesTheSendOrder) {
    struct Case {
        int layout, order, want;
    };
    // Layout 1 fills in order 1 only where there was none, so 4 stays 4. Layout 0 takes any order
    // here to 0. Layouts 2 and 3 leave the order alone, whether it is 0 or 6.
    for (Case c : {Case{1, 0, 1}, Case{1, 4, 4}, Case{0, 5, 0}, Case{0, 0, 0}, Case{2, 0, 0}, Case{3, 6, 6}}) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.order);
        // The choice is made on a plain settings record, so the engine is not involved.
        Csettings s;
        s.m_inner_number_mode = c.order;
        vorn::choose_head_layout(s, c.layout);
        EXPECT_EQ(s.m_beams, c.layout);
        EXPECT_EQ(s.m_inner_number_mode, c.want);
    }
}

// With paging on, a new work length or X origin splits the pages again (edit tag 320); the
// quick dialog compares the work length only.
TEST_F(OptionsApplyTest, WorkLengthChangeSplitsThePagesAgain) {
    Cengine& e = theEngine;
    static std::vector<int> tags;
    e.m_end_edit_hook = [](int tag) { tags.push_back(tag); };
    auto three_pages = [&e] {
        e.new_document(nullptr);
        // Three pieces, each 1000 long and starting 2600 apart, fall on separate pages of 2400.
        // The last one ends at 6200, so a work length of 7000 holds them all on one page.
        for (double x0 : {0.0, 2600.0, 5200.0}) {
            Cpiece p(make_pline({{x0, 100}, {x0 + 1000, 100}, {x0 + 1000, 400}, {x0, 400}, {x0, 100}}, 1));
            e.add_piece(p);
            e.end_edit(1);
        }
        e.m_work_x = 2400, e.m_work_y = 1500, e.m_origin_x = 0;
        e.m_page_len_setting = 0, e.m_adjust_last_page = 0;
        e.m_paging_on = 1;
        e.m_split_done = 0;
        // An ASSERT here leaves only the lambda, not the test; the lambda must return void for it
        // to compile.
        ASSERT_EQ(e.split_pages(0), 0);
        ASSERT_EQ(e.m_page_count, 3);
        // The pieces and the first split are done by now, so any tag recorded later comes from OK.
        tags.clear();
    };
    struct Case {
        const char* name;
        bool quick;
        int paging, work_x;
        double origin_x;
        int pages;  // after OK
    };
    // A moved origin leaves the count at 3, so there the second split is seen only by its tag.
    // With paging off, the longer area must not touch the old pages.
    const Case cases[] = {
        {"longer work area", false, 1, 7000, 0, 1},
        {"longer work area, quick", true, 1, 7000, 0, 1},
        {"paging switched off", false, 0, 7000, 0, 3},
        {"same work area", false, 1, 2400, 0, 3},
        {"origin moved", false, 1, 2400, 1.5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        three_pages();
        if (c.quick)
            quick_ok([&c](Cconfig1Dlg& d) { d.work_x = c.work_x, d.paging = c.paging; });
        else
            full_ok([&c](Csettings& s) { s.m_work_x = c.work_x, s.m_origin_x = c.origin_x, s.m_paging_on = c.paging; });
        // 2400 and 0 are the length and origin that three_pages sets, so this is the rule itself:
        // paging on and one of the two changed.
        const bool split = c.paging && (c.work_x != 2400 || c.origin_x != 0);
        EXPECT_EQ(tags, split ? std::vector<int>{320} : std::vector<int>{});
        if (c.work_x != 2400) {
            EXPECT_EQ(e.m_page_count, split ? c.pages : 3);
        }
        if (split) {
            EXPECT_EQ(e.m_split_done, 1);
        }
    }
    e.m_end_edit_hook = nullptr;
}

// A new language, or a move step changed by more than 0.01, renews the captions of the menus
// and panels; the quick dialog looks at the language only.
TEST_F(OptionsApplyTest, CaptionsRenewedOnLanguageOrMoveStep) {
    struct Case {
        const char* name;
        bool quick;
        int language;
        double move_step;
        int recaptions;
    };
    // The step starts at 2.0. 2.02 is 0.02 away and renews the captions; 2.01 is not more than
    // 0.01 away and does not. The quick rows give a step only to fill the field, as their edit
    // sets just the language.
    const Case cases[] = {
        {"language", false, 1, 2.0, 1},     {"language, quick", true, 3, 2.0, 1},
        {"move step", false, 2, 2.02, 1},   {"move step by 0.01", false, 2, 2.01, 0},
        {"nothing", false, 2, 2.0, 0},      {"nothing, quick", true, 2, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_language = 2;
        theEngine.m_move_step = 2.0;
        // The counter adds up over the whole test, so it goes back to 0 before each OK.
        op.recaptions = 0;
        if (c.quick)
            quick_ok([&c](Cconfig1Dlg& d) { d.language = c.language; });
        else
            full_ok([&c](Csettings& s) { s.m_language = c.language, s.m_move_step = c.move_step; });
        EXPECT_EQ(op.recaptions, c.recaptions);
        EXPECT_EQ(theEngine.m_language, c.language);
    }
}

// The changes read only at start-up: each one says so, in the language, and the program ends
// with code 0; the others end nothing. The label machine's menu and socket are made at start,
// so leaving it restarts as entering it does; a head layout restarts where the window built for
// it differs (its beam and head buttons, its head panes).
TEST_F(OptionsApplyTest, RestartConditions) {
    // start runs before the dialog opens, for cases that need something other than the defaults as
    // their old value. Left out, it is an empty function and is skipped.
    struct Case {
        const char* name;
        int language;
        std::function<void(Csettings&)> edit;
        std::vector<std::string> messages;
        std::function<void(Csettings&)> start = {};  // the settings when the dialog opens
    };
    // Language 2 gives the English texts, 0 and 1 the Chinese ones. Where two settings change,
    // both messages are expected in a fixed order: folder before scale, special mode before head
    // layout.
    const Case cases[] = {
        {"special mode 5", 2, [](Csettings& s) { s.m_special_mode = 5; }, {}},
        {"special mode 18", 2, [](Csettings& s) { s.m_special_mode = 18; },
         {"need reopen: the setting custom changed, restart the program"}},
        {"interface scale, English", 2, [](Csettings& s) { s.m_ui_scale_setting = 5; },
         {"need reopen: the interface scale changed, restart the program"}},
        {"send to wex, English", 2, [](Csettings& s) { s.m_ask_on_exit = 1; },
         {"need reopen: the window layout changed, restart the program"}},
        {"special mode 18, Chinese", 1, [](Csettings& s) { s.m_special_mode = 18; }, {"改变了参数 特殊处理需要重启软件"}},
        {"interface scale", 1, [](Csettings& s) { s.m_ui_scale_setting = 5; }, {"改变了字体大小设置需要重启软件,"}},
        {"send to wex", 1, [](Csettings& s) { s.m_ask_on_exit = 1; }, {"改变了界面需要重启软件,"}},
        {"folder and scale", 0, [](Csettings& s) { s.m_monitor_path = "d:\\hot\\", s.m_ui_scale_setting = 3; },
         {"改变了监控目录需要重启软件,", "改变了字体大小设置需要重启软件,"}},
        {"nothing", 2, [](Csettings&) {}, {}},
        {"special mode 18 back to 0", 2, [](Csettings& s) { s.m_special_mode = 0; },
         {"need reopen: the setting custom changed, restart the program"},
         [](Csettings& s) { s.m_special_mode = 18; }},
        {"special mode 18 to 5, Chinese", 0, [](Csettings& s) { s.m_special_mode = 5; }, {"改变了参数 特殊处理需要重启软件"},
         [](Csettings& s) { s.m_special_mode = 18; }},
        {"special mode 5 to 0", 2, [](Csettings& s) { s.m_special_mode = 0; }, {},
         [](Csettings& s) { s.m_special_mode = 5; }},
        {"one head to two beams", 2, [](Csettings& s) { s.m_beams = 2; },
         {"need reopen: the head layout changed, restart the program"}},
        {"two beams to four heads, Chinese", 1, [](Csettings& s) { s.m_beams = 4; }, {"改变了机头布局需要重启软件,"},
         [](Csettings& s) { s.m_beams = 2; }},
        {"four heads to two heads on one beam", 2, [](Csettings& s) { s.m_beams = 1; },
         {"need reopen: the head layout changed, restart the program"}, [](Csettings& s) { s.m_beams = 4; }},
        {"one head to two heads on one beam", 2, [](Csettings& s) { s.m_beams = 1; }, {}},
        {"two beams to two beams of four heads", 2, [](Csettings& s) { s.m_beams = 3; }, {},
         [](Csettings& s) { s.m_beams = 2; }},
        {"head layout and label machine", 2, [](Csettings& s) { s.m_beams = 2, s.m_special_mode = 0; },
         {"need reopen: the setting custom changed, restart the program",
          "need reopen: the head layout changed, restart the program"},
         [](Csettings& s) { s.m_special_mode = 18; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order counts: the reset wipes the language too, so language and start must come
        // after it.
        static_cast<Csettings&>(theEngine) = Csettings{};
        theEngine.m_language = c.language;
        theEngine.m_show_machine_window = 1;
        if (c.start) c.start(theEngine);
        sink.shown.clear();
        op.quits = 0;
        full_ok(c.edit);
        std::vector<std::string> shown;
        for (const auto& m : sink.shown) shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages);
        // Each message goes with a quit of its own, so two reasons give two quits. The count can
        // reach two because the watcher records a quit and lets the driver carry on.
        EXPECT_EQ(op.quits, int(c.messages.size()));
        if (!c.messages.empty()) {
            EXPECT_EQ(op.quit_code, 0);
        }
    }
    // Sending to the external program switches the machine window off, saved.
    EXPECT_EQ(theEngine.m_show_machine_window, 1);
    // Starting from 0 makes the OK below a real change to 1.
    theEngine.m_ask_on_exit = 0;
    full_ok([](Csettings& s) { s.m_ask_on_exit = 1; });
    EXPECT_EQ(theEngine.m_show_machine_window, 0);
    // Loading the file replaces the value in memory, so the next check is about what was saved.
    ASSERT_EQ(theEngine.load_params(0), 0);
    EXPECT_EQ(theEngine.m_show_machine_window, 0);
}

// The quick dialog takes back its 16 values and nothing else; it has no restart and none of
// the full dialog's corrections.
TEST_F(OptionsApplyTest, QuickDialogTakesBackItsValuesOnly) {
    Cengine& e = theEngine;
    e.m_show_machine_window = 1;
    // Set up so that the full dialog's rules would act: linked merging on while the edit turns
    // near merging on, and a minimum notch length equal to the maximum. Here linked merging must
    // stay 1 and the length 12, not 11.9.
    e.m_auto_merge_linked = 1;
    e.m_notch_min_len = e.m_notch_max_len = 12;
    quick_ok([](Cconfig1Dlg& d) {
        d.work_x = 3000, d.work_y = 1600, d.near_dist = 0.3, d.delete_point_error = 0.05;
        d.paging = 1, d.auto_del_repeat = 0, d.auto_del_near = 0, d.auto_del_line_mid = 0, d.auto_merge_near = 1;
        d.auto_del_isolate = 0, d.auto_make_piece = 0, d.auto_near_prior = 1, d.auto_close_to_axis = 0;
        d.language = 2, d.import_pen_map = 10, d.sort_prior = 7;
    });
    ASSERT_EQ(op.quick_configs_shown.size(), 1u);
    // The record shows the dialog as it opened, with sort_prior 1, and not the 7 that the edit
    // typed afterwards.
    EXPECT_EQ(op.quick_configs_shown[0]->sort_prior, 1);
    // -1 checks the engine as OK left it, without loading; 0 and 1 then repeat the same checks on
    // what each file gives back.
    for (int selector : {-1, 0, 1}) {
        SCOPED_TRACE(selector);
        if (selector >= 0) {
            ASSERT_EQ(e.load_params(selector), 0);
        }
        EXPECT_EQ(e.m_work_x, 3000);
        EXPECT_EQ(e.m_work_y, 1600);
        EXPECT_EQ(e.m_near_dist, 0.3);
        EXPECT_EQ(e.m_chord_tol, 0.05);
        EXPECT_EQ(e.m_paging_on, 1);
        // Six switches checked in one sum: as flags of 0 or 1, they add up to 0 only if each one
        // is off.
        EXPECT_EQ(e.m_auto_del_repeat + e.m_auto_del_near + e.m_smooth_del_mid + e.m_auto_del_isolate +
                      e.m_auto_make_piece + e.m_close_to_axis,
                  0);
        EXPECT_EQ(e.m_auto_merge_near, 1);
        EXPECT_EQ(e.m_auto_near_prior, 1);
        EXPECT_EQ(e.m_import_pen_map, 10);
        EXPECT_EQ(e.m_sort_prior, 7);
        // The full dialog's corrections do not run.
        EXPECT_EQ(e.m_auto_merge_linked, 1);
        EXPECT_EQ(e.m_notch_min_len, 12.0);
    }
    EXPECT_EQ(op.quits, 0);
    // Cancel stores nothing.
    op.quick_configs.push_back([](Cconfig1Dlg& d) {
        d.work_x = 5000;
        return 0;
    });
    doc.RunQuickConfigDialog();
    // 3000 is the width from the accepted dialog, so the cancelled 5000 went nowhere.
    EXPECT_EQ(e.m_work_x, 3000);
}

// The quick dialog's checks name the field and its range; NaN is refused too.
TEST_F(OptionsApplyTest, QuickDialogRanges) {
    // For an accepted value, field is kTitle and why is empty.
    struct Case {
        std::function<void(Cconfig1Dlg&)> edit;
        Cconfig1Dlg::Caption field;
        const char* why;  // "" accepted
    };
    // The limits themselves are allowed: 50 passes and 49 does not, and a delete-point error of
    // exactly 1 passes. NaN compares false with both limits, so a check that only asks "below or
    // above" would let it through.
    const Case cases[] = {
        {[](Cconfig1Dlg& d) { d.work_x = 50; }, Cconfig1Dlg::kTitle, ""},
        {[](Cconfig1Dlg& d) { d.work_x = 49; }, Cconfig1Dlg::kWorkX, "X: Please enter an integer between 50 and 100000."},
        {[](Cconfig1Dlg& d) { d.work_x = 100001; }, Cconfig1Dlg::kWorkX,
         "X: Please enter an integer between 50 and 100000."},
        {[](Cconfig1Dlg& d) { d.work_y = 10001; }, Cconfig1Dlg::kWorkY, "Y: Please enter an integer between 50 and 10000."},
        {[](Cconfig1Dlg& d) { d.near_dist = 2.01; }, Cconfig1Dlg::kNearDist,
         "near dist: Please enter a number between 0.01 and 2."},
        {[](Cconfig1Dlg& d) { d.near_dist = std::nan(""); }, Cconfig1Dlg::kNearDist,
         "near dist: Please enter a number between 0.01 and 2."},
        {[](Cconfig1Dlg& d) { d.delete_point_error = 0.0009; }, Cconfig1Dlg::kDelPointErr,
         "del point err: Please enter a number between 0.001 and 1."},
        {[](Cconfig1Dlg& d) { d.delete_point_error = 1; }, Cconfig1Dlg::kTitle, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh dialog for each row, so the edited field is the only one that can be out of
        // range.
        Cconfig1Dlg d;
        // The expected texts are English, so the caption language is fixed here and not left at
        // its default.
        d.caption_language = 2;
        c.edit(d);
        Cconfig1Dlg::Caption field = Cconfig1Dlg::kTitle;
        EXPECT_EQ(d.check(&field), c.why);
        EXPECT_EQ(field, c.field);
    }
}

}  // namespace
