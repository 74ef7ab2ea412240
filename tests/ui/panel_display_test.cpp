// The real program on a virtual X server of an operator's small screen (1366 x 768): the side
// panel and the machine window of the horizontal layout and the right-hand panel of the
// vertical one are shown whole on the screen, no control of them or of the status bar is cut,
// each panel opens on its start page, and the view keeps at least half the screen's height; a
// status message of two lines keeps the status bar at one line. The program reports its panels
// itself (VORN_TEST_PANELS) once the window has settled, and the status line as it changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "desktop_script.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace {

struct PanelLine {
    bool found = false;
    std::string name, page;
    int visible = 0, x = 0, y = 0, w = 0, h = 0, cut = -1;
};

PanelLine find_panel(const std::string& log, const std::string& name) {
    PanelLine p;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string vorn, panel;
        PanelLine q;
        if (!(in >> vorn >> panel >> q.name >> q.visible >> q.x >> q.y >> q.w >> q.h >> q.cut >> q.page)) continue;
        if (vorn != "vorn" || panel != "panel" || q.name != name) continue;
        q.found = true;
        return q;
    }
    return p;
}

// Where the view drew the work area's edges, in the view's pixels, and the view's size.
struct WorkArea {
    bool found = false;
    int left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0;
};

WorkArea find_work_area(const std::string& log) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string vorn, what;
        WorkArea a;
        if (in >> vorn >> what >> a.left >> a.top >> a.right >> a.bottom >> a.w >> a.h && vorn == "vorn" &&
            what == "workarea") {
            a.found = true;
            return a;
        }
    }
    return {};
}

// The last line the program wrote for the panel NAME: the report at start, or the one of a
// page turned to since.
PanelLine last_panel(const std::string& log, const std::string& name) {
    const size_t at = log.rfind("vorn panel " + name + " ");
    return at == std::string::npos ? PanelLine{} : find_panel(log.substr(at), name);
}

// The first tool of the run that is not installed, "" when all are.
std::string missing_tool() {
    for (const char* tool : {"xvfb-run", "openbox", "xprop", "xdotool"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) return tool;
    return "";
}

// Runs the program with these settings on a 1366 x 768 virtual screen, under a window manager
// whose title bar takes its share of the height, until it has reported
// its panels, the status bar and the view (the view comes last), then runs the shell lines
// STEPS ($LOG is the program's output); returns what it wrote. The screen is kept as
// grab_NAME.png in the program folder for a look by eye.
std::string run_on_small_screen(const Csettings& s, const std::string& name, const std::string& steps = "") {
    const std::string home = vorn::program_dir() + "panels";
    std::filesystem::create_directories(home);
    EXPECT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string log = home + "/vorn.log";
    std::filesystem::remove(log);
    const std::string script = home + "/run.sh";
    // The report comes a few seconds after the window shows; a start under the sanitizers on a
    // loaded machine may take a minute.
    EXPECT_TRUE(vorn::write_file_atomic(
        script, std::string(desktop::kStartWindowManager) +
                "VORN_HOME='" + home + "' VORN_TEST_PANELS=1 '" + std::string(VORN_BINARY) + "' >'" + log + "' 2>&1 &\n"
                "VP=$!\n"
                "for i in $(seq 1800); do grep -q '^vorn panel CvornView' '" + log + "' && break; sleep 0.1; done\n"
                "LOG='" + log + "'\n" + steps +
                "command -v import >/dev/null && import -window root '" + home + "/grab_" + name + ".png'\n"
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const int display = 50000 + (::getpid() % 10000);
    const std::string cmd = desktop::xvfb_run(display, "1366x768x24") + " sh '" + script + "' >'" + home +
                            "/xvfb.log' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    vorn::read_file(log, &out);
    return out;
}

// Shown, wholly on the screen, no control cut, on the page expected.
void expect_whole(const std::string& out, const std::string& name, const std::string& page) {
    const PanelLine p = find_panel(out, name);
    ASSERT_TRUE(p.found) << out;
    EXPECT_EQ(p.visible, 1);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_GT(p.w, 0);
    EXPECT_GT(p.h, 0);
    EXPECT_LE(p.x + p.w, 1366) << out;
    EXPECT_LE(p.y + p.h, 768) << out;
    EXPECT_EQ(p.cut, 0) << out;
    EXPECT_EQ(p.page, page);
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

// The view is shown with at least half the screen's height, and the status bar's texts are
// whole.
void expect_view_and_status(const std::string& out) {
    const PanelLine view = find_panel(out, "CvornView");
    ASSERT_TRUE(view.found) << out;
    EXPECT_EQ(view.visible, 1);
    EXPECT_GE(view.h, 768 / 2) << out;
    const PanelLine status = find_panel(out, "QStatusBar");
    ASSERT_TRUE(status.found) << out;
    EXPECT_EQ(status.cut, 0) << out;
    EXPECT_LE(status.y + status.h, 768) << out;
    // The whole work area shows at start, without a double click.
    const WorkArea a = find_work_area(out);
    ASSERT_TRUE(a.found) << out;
    EXPECT_EQ(a.w, view.w);
    EXPECT_EQ(a.h, view.h);
    EXPECT_GE(a.left, 0) << out;
    EXPECT_GE(a.top, 0) << out;
    EXPECT_LE(a.right, a.w) << out;
    EXPECT_LE(a.bottom, a.h) << out;
    EXPECT_LT(a.left, a.right);
    EXPECT_LT(a.top, a.bottom);
}

// Shell lines that turn the side panel to its page 5 as an operator does: a click on the first
// tab, then the wheel over the tab bar, a page at a time, each turn waiting for the program
// to report the page it shows.
const char* const kToPage5 =
    "set -- $(grep '^vorn control tabs ' \"$LOG\" | tail -1 | cut -d' ' -f4-7)\n"
    "xdotool mousemove $(($1 + 20)) $(($2 + $4 / 2)) click 1\n"
    "for p in 2 3 4 5; do\n"
    "  xdotool click 5\n"
    "  for i in $(seq 1200); do grep -q \"^vorn panel Cedit .* Cedit$p\\$\" \"$LOG\" && break; sleep 0.1; done\n"
    "done\n";

// Page 5's flow list, whole: its columns within its width, the codes and values unelided.
void expect_page5_whole(const std::string& out) {
    const PanelLine p = last_panel(out, "Cedit");
    ASSERT_TRUE(p.found) << out;
    EXPECT_EQ(p.page, "Cedit5") << out;
    EXPECT_EQ(p.cut, 0) << out;
}

// The horizontal layout with the machine window, in English and in Chinese: the side panel
// above the view, the machine window below it, both whole.
TEST(PanelDisplay, SidePanelAndMachineWindowWholeOnASmallScreen) {
    ASSERT_EQ(missing_tool(), "") << "missing: scripts/setup.sh installs it";
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        Csettings s;
        s.m_language = language;
        s.m_instance_mode = 1;
        s.m_layout_vertical = 0;
        s.m_show_machine_window = 1;
        s.m_panel_start_tab = 0;
        const std::string out = run_on_small_screen(s, "horizontal_machine_" + std::to_string(language), kToPage5);
        expect_whole(out, "Cedit", "Cedit2");
        expect_page5_whole(out);
        expect_whole(out, "Cmachine", "-");
        expect_view_and_status(out);
        const PanelLine side = find_panel(out, "Cedit"), machine = find_panel(out, "Cmachine"),
                        view = find_panel(out, "CvornView");
        EXPECT_GT(machine.y, side.y + side.h) << out;
        EXPECT_GE(view.y, side.y + side.h) << out;
        EXPECT_LE(view.y + view.h, machine.y) << out;
    }
}

// The horizontal layout without the machine window: the side panel above the view.
TEST(PanelDisplay, SidePanelWithoutMachineWindowOnASmallScreen) {
    ASSERT_EQ(missing_tool(), "") << "missing: scripts/setup.sh installs it";
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        Csettings s;
        s.m_language = language;
        s.m_instance_mode = 1;
        s.m_layout_vertical = 0;
        s.m_show_machine_window = 0;
        s.m_panel_start_tab = 0;
        const std::string out = run_on_small_screen(s, "horizontal_" + std::to_string(language), kToPage5);
        expect_whole(out, "Cedit", "Cedit2");
        expect_page5_whole(out);
        expect_view_and_status(out);
        EXPECT_FALSE(find_panel(out, "Cmachine").found) << out;
    }
}

// A message of two lines on the status line keeps the status bar at one line and the view at
// its height; the line's tooltip holds the whole message. The message is the link's error 001
// ("connect error,\n\nplease try again ..."): a jog button's press and its release each send
// to an address where nothing listens, the press's notice opens its box, and the release's
// same notice goes to the status line while that box is open.
TEST(PanelDisplay, StatusBarKeepsOneLineForAMessageOfTwo) {
    ASSERT_EQ(missing_tool(), "") << "missing: scripts/setup.sh installs it";
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    s.m_layout_vertical = 0;
    s.m_show_machine_window = 1;
    s.m_panel_start_tab = 0;
    // Nothing of this run listens there: the connection (TCP, by the port) is refused at once.
    const int ip[4] = {127, 0, 0, 200};
    std::copy(ip, ip + 4, s.m_machine_ip);
    s.m_port = 5001;
    const std::string out = run_on_small_screen(
        s, "status_two_lines",
        "set -- $(grep '^vorn control jog ' \"$LOG\" | head -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')\n"
        "xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1\n"
        "for i in $(seq 1200); do grep -q '^vorn statustext .*error 001' \"$LOG\" && break; sleep 0.1; done\n"
        "n=$(grep -n '^vorn statustext .*error 001' \"$LOG\" | head -1 | cut -d: -f1)\n"
        "for i in $(seq 1200); do tail -n +\"${n:-1}\" \"$LOG\" | grep -q '^vorn panel CvornView' && break; sleep 0.1; done\n");
    // The report of the status line that shows the message: its text, its tooltip, the status
    // bar and the view.
    size_t tip = out.find("vorn statustext ");
    while (tip != std::string::npos && out.substr(tip, out.find('\n', tip) - tip).find("error 001") == std::string::npos)
        tip = out.find("vorn statustext ", tip + 1);
    ASSERT_NE(tip, std::string::npos) << out;
    std::istringstream report(out.substr(tip));
    std::string text, tooltip;
    std::getline(report, text);
    std::getline(report, tooltip);
    EXPECT_EQ(text.find("\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error 001: connect error, ..."), std::string::npos) << text;
    EXPECT_NE(tooltip.find("vorn statustip "), std::string::npos) << tooltip;
    EXPECT_NE(tooltip.find("error 001: connect error,\\n\\nplease try again after 120 seconds"), std::string::npos)
        << "the tooltip holds the whole message: " << tooltip;
    const PanelLine bar = find_panel(out, "QStatusBar"), view = find_panel(out, "CvornView");
    const PanelLine bar_after = find_panel(out.substr(tip), "QStatusBar"), view_after = find_panel(out.substr(tip), "CvornView");
    ASSERT_TRUE(bar.found && view.found && bar_after.found && view_after.found) << out;
    EXPECT_EQ(bar_after.h, bar.h) << out;
    EXPECT_EQ(bar_after.y, bar.y) << out;
    EXPECT_EQ(bar_after.cut, 0) << out;
    EXPECT_EQ(view_after.h, view.h) << out;
    EXPECT_EQ(view_after.y, view.y) << out;
}

// The vertical layout: the right-hand panel beside the view, on the flow page or, with the
// machine start tab, on the machine page, in Chinese and in English.
TEST(PanelDisplay, RightHandPanelWholeOnASmallScreen) {
    ASSERT_EQ(missing_tool(), "") << "missing: scripts/setup.sh installs it";
    const struct {
        int language, start_tab;
        const char* page;
    } cases[] = {{2, 0, "Coperate2"}, {2, 1, "Coperate1"}, {1, 1, "Coperate1"}, {1, 0, "Coperate2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.page);
        Csettings s;
        s.m_language = c.language;
        s.m_instance_mode = 1;
        s.m_layout_vertical = 1;
        s.m_panel_start_tab = c.start_tab;
        const std::string out = run_on_small_screen(s, std::string("vertical_") + std::to_string(c.language) + "_" + c.page);
        expect_whole(out, "Coperate", c.page);
        expect_view_and_status(out);
        EXPECT_FALSE(find_panel(out, "Cedit").found) << out;
    }
}

}  // namespace
