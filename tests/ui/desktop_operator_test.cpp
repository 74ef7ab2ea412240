// The real program on a virtual X server with openbox, driven by xdotool as an operator's hand
// would, each step of the script held at a gate until the test has seen the step's outcome: a
// command at the loopback machine, a line of the program's standard error (its boxes, its
// status lines, where its buttons are). The jog keys after set zero and fast/slow, a jog key
// that cannot jog, "conti one" on a board not yet known and its Cancel, the view's keys that
// open boxes and Ctrl+Q, the Cancel of a read, and a machine switched on after the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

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
                    // One gate, opened with what it holds: past a gate of its own the script could
                    // read the centre before the test had written it.
                    "xdotool key ctrl+Right\ngate conti\n"
                    "xdotool mousemove $(cat '" + gates + "conti') click 1\ngate sent\n"
                    // Cancel shows while the head is watched: clicked until the wait has ended.
                    "C=$(cat '" + gates + "sent')\n"
                    "for i in $(seq 600); do [ -e '" + gates + "cancelled' ] && break; "
                    "xdotool mousemove $C click 1; sleep 0.3; done\n");
    EXPECT_TRUE(run.wait([&] { return run.said("keyboard jog needs 'is feedback' on"); })) << run.program_said();
    EXPECT_EQ(sim_count(sim, "cmd(1010,"), 0);
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("conti one").empty(); })) << run.program_said();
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

// The loopback machine of a "conti one" run, whose pages hold at their end until the test
// finishes them (finish_page), and its folder: one head, paging on, pages of 500 mm, and a
// drawing of one square on each of `pages` pages.
struct ContiMachine {
    ContiMachine(int host, const char* name, int pages)
        : ip(vorn_test::test_ip(host)), sim(options(ip)), home(fresh_home(name)), plt(home + "/pages.plt") {
        sim.set_cutter_script(1, vorn_test::page_runner(2, 0));
        Csettings s = machine_folder(ip);
        s.m_beams = 0;
        s.m_paging_on = 1;
        s.m_work_x = 500;
        EXPECT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
        std::string squares = "IN;SP1;";
        for (int k = 0, x = 4000; k < pages; ++k, x += 20000)
            squares += vorn::c_format("PU%d,4000;PD%d,4000,%d,8000,%d,8000,%d,4000;", x, x + 4000, x + 4000, x, x);
        EXPECT_TRUE(vorn::write_file_atomic(plt, squares + "PU;"));
    }
    static vorn_test::MachineSim::Options options(uint32_t ip) {
        vorn_test::MachineSim::Options o;
        o.base_ip = ip;
        return o;
    }
    const uint32_t ip;
    vorn_test::MachineSim sim;
    const std::string home, plt;
};

// Lines of head 1's pane that show it running: the program shows the change to [3] once a page,
// when it has seen that page start.
int running_shown(const OperatorRun& run) {
    const std::string all = run.program_said();
    int n = 0;
    for (size_t at = all.find("vorn pane 2: "); at != std::string::npos; at = all.find("vorn pane 2: ", at + 1))
        n += all.substr(at, all.find('\n', at) - at).find("] [3] ") != std::string::npos;
    return n;
}

// Page `page` of a "conti one" run has reached the machine whole, started, and the program has
// seen it run and polled on. Until the program has seen the start it repeats "cmd(1002)", which
// on a page the test had already finished would start that page again.
bool page_runs(OperatorRun& run, const vorn_test::MachineSim& sim, size_t page) {
    if (!run.wait([&] { return sim.completed_jobs(1).size() >= page && sim_count(sim, "cmd(1002)") >= int(page); }))
        return false;
    if (!run.wait([&] { return running_shown(run) >= int(page); })) return false;
    const int seen = sim.answered(1);
    return run.wait([&] { return sim.answered(1) >= seen + 4; });
}

// "conti one" over three pages, each finished at the machine on the test's word: every page
// reaches the machine once and whole, in page order, and the run then ends; the same counts come
// run after run, as each step waits for the one before it at the machine, never for a time.
TEST(DesktopOperator, ContiOneRunsEveryPageOnce) {
    need_tools();
    ContiMachine m(14, "desk_conti_pages", 3);
    ASSERT_TRUE(m.sim.ok()) << m.sim.error();
    vorn_test::MachineSim& sim = m.sim;
    const std::string& home = m.home;
    const std::string& plt = m.plt;
    const std::string gates = home + "/gate.";
    OperatorRun run(home, "'" + plt + "'", "gate conti\nxdotool mousemove $(cat '" + gates + "conti') click 1\ngate end\n");
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("conti one").empty(); })) << run.program_said();
    run.open("conti", run.centre_of("conti one"));
    for (size_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(page_runs(run, sim, page)) << run.program_said();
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

// A jog key pressed while "conti one" runs page 1 of two is refused with a box over the window,
// which the operator closes with Return; the run goes on, and page 2 reaches the machine once
// and whole once page 1 is done. The box is judged on a grab of the screen: the operator sees it,
// not only a line of standard error.
TEST(DesktopOperator, ContiOneRefusesAJogKeyBetweenPagesWithABox) {
    need_tools();
    ContiMachine m(15, "desk_conti_refusal", 2);
    ASSERT_TRUE(m.sim.ok()) << m.sim.error();
    vorn_test::MachineSim& sim = m.sim;
    const std::string& home = m.home;
    const std::string& plt = m.plt;
    const std::string gates = home + "/gate.";
    OperatorRun::Start start;
    start.answer_boxes = false;  // the operator's Return closes the box
    OperatorRun run(home, "'" + plt + "'",
                    "gate conti\nxdotool mousemove $(cat '" + gates + "conti') click 1\ngate between\n"
                    // The pointer back on the view, whose keys the click on the button took.
                    "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))\n"
                    "xdotool key ctrl+Right\n"
                    "for i in $(seq 3000); do B=$(xdotool search --onlyvisible --name '^vorn$' 2>/dev/null | head -1); "
                    "[ -n \"$B\" ] && [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$B\" ] && break; sleep 0.1; done\n"
                    "echo \"box=$(xdotool getwindowgeometry --shell $B | tr '\\n' ' ')\"\n"
                    "shot box\nxdotool key Return\n"
                    "for i in $(seq 1200); do xdotool search --onlyvisible --name '^vorn$' >/dev/null 2>&1 || break; "
                    "sleep 0.1; done\necho box=closed\ngate end\n",
                    start);
    EXPECT_TRUE(run.wait([&] { return !run.centre_of("conti one").empty(); })) << run.program_said();
    run.open("conti", run.centre_of("conti one"));
    ASSERT_TRUE(page_runs(run, sim, 1)) << run.program_said();
    run.open("between");
    // The box on the screen: where the script found it, painted with its text over the window.
    ASSERT_TRUE(run.wait([&] { return run.script_said().find("box=WINDOW=") != std::string::npos; })) << run.script_said();
    const std::string said = run.script_said();
    int bx = 0, by = 0, bw = 0, bh = 0;
    const size_t at = said.find("box=WINDOW=");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(said.c_str() + said.find("X=", at), "X=%d Y=%d WIDTH=%d HEIGHT=%d", &bx, &by, &bw, &bh), 4)
        << said;
    auto box_painted = [&](const QImage& img) {
        if (bw < 100 || bh < 40 || !img.rect().contains(QRect(bx, by, bw, bh))) return false;
        int dark = 0, light = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x) {
                const int g = qGray(img.pixel(x, y));
                dark += g < 96;
                light += g > 200;
            }
        // Text on the box's own light ground: a box not yet painted is one flat colour.
        return dark > 100 && light > bw * bh / 2;
    };
    const QImage box = run.take("box", box_painted);
    EXPECT_TRUE(box_painted(box)) << "no box over the window after the jog key; box at " << bx << "," << by << " " << bw
                                  << "x" << bh << "\n" << run.program_said();
    ASSERT_TRUE(run.wait([&] { return run.script_said().find("box=closed") != std::string::npos; })) << run.script_said();
    // Page 1 done: page 2 follows, once and whole, and the run ends with it.
    sim.finish_page(1, 4);
    ASSERT_TRUE(page_runs(run, sim, 2)) << run.program_said();
    sim.finish_page(1, 4);
    const int seen_end = sim.answered(1);
    EXPECT_TRUE(run.wait([&] { return sim.answered(1) >= seen_end + 10; })) << run.program_said();
    run.open("end");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.script_said().find("steps=done"), std::string::npos) << run.script_said();
    EXPECT_EQ(sim.completed_jobs(1), (std::vector<int>{5, 5})) << run.program_said();
    EXPECT_EQ(sim_count(sim, "cmd(1010,"), 0) << run.program_said();
    const std::string out = run.program_said();
    EXPECT_EQ(out.find("continuous cutting has ended"), std::string::npos) << out;
    EXPECT_EQ(out.find("keyboard jog needs"), std::string::npos) << out;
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
