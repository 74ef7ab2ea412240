// The options dialogs' drivers after OK, without a window: values back, the corrections and
// exclusive steps, both settings files, re-paging, re-captioning and the restart.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "commands/vorn_doc.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/operator.h"
#include "quit_watch.h"
#include "settings/options_apply.h"
#include "settings/quick_options.h"

using vorn::FullOptions;
using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

class OptionsApplyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        vorn::set_operator(&op);
        vorn_test::use_test_local_address();
        theEngine.close_all_links();
        theEngine.m_port = 1236;
        const uint32_t ip = vorn_test::test_ip(10);
        for (int k = 0; k < 4; ++k) theEngine.m_machine_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
    }
    void TearDown() override {
        theEngine.close_all_links();
        vorn::set_operator(nullptr);
        EngineTest::TearDown();
    }
    // The full dialog opened on the engine's settings, edited, then OK.
    template <class Edit>
    void full_ok(Edit edit) {
        const vorn::OptionsBefore before = vorn::remember_options(theEngine);
        FullOptions v = vorn::full_options_of(theEngine);
        edit(v.s);
        vorn::apply_full_options(doc, before, v);
    }
    // The quick dialog, through its document command, edited, then OK.
    template <class Edit>
    void quick_ok(Edit edit) {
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
    struct Case {
        double near, err, want;
        bool message;
    };
    const Case cases[] = {{0.5, 0.8, 0.5, true}, {0.05, 0.08, 0.08, false}, {0.5, 0.5, 0.5, false}};
    for (bool quick : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(quick);
            SCOPED_TRACE(c.err);
            sink.shown.clear();
            if (quick)
                quick_ok([&](Cconfig1Dlg& d) { d.near_dist = c.near, d.delete_point_error = c.err; });
            else
                full_ok([&](Csettings& s) { s.m_near_dist = c.near, s.m_chord_tol = c.err; });
            EXPECT_EQ(theEngine.m_chord_tol, c.want);
            ASSERT_EQ(sink.shown.size(), c.message ? 1u : 0u);
            if (c.message) {
                EXPECT_EQ(sink.shown[0].text, "mooth too large");
            }
            // Saved as corrected, in the file and its backup.
            for (int selector : {0, 1}) {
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
    MachineSim::Options o;
    o.base_ip = vorn_test::test_ip(10);
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_port = 5001;
    ASSERT_EQ(e.send_machine_text("cmd(1009)", 0), 0);
    ASSERT_EQ(e.m_sock_connected, 1);
    bool checked = false;
    op.on_quit = [&] {
        checked = true;
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "need reopen");
        EXPECT_EQ(e.m_sock_connected, 0);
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

}  // namespace
