// The real program on a virtual X server of an operator's small screen (1366 x 768), in the
// horizontal layout with the machine window: the side panel and the machine window are shown
// whole on the screen, no control of them is cut, and the side panel opens on its "2 Optimize"
// page. The program reports its panels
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

TEST(PanelDisplay, SidePanelWholeOnASmallScreen) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is missing: scripts/setup.sh installs it";
    const std::string home = vorn::program_dir() + "panels";
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    s.m_layout_vertical = 0;
    s.m_show_machine_window = 1;
    s.m_panel_start_tab = 0;
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string log = home + "/vorn.log";
    const std::string script = home + "/run.sh";
    // The report comes a few seconds after the window shows; a start under the sanitizers on a
    // loaded machine may take a minute.
    ASSERT_TRUE(vorn::write_file_atomic(
        script, "unset QT_QPA_PLATFORM\n"
                "VORN_HOME='" + home + "' VORN_TEST_PANELS=1 '" VORN_BINARY "' >'" + log + "' 2>&1 &\n"
                "VP=$!\n"
                "for i in $(seq 1800); do grep -q '^vorn panel Cmachine' '" + log + "' && break; sleep 0.1; done\n"
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const std::string display = std::to_string(50000 + (::getpid() % 10000));
    const std::string cmd = "xvfb-run -n " + display + " -s '-screen 0 1366x768x24' sh '" + script + "' >'" + home +
                            "/xvfb.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    vorn::read_file(log, &out);
    const PanelLine p = find_panel(out, "Cedit");
    ASSERT_TRUE(p.found) << out;
    EXPECT_EQ(p.visible, 1);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_GT(p.w, 0);
    EXPECT_GT(p.h, 0);
    EXPECT_LE(p.x + p.w, 1366) << out;
    EXPECT_LE(p.y + p.h, 768) << out;
    EXPECT_EQ(p.cut, 0) << out;
    EXPECT_EQ(p.page, "Cedit2");
    // The machine window, reported last, below the view.
    const PanelLine m = find_panel(out, "Cmachine");
    ASSERT_TRUE(m.found) << out;
    EXPECT_EQ(m.visible, 1);
    EXPECT_GE(m.x, 0);
    EXPECT_GT(m.y, p.y + p.h) << out;
    EXPECT_GT(m.w, 0);
    EXPECT_GT(m.h, 0);
    EXPECT_LE(m.x + m.w, 1366) << out;
    EXPECT_LE(m.y + m.h, 768) << out;
    EXPECT_EQ(m.cut, 0) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

}  // namespace
