// Boxes the real program opens, as an operator meets them through openbox. While a modal window
// is up: File > "machine param", get and set against the loopback machine, then a get the
// machine refuses. The refusal's box must be the topmost mapped window and hold the focus at the
// X server, close with Return, and leave the parameter window taking the keys. Over the main
// window: the box of a head given up and the box of a failed send hold it alike, and tell the
// window manager so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loopback.h"
#include "machine_sim.h"
#include "operator_run.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace {

using desktop::OperatorRun;

// The parameter window's button NAME from the program's report, its middle in the window's own
// pixels as "X Y"; empty until the report is there.
std::string param_button(const OperatorRun& run, const std::string& name) {
    const std::string all = run.program_said(), key = "vorn param button " + name + " ";
    const size_t at = all.rfind(key);
    int x = 0, y = 0, w = 0, h = 0;
    if (at == std::string::npos || std::sscanf(all.c_str() + at + key.size(), "%d %d %d %d", &x, &y, &w, &h) != 4)
        return "";
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

// The steps: the File menu by a click on its title (again while no new window of the program
// shows; $now is the main window's place), "machine param" by the keys (the menu's 19th item),
// the parameter window settled, then its buttons clicked where the gates say. "state" reports,
// in hexadecimal as xprop prints ids, the box, the active window and the top of the stacking
// order.
std::string steps(const std::string& home, const std::string& param_title) {
    const std::string gate = "'" + home + "/gate.'";
    return "w0=$(xdotool search --onlyvisible --pid $VP 2>/dev/null)\neval \"$now\"\n"
           "for k in $(seq 4); do xdotool mousemove $((x + 30)) $((y + 9)) click 1; "
           "for i in $(seq 300); do xdotool search --onlyvisible --pid $VP 2>/dev/null | grep -vxF \"$w0\" | grep -q . "
           "&& break 2; sleep 0.1; done; done\n"
           "xdotool key $(printf 'Down %.0s' $(seq 19)) Return\n"
           "P=; for i in $(seq 1500); do P=$(xdotool search --onlyvisible --name '^" + param_title +
           "$' 2>/dev/null | head -1); [ -n \"$P\" ] && break; sleep 0.1; done\n"
           "echo \"param=$P\"\n"
           "MAIN=$WID; WID=$P\n" + desktop::kSettle + "WID=$MAIN\n"
           "click() { gate \"$1\"; xdotool mousemove --window $P $(cat " + gate + "\"$1\") click 1; }\n"
           "state() { B=$(xdotool search --onlyvisible --name '^vorn$' 2>/dev/null | head -1); "
           "[ -n \"$B\" ] && B=$(printf '0x%x' $B); "
           "A=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# *//; s/,.*//'); "
           "T=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# *//' | tr ',' '\\n' | tail -1 | tr -d ' '); }\n"
           "click get\nclick set\nclick refused\n"
           // The box, once it is on top and active (two minutes at most), then Return.
           "end=$(($(date +%s) + 120))\n"
           "while [ $(date +%s) -lt $end ]; do state; [ -n \"$B\" ] && [ \"$A\" = \"$B\" ] && [ \"$T\" = \"$B\" ] && break; "
           "sleep 0.1; done\n"
           "echo \"box=$B active=$A top=$T\"\n"
           // A box under the window holds the program, which then ends only by force.
           "if [ -z \"$B\" ] || [ \"$A\" != \"$B\" ] || [ \"$T\" != \"$B\" ]; then kill -9 $VP; fi\n"
           "xdotool key Return\n"
           "for i in $(seq 1200); do state; [ -z \"$B\" ] && break; sleep 0.1; done\n"
           "echo \"box after Return=$B\"\n"
           // The parameter window has the keys again: Escape closes it.
           "PX=$(printf '0x%x' $P)\n"
           "for i in $(seq 600); do state; [ \"$A\" = \"$PX\" ] && break; kill -0 $VP 2>/dev/null || break; sleep 0.1; done\n"
           "echo \"active after the box=$A param=$PX\"\n"
           "xdotool key Escape\n"
           "for i in $(seq 1200); do xdotool search --onlyvisible --name '^" + param_title +
           "$' >/dev/null 2>&1 || break; sleep 0.1; done\n"
           "xdotool search --onlyvisible --name '^" + param_title + "$' >/dev/null 2>&1 || echo param=closed\n";
}

// A box the parameter window's get opened was parented to the main window: it opened under the
// full-screen parameter window, which then took no input, and the operator saw a window that did
// not react. Each language's window is tried.
TEST(DesktopBoxes, RefusedGetsBoxOpensOverTheParameterWindow) {
    desktop::need_tools();
    if (!desktop::tool_present("xprop")) FAIL() << "xprop is missing: scripts/setup.sh installs it";
    const struct {
        int language;
        const char* title;
    } langs[] = {{2, "machine param"}, {0, "机器参数"}};
    int n = 0;
    for (const auto& l : langs) {
        SCOPED_TRACE(l.language);
        const uint32_t ip = vorn_test::test_ip(50 + 2 * n);
        vorn_test::MachineSim sim({.base_ip = ip, .heads = 1});
        ASSERT_TRUE(sim.ok()) << sim.error();
        Csettings folder = desktop::machine_folder(ip);
        folder.m_language = l.language;
        const std::string home = desktop::fresh_home(("desk_param_box" + std::to_string(n++)).c_str());
        ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(folder)));
        OperatorRun::Start start;
        start.answer_boxes = false;  // the script answers the box, with the keyboard
        start.display_base = 23000;
        OperatorRun run(home, "", steps(home, l.title), start);
        // The window settles first (150 s at most on a loaded machine), then the menu opens.
        const auto reported = [&] { return !param_button(run, "get").empty(); };
        ASSERT_TRUE(run.wait(reported) || run.wait(reported)) << run.script_said() << run.program_said();

        // Get from machine reads the machine's own set, and set to machine writes back exactly it.
        run.open("get", param_button(run, "get"));
        EXPECT_TRUE(run.wait([&] { return desktop::sim_count(sim, "gpr(17)") >= 1; })) << run.program_said();
        run.open("set", param_button(run, "set"));
        EXPECT_TRUE(run.wait([&] { return desktop::sim_count(sim, "spr(999)") >= 1; })) << run.program_said();
        EXPECT_EQ(sim.params().blocks, vorn_test::controller_param_blocks());

        // The machine refuses the next get: its box comes over the parameter window.
        vorn_test::MachineSim::Height refuse;
        refuse.open_reply = "machine is busy";
        sim.set_height(refuse);
        run.open("refused", param_button(run, "get"));
        EXPECT_EQ(run.finish(), 0);
        const std::string said = run.script_said();
        EXPECT_NE(said.find("steps=done"), std::string::npos) << said;
        std::string box, active, top;
        const size_t at = said.find("box=");
        ASSERT_NE(at, std::string::npos) << said;
        char b[64] = {}, a[64] = {}, t[64] = {};
        ASSERT_EQ(std::sscanf(said.c_str() + at, "box=%63s active=%63s top=%63s", b, a, t), 3) << said;
        EXPECT_EQ(std::string(a), b) << "the box does not have the focus\n" << said;
        EXPECT_EQ(std::string(t), b) << "the box is not the topmost window\n" << said;
        EXPECT_NE(said.find("box after Return=\n"), std::string::npos) << said;
        const size_t back = said.find("active after the box=");
        ASSERT_NE(back, std::string::npos) << said;
        char a2[64] = {}, p[64] = {};
        ASSERT_EQ(std::sscanf(said.c_str() + back, "active after the box=%63s param=%63s", a2, p), 2) << said;
        EXPECT_EQ(std::string(a2), p) << said;
        EXPECT_NE(said.find("param=closed"), std::string::npos) << said;
        EXPECT_EQ(desktop::sim_count(sim, "gpr(0)"), 2) << run.program_said();
    }
}

// The box of a head that stopped answering (the second of two beams, silent from the start,
// given up by the polls) and the box of a send the machine refused at its handshake both hold
// the main window: each carries the modal state and names the main window as the one it
// belongs to, so that the window manager keeps it over that window.
TEST(DesktopBoxes, GiveUpAndSendBoxesCarryTheModalHint) {
    desktop::need_tools();
    if (!desktop::tool_present("xprop")) FAIL() << "xprop is missing: scripts/setup.sh installs it";
    const struct {
        const char* name;
        int beams;
        bool send;  // the box comes from a send (else from the polls)
    } cases[] = {{"head given up", 2, false}, {"send refused", 0, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t ip = vorn_test::test_ip(60 + 2 * n);
        vorn_test::MachineSim sim({.base_ip = ip, .heads = 2});
        ASSERT_TRUE(sim.ok()) << sim.error();
        if (c.send) sim.set_job_fault(0, vorn_test::JobFault::bad_handshake);
        else sim.set_silent(2, true);
        const std::string home = desktop::fresh_home(("desk_modal_hint" + std::to_string(n++)).c_str());
        Csettings folder = desktop::machine_folder(ip);
        folder.m_beams = c.beams;
        ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(folder)));
        const std::string plt = home + "/square.plt";
        ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,4000;PD8000,4000,8000,8000,4000,8000,4000,4000;PU;"));
        OperatorRun::Start start;
        start.answer_boxes = false;  // the script reads the box, then closes it
        start.display_base = 24000;
        const std::string steps =
            std::string(c.send ? "gate send\nxdotool mousemove $(cat '" + home + "/gate.send') click 1\n" : "") +
            "B=; for i in $(seq 1800); do B=$(xdotool search --onlyvisible --name '^vorn$' 2>/dev/null | head -1); "
            "[ -n \"$B\" ] && break; sleep 0.1; done\n"
            "[ -n \"$B\" ] && printf 'box=0x%x main=0x%x\\n' $B $WID && xprop -id $B _NET_WM_STATE WM_TRANSIENT_FOR\n"
            "xdotool key Return\n";
        OperatorRun run(home, "'" + plt + "'", steps, start);
        if (c.send) {
            ASSERT_TRUE(run.wait([&] { return !run.centre_of("send1").empty(); })) << run.program_said();
            run.open("send", run.centre_of("send1"));
        }
        EXPECT_EQ(run.finish(), 0);
        const std::string said = run.script_said(), program = run.program_said();
        EXPECT_NE(program.find(c.send ? "error 015" : "2 network (recv) time out! reading head 2"), std::string::npos)
            << program;
        const size_t at = said.find("box=");
        ASSERT_NE(at, std::string::npos) << "no box\n" << said;
        char box[32] = {}, main[32] = {};
        ASSERT_EQ(std::sscanf(said.c_str() + at, "box=%31s main=%31s", box, main), 2) << said;
        EXPECT_NE(said.find("_NET_WM_STATE(ATOM) = _NET_WM_STATE_MODAL"), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("WM_TRANSIENT_FOR(WINDOW): window id # ") + main), std::string::npos) << said;
    }
}

}  // namespace
