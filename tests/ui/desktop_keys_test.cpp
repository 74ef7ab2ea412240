// The view's keys on the real program, as an operator's keyboard reaches them through openbox:
// a jog key pressed as soon as the window is there, in every layout, and after a box that the
// program opened by itself (timer 1's) was closed with the keyboard. What reached
// the loopback machine and the status lines tell whether the view had the keys.
#include <gtest/gtest.h>

#include <string>

#include "loopback.h"
#include "machine_sim.h"
#include "operator_run.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace {

using desktop::fresh_home;
using desktop::machine_folder;
using desktop::need_tools;
using desktop::OperatorRun;
using desktop::sim_count;

// A held Ctrl+Right: pressed, held until the test has seen the jog (or the refusal), let go.
const char* const kHeldJog =
    "xdotool keydown ctrl+Right\ngate jog\n"
    "xdotool keyup Right; xdotool keyup ctrl\ngate stop\n";

// The first key after the start went where the start had left the focus: in the layouts whose
// panels take keys it never reached the view. Pressed before any click, Ctrl+Right jogs where
// the machine window is shown, and says why it cannot where it is not.
TEST(DesktopKeys, JogKeyRightAfterTheWindowAppearsInEveryLayout) {
    need_tools();
    const struct {
        const char* name;
        int vertical, machine_window;
    } layouts[] = {
        {"with the machine window", 0, 1},
        {"without the machine window", 0, 0},
        {"vertical", 1, 0},
    };
    int n = 0;
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        const uint32_t ip = vorn_test::test_ip(30 + 2 * n);
        vorn_test::MachineSim::Options o;
        o.base_ip = ip;
        o.heads = 2;
        vorn_test::MachineSim sim(o);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const std::string home = fresh_home(("desk_first_key" + std::to_string(n++)).c_str());
        Csettings s = machine_folder(ip);
        s.m_beams = 2;  // the link is up from the start: the keys jog
        s.m_layout_vertical = l.vertical;
        s.m_show_machine_window = l.machine_window;
        ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
        OperatorRun::Start start;
        start.click_view = false;
        start.at_once = true;
        start.display_base = 21000;
        OperatorRun run(home, "", kHeldJog, start);
        if (l.machine_window) {
            EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1010,") >= 1; })) << run.program_said();
            run.open("jog");
            EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1004)") >= 1; })) << run.program_said();
        } else {
            EXPECT_TRUE(run.wait([&] { return run.said("keyboard jog needs the machine window"); }))
                << run.program_said();
            run.open("jog");
        }
        run.open("stop");
        EXPECT_EQ(run.finish(), 0);
        EXPECT_NE(run.script_said().find("steps=done"), std::string::npos) << run.script_said();
        EXPECT_EQ(sim_count(sim, "cmd(1010,"), l.machine_window) << run.program_said();
        EXPECT_EQ(sim_count(sim, "cmd(1004)"), l.machine_window) << run.program_said();
    }
}

// Timer 1 opens a box when a head stops answering; it takes the keys while it is open. Once the
// operator has closed it with Return, the keys are the view's again: a held Ctrl+Right gives
// one jog and one stop.
TEST(DesktopKeys, KeysReturnToTheViewAfterATimersBoxCloses) {
    need_tools();
    const uint32_t ip = vorn_test::test_ip(40);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    o.heads = 2;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = fresh_home("desk_box_keys");
    Csettings s = machine_folder(ip);
    s.m_beams = 2;  // the heads are polled from the start
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    OperatorRun::Start start;
    start.answer_boxes = false;
    start.click_view = false;  // the box comes before the operator has touched the window
    start.display_base = 22000;
    OperatorRun run(home, "",
                    // The box, once it has the keys; Return closes it.
                    "for i in $(seq 3000); do B=$(xdotool search --onlyvisible --name '^vorn$' 2>/dev/null | head -1); "
                    "[ -n \"$B\" ] && [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$B\" ] && break; sleep 0.1; done\n"
                    "echo \"box=$B\"\ngate answer\nxdotool key Return\n"
                    "for i in $(seq 1200); do xdotool search --onlyvisible --name '^vorn$' >/dev/null 2>&1 || break; "
                    "sleep 0.1; done\necho box=closed\n" +
                        std::string(kHeldJog),
                    start);
    EXPECT_TRUE(run.wait([&] { return run.script_said().find("ready") != std::string::npos; })) << run.script_said();
    sim.set_silent(1, true);
    EXPECT_TRUE(run.wait([&] { return run.said("1 network (recv) time out!"); })) << run.program_said();
    EXPECT_TRUE(run.wait([&] { return run.script_said().find("box=") != std::string::npos; })) << run.script_said();
    // The head answers again before the box is closed, so that no other box follows it.
    sim.set_silent(1, false);
    run.open("answer");
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1010,") >= 1; })) << run.script_said() << run.program_said();
    run.open("jog");
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1004)") >= 1; })) << run.program_said();
    run.open("stop");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.script_said().find("box=closed"), std::string::npos) << run.script_said();
    EXPECT_EQ(sim_count(sim, "cmd(1010,"), 1) << run.program_said();
    EXPECT_EQ(sim_count(sim, "cmd(1004)"), 1) << run.program_said();
}

}  // namespace
