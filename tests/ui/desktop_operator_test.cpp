// The real program on a virtual X server with openbox, driven by xdotool as an operator's hand
// would, each step of the script held at a gate until the test has seen the step's outcome: a
// command at the loopback machine, a line of the program's standard error (its boxes, its
// status lines, where its buttons are). The jog keys after set zero and fast/slow, a jog key
// that cannot jog, "conti one" on a board not yet known and its Cancel, the view's keys that
// open boxes and Ctrl+Q, the Cancel of a read, and a machine switched on after the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "loopback.h"
#include "machine_sim.h"
#include "operator_run.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "plt_fixture.h"
#include "settings/settings_file.h"

namespace {

using desktop::english_folder;
using desktop::fresh_home;
using desktop::machine_folder;
using desktop::need_tools;
using desktop::OperatorRun;
using desktop::sim_count;

// Setting zero asks the heads and serves the window meanwhile, where the key's release arrived
// before the press was marked: the next Ctrl+arrow held for a while sent only its stop, and
// Ctrl+/ worked every other time. Now Ctrl+., Ctrl+/ and a held Ctrl+Right give one zero, one
// fast/slow, one jog and one stop.
TEST(DesktopOperator, JogKeysWorkAfterSetZeroAndFastSlow) {
    need_tools();
    const uint32_t ip = vorn_test::test_ip(11);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    o.heads = 2;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = fresh_home("desk_keys");
    Csettings s = machine_folder(ip);
    s.m_beams = 2;  // the stored feedback switch is cleared at every start; a second beam keeps the link up
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    OperatorRun run(home, "",
                    "xdotool key ctrl+period\ngate zero\n"
                    "xdotool key ctrl+slash\ngate slow\n"
                    // Held while the server repeats it (its delay is well under the time the jog
                    // takes to reach the machine and a second more).
                    "xdotool keydown ctrl+Right\ngate jog\nsleep 1\n"
                    "xdotool keyup Right; xdotool keyup ctrl\ngate stop\n"
                    // A late jog of the held key would come now.
                    "sleep 1\n");
    EXPECT_TRUE(run.wait([&] { return run.script_said().find("ready") != std::string::npos; })) << run.script_said();
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1057)") >= 2; })) << "set zero reached no head";
    run.open("zero");
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1056)") >= 1; })) << "fast/slow never came";
    run.open("slow");
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1010,") >= 1; })) << "the held Ctrl+Right did not jog";
    run.open("jog");
    EXPECT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1004)") >= 1; }));
    run.open("stop");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.script_said().find("steps=done"), std::string::npos) << run.script_said();
    EXPECT_EQ(sim_count(sim, "cmd(1056)"), 1);
    EXPECT_EQ(sim_count(sim, "cmd(1010,"), 1) << run.program_said();
    EXPECT_EQ(sim_count(sim, "cmd(1004)"), 1) << run.program_said();
}

// A one-head folder without "is feedback": Ctrl+arrow says why it does not jog. "conti one"
// used to refuse with the old board's text (in Chinese) before anything had read the board;
// it now asks the machine, sends page 1 and watches the head with Cancel shown, and Cancel
// ends the watch with a line that says so instead of a box half a minute later.
TEST(DesktopOperator, RefusedJogSaysWhyAndContiOneAsksTheBoardAndCancels) {
    need_tools();
    const uint32_t ip = vorn_test::test_ip(12);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = fresh_home("desk_conti");
    Csettings s = machine_folder(ip);
    s.m_beams = 0;
    s.m_paging_on = 1;
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string plt = home + "/two_squares.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,4000;PD8000,4000,8000,8000,4000,8000,4000,4000;"
                                             "PU40000,4000;PD44000,4000,44000,8000,40000,8000,40000,4000;PU;"));
    const std::string gates = home + "/gate.";
    OperatorRun run(home, "'" + plt + "'",
                    "xdotool key ctrl+Right\ngate refused\n"
                    "xdotool mousemove $(cat '" + gates + "conti') click 1\ngate sent\n"
                    // Cancel shows while the head is watched: clicked until the wait has ended.
                    "C=$(cat '" + gates + "sent')\n"
                    "for i in $(seq 600); do [ -e '" + gates + "cancelled' ] && break; "
                    "xdotool mousemove $C click 1; sleep 0.3; done\n");
    EXPECT_TRUE(run.wait([&] { return run.said("keyboard jog needs 'is feedback' on"); })) << run.program_said();
    EXPECT_EQ(sim_count(sim, "cmd(1010,"), 0);
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("conti one").empty(); })) << run.program_said();
    run.open("refused");
    run.open("conti", run.centre_of("conti one"));
    // Page 1 at the machine, and the wait's Cancel on the screen.
    EXPECT_TRUE(run.wait([&] { return !sim.completed_jobs(1).empty(); })) << run.program_said();
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("work_cancel").empty(); })) << run.program_said();
    run.open("sent", run.centre_of("work_cancel"));
    EXPECT_TRUE(run.wait([&] { return run.said("one page continue cancelled"); })) << run.program_said();
    run.open("cancelled");
    EXPECT_EQ(run.finish(), 0);
    const std::string said = run.program_said();
    // The board was asked for before it was judged, and nothing of the old board's refusal.
    const std::vector<vorn_test::SimRequest> req = sim.requests();
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(sim_count(sim, "greg(121)") >= 1, true);
    EXPECT_EQ(said.find("20190420"), std::string::npos) << said;
    EXPECT_EQ(said.find("machine 1 error!"), std::string::npos) << said;
    EXPECT_EQ(said.find("vorn box:"), std::string::npos) << said;
}

// "conti one" over three pages, each finished at the machine on the test's word: every page
// reaches the machine once and whole, in page order, and the run then ends; the same counts come
// run after run, as each step waits for the one before it at the machine, never for a time.
TEST(DesktopOperator, ContiOneRunsEveryPageOnce) {
    need_tools();
    const uint32_t ip = vorn_test::test_ip(14);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // A page held running at its end until finish_page: the test says when it is done.
    sim.set_cutter_script(1, vorn_test::page_runner(2, 0));
    const std::string home = fresh_home("desk_conti_pages");
    Csettings s = machine_folder(ip);
    s.m_beams = 0;
    s.m_paging_on = 1;
    s.m_work_x = 500;  // a page of 500 mm: one square on each
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string plt = home + "/three_pages.plt";
    std::string squares = "IN;SP1;";
    for (int x : {4000, 24000, 44000})
        squares += vorn::c_format("PU%d,4000;PD%d,4000,%d,8000,%d,8000,%d,4000;", x, x + 4000, x + 4000, x, x);
    ASSERT_TRUE(vorn::write_file_atomic(plt, squares + "PU;"));
    const std::string gates = home + "/gate.";
    OperatorRun run(home, "'" + plt + "'", "xdotool mousemove $(cat '" + gates + "conti') click 1\ngate end\n");
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("conti one").empty(); })) << run.program_said();
    run.open("conti", run.centre_of("conti one"));
    for (size_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(run.wait([&] { return sim.completed_jobs(1).size() >= page; })) << run.program_said();
        ASSERT_TRUE(run.wait([&] { return sim_count(sim, "cmd(1002)") >= int(page); })) << run.program_said();
        // The program has seen the page run before it ends.
        const int seen = sim.answered(1);
        ASSERT_TRUE(run.wait([&] { return sim.answered(1) >= seen + 4; })) << run.program_said();
        sim.finish_page(1, 4);
    }
    // The last page's end is taken: the run is over and no fourth page goes out.
    const int seen = sim.answered(1);
    EXPECT_TRUE(run.wait([&] { return sim.answered(1) >= seen + 10; })) << run.program_said();
    run.open("end");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(sim.completed_jobs(1), (std::vector<int>{5, 5, 5})) << run.program_said();
    const std::string said = run.program_said();
    EXPECT_EQ(said.find("vorn box:"), std::string::npos) << said;
    EXPECT_EQ(said.find("continuous cutting has ended"), std::string::npos) << said;
}

// The view's keys as the operator's keyboard sends them through the window manager: each of
// F2 to F5 explains its mode in a box, each drawing key and Ctrl+S and Ctrl+O open their box,
// titled by the command (Escape closes it), and Ctrl+Q ends the program.
TEST(DesktopOperator, ViewKeysOpenTheirBoxesAndCtrlQEnds) {
    need_tools();
    const struct {
        const char* key;
        const char* box;    // the start of the box's text, or ""
        const char* title;  // a part of the title of the box of numbers it opens, or ""
    } cases[] = {
        {"F2", "add select mode:", ""},     {"F3", "piece select mode:", ""},
        {"F4", "cad select:", ""},          {"F5", "2point move:", ""},
        {"a", "", "round rect"},            {"j", "", "rectangle"},
        {"l", "", "line"},                  {"t", "", "table1"},
        {"y", "", "circle/ellipse"},        {"ctrl+s", "", "Save As"},
        {"ctrl+o", "", "Open"},
    };
    const std::string home = fresh_home("desk_view_keys");
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(english_folder())));
    // A drawing on show, so that Ctrl+S has something to save.
    const std::string plt = home + "/square.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,4000;PD8000,4000,8000,8000,4000,8000,4000,4000;PU;"));
    // Each key waits for what it opens (its box, answered and closed, or a window of another
    // title taking the keys), then for the main window to take the keys again: a key typed
    // while a box is open goes to the box.
    std::string steps =
        "active() { xdotool getwindowname $(xdotool getactivewindow) 2>/dev/null; }\n"
        "main() { for i in $(seq 1200); do case \"$(active)\" in *version*) return;; esac; sleep 0.1; done; }\n"
        "LOG='" + home + "/vorn.log'\n";
    int boxes = 0;
    for (const auto& c : cases) {
        steps += std::string("xdotool key ") + c.key + "\n";
        if (*c.box) {
            steps += "for i in $(seq 1200); do [ $(grep -c '^vorn box closed' \"$LOG\") -ge " + std::to_string(++boxes) +
                     " ] && break; sleep 0.1; done\nmain\n";
        } else {
            steps += std::string("for i in $(seq 1200); do t=$(active); case \"$t\" in *version*|'') sleep 0.1;; *) break;; esac; done\n") +
                     "echo \"key " + c.key + " title=$t\"\nxdotool key Escape\nmain\n";
        }
    }
    steps += "xdotool key ctrl+q\n"
             "for i in $(seq 1200); do kill -0 $VP 2>/dev/null || break; sleep 0.1; done\n"
             "kill -0 $VP 2>/dev/null || echo ended=yes\n";
    OperatorRun run(home, "'" + plt + "'", steps);
    EXPECT_EQ(run.finish(), 0);
    const std::string said = run.program_said(), script = run.script_said();
    EXPECT_NE(script.find("steps=done"), std::string::npos) << script;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        if (*c.box) {
            EXPECT_NE(said.find(std::string("vorn box: ") + c.box), std::string::npos) << said;
            continue;
        }
        const size_t at = script.find(std::string("key ") + c.key + " title=");
        ASSERT_NE(at, std::string::npos) << script;
        const std::string line = script.substr(at, script.find('\n', at) - at);
        EXPECT_EQ(line.find("version"), std::string::npos) << line;
        EXPECT_NE(line.find(c.title), std::string::npos) << line;
    }
    EXPECT_NE(script.find("ended=yes"), std::string::npos) << "Ctrl+Q did not end the program\n" << script;
}

// The window opened while the machine was off: its first polls found no machine and held head 1,
// and they never asked again, so a machine switched on later stayed unseen until the operator
// ticked "is feedback" again. The polls ask again every 3 s, and head 1's pane shows its state.
TEST(DesktopOperator, MachineSwitchedOnAfterTheWindowShowsHeadOnesState) {
    need_tools();
    const uint32_t ip = vorn_test::test_ip(13);
    const std::string home = fresh_home("desk_late_machine");
    Csettings s = machine_folder(ip);
    s.m_beams = 2;  // polled from the start
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    OperatorRun run(home, "", "gate seen\n");
    // The window stands (its polls began before it showed) with no machine at the address.
    EXPECT_TRUE(run.wait([&] { return run.script_said().find("ready") != std::string::npos; })) << run.script_said();
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    o.heads = 2;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimStatus paused = sim.status(1);
    paused.values[7] = 9;  // "pause": a state the pane shows (a head "ready" at the start shows nothing)
    sim.set_status(1, paused);
    auto pane_shows = [&run](const std::string& line_start, const std::string& text) {
        const std::string all = run.program_said();
        for (size_t at = all.find(line_start); at != std::string::npos; at = all.find(line_start, at + 1))
            if (all.substr(at, all.find('\n', at) - at).find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(run.wait([&] { return pane_shows("vorn pane 2: ", "[9] pause"); })) << run.program_said();
    EXPECT_GE(sim_count(sim, "que1(7)"), 1);
    run.open("seen");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.program_said().find("vorn box:"), std::string::npos) << run.program_said();
}

#ifdef VORN_XDND_DROP
// Cancel in the middle of reading a large drawing dropped on the view: the drawing stays, the
// status line says so, and no box calls the file bad.
TEST(DesktopOperator, CancelledReadSaysSoWithoutABox) {
    need_tools();
    const std::string home = fresh_home("desk_read");
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(english_folder())));
    const std::string small = home + "/small.plt", big = home + "/big.plt";
    ASSERT_TRUE(vorn::write_file_atomic(small, "IN;SP1;PU4000,4000;PD8000,4000,8000,8000,4000,8000,4000,4000;PU;"));
    // Seconds of reading under the sanitizers: the Cancel shows after a moment and is clicked.
    ASSERT_TRUE(vorn::write_file_atomic(big, large_plt(1500000)));
    const std::string gates = home + "/gate.";
    OperatorRun run(home, "'" + small + "'",
                    "'" VORN_XDND_DROP "' $WID $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 'file://" + big + "' &\n"
                    "gate reading\nC=$(cat '" + gates + "reading')\n"
                    "for i in $(seq 600); do [ -e '" + gates + "cancelled' ] && break; "
                    "xdotool mousemove $C click 1; sleep 0.2; done\n"
                    "echo \"title=$(xdotool getwindowname $WID)\"\n");
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("work_cancel").empty(); })) << run.program_said();
    run.open("reading", run.centre_of("work_cancel"));
    EXPECT_TRUE(run.wait([&] { return run.said("read cancelled: the drawing is as it was"); })) << run.program_said();
    run.open("cancelled");
    EXPECT_EQ(run.finish(), 0);
    const std::string said = run.program_said();
    EXPECT_EQ(said.find("vorn box:"), std::string::npos) << said;
    EXPECT_NE(run.script_said().find("title=small.plt"), std::string::npos) << run.script_said();
    std::filesystem::remove(big);
}

// The processing after the read waits inside a step until a stop comes: its Cancel shows, the
// click ends it with the drawing as it was opened, and the window takes the keys at once again
// (a jog key says why it cannot jog in a folder without the machine window).
TEST(DesktopOperator, CancelOfTheProcessingAfterTheReadGivesTheWindowBack) {
    need_tools();
    const std::string home = fresh_home("desk_after_open");
    Csettings s = english_folder();
    s.m_auto_optimize = 1;
    s.m_show_machine_window = 0;
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string plt = home + "/square.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,4000;PD8000,4000,8000,8000,4000,8000,4000,4000;PU;"));
    const std::string gates = home + "/gate.";
    OperatorRun::Start start;
    start.env = "VORN_TEST_HOLD_AFTER_OPEN=2 ";
    OperatorRun run(home, "",
                    "'" VORN_XDND_DROP "' $WID $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 'file://" + plt + "' &\n"
                    "gate held\nxdotool mousemove $(cat '" + gates + "held') click 1\n"
                    "gate stopped\nxdotool key ctrl+Right\ngate keys\n",
                    start);
    EXPECT_TRUE(run.wait([&] { return run.said("vorn: after-open processing held before step"); })) << run.program_said();
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("work_cancel").empty(); })) << run.program_said();
    run.open("held", run.centre_of("work_cancel"));
    EXPECT_TRUE(run.wait([&] { return run.said("after-open processing stopped: the drawing is as it was opened"); }))
        << run.program_said();
    run.open("stopped");
    EXPECT_TRUE(run.wait([&] { return run.said("keyboard jog needs the machine window"); })) << run.program_said();
    run.open("keys");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.program_said().find("vorn box:"), std::string::npos) << run.program_said();
}
#endif

}  // namespace
