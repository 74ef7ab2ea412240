// The real program on a virtual X server of an operator's small screen (1366 x 768), in the
// horizontal layout with the machine window and in the vertical one: each panel is shown whole
// on the screen, no control of it is cut, and it opens on its start page. The program reports its panels
// itself (VORN_TEST_PANELS) once the window has settled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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

// Starts the program on the small screen with these settings and returns what it reported.
std::string run_on_small_screen(const Csettings& s, const std::string& name, const char* first_report) {
    EXPECT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is missing: scripts/setup.sh installs it";
    const std::string home = vorn::program_dir() + name;
    std::filesystem::create_directories(home);
    EXPECT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string log = home + "/vorn.log";
    const std::string script = home + "/run.sh";
    // The report comes a few seconds after the window shows; a start under the sanitizers on a
    // loaded machine may take a minute.
    EXPECT_TRUE(vorn::write_file_atomic(
        script, "unset QT_QPA_PLATFORM\n"
                "VORN_HOME='" + home + "' VORN_TEST_PANELS=1 '" VORN_BINARY "' >'" + log + "' 2>&1 &\n"
                "VP=$!\n"
                "for i in $(seq 1800); do grep -q '^vorn panel " + first_report + "' '" + log + "' && break; sleep 0.1; done\n"
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const std::string display = std::to_string(50000 + (::getpid() % 10000));
    const std::string cmd = "xvfb-run -n " + display + " -s '-screen 0 1366x768x24' sh '" + script + "' >'" + home +
                            "/xvfb.log' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    vorn::read_file(log, &out);
    return out;
}

void expect_whole_on_screen(const std::string& out, const std::string& name, const std::string& page) {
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

Csettings small_screen_settings() {
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    s.m_show_machine_window = 1;
    s.m_panel_start_tab = 0;
    return s;
}

TEST(PanelDisplay, SidePanelWholeOnASmallScreen) {
    Csettings s = small_screen_settings();
    s.m_layout_vertical = 0;
    const std::string out = run_on_small_screen(s, "panels", "Cedit");
    expect_whole_on_screen(out, "Cedit", "Cedit2");
    EXPECT_TRUE(find_panel(out, "Cmachine").found) << out;
}

// The vertical layout's panel beside the view opens on the flow page, or on the machine page
// when the start tab says so.
TEST(PanelDisplay, RightHandPanelWholeOnASmallScreen) {
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        Csettings s = small_screen_settings();
        s.m_layout_vertical = 1;
        s.m_panel_start_tab = tab;
        const std::string out = run_on_small_screen(s, "operate" + std::to_string(tab), "Coperate");
        expect_whole_on_screen(out, "Coperate", tab == 1 ? "Coperate1" : "Coperate2");
    }
}

}  // namespace
