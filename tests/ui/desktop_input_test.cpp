// The real program on a virtual X server with openbox, driven by xdotool as an operator's hand
// would: a band drag over a grid of lines, a wheel notch, an arrow key and Ctrl+Z, each
// checked by what the screen shows afterwards; Ctrl+Right held with the server's own key
// repeat, counted at the loopback machine.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "loopback.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace {

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Horizontal lines 20 mm apart over 1600 x 1200 mm: any band in the drawing catches some.
std::string grid_plt() {
    std::string s = "IN;SP1;";
    for (int y = 0; y <= 1200 * 40; y += 20 * 40) s += vorn::c_format("PU0,%d;PD64000,%d;", y, y);
    return s + "PU;";
}

// Share of differing pixels of two grabs within r.
double changed(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0, total = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            ++total;
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        }
    return total ? double(n) / total : 0;
}

// Centres of the lines crossing column x between y0 and y1: selected lines are drawn thicker,
// so a line is known by its centre, not by its pixels.
std::vector<double> line_centres(const QImage& img, int x, int y0, int y1) {
    std::vector<double> c;
    int start = -1;
    for (int y = y0; y <= y1 + 1; ++y) {
        const bool on = y <= y1 && qRed(img.pixel(x, y)) > 128;
        if (on && start < 0) start = y;
        if (!on && start >= 0) {
            c.push_back((start + y - 1) / 2.0);
            start = -1;
        }
    }
    return c;
}

bool same_lines(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1.0) return false;
    return true;
}

TEST(DesktopInput, BandWheelArrowAndUndoShowOnTheScreen) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "import"})
        if (!have(tool)) FAIL() << tool << " is missing: scripts/setup.sh installs it";
    const std::string home = vorn::program_dir() + "desk_input";
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    s.m_move_step = 10;  // half the grid's spacing: a moved line lies between two others
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string plt = home + "/grid.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, grid_plt()));
    const std::string script = home + "/drive.sh";
    const std::string g = home + "/g";
    ASSERT_TRUE(vorn::write_file_atomic(
        script,
        "unset QT_QPA_PLATFORM\nopenbox >/dev/null 2>&1 &\n"
        "for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done\n"
        "VORN_HOME='" + home + "' '" VORN_BINARY "' '" + plt + "' >'" + home + "/vorn.log' 2>&1 &\n"
        "VP=$!\n"
        "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n"
        "sleep 4\n"
        "eval $(xdotool getwindowgeometry --shell $WID)\n"
        "CX=$((X + WIDTH / 2)); CY=$((Y + HEIGHT / 2))\n"
        "echo \"centre=$CX,$CY\"\n"
        "xdotool mousemove $CX $CY; sleep 1\n"
        "import -window root '" + g + "0.png'\n"
        "xdotool mousemove $((CX - 150)) $((CY - 80)) mousedown 1 mousemove $((CX - 100)) $((CY - 40)); sleep 0.3\n"
        "xdotool mousemove $((CX + 150)) $((CY + 80)); sleep 1\n"
        "import -window root '" + g + "band.png'\n"
        "xdotool mouseup 1; sleep 1\n"
        "import -window root '" + g + "1.png'\n"
        "xdotool click 4; sleep 1.5\n"
        "import -window root '" + g + "2.png'\n"
        "xdotool key Up; sleep 1.5\n"
        "import -window root '" + g + "3.png'\n"
        "xdotool key ctrl+z; sleep 1.5\n"
        "import -window root '" + g + "4.png'\n"
        "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const std::string display = std::to_string(40000 + (::getpid() % 10000));
    const std::string log = home + "/drive.log";
    ASSERT_EQ(std::system(("xvfb-run -n " + display + " -s '-screen 0 1920x1080x24' sh '" + script + "' >'" + log +
                           "' 2>&1")
                              .c_str()),
              0);
    std::string out;
    vorn::read_file(log, &out);
    const size_t at = out.find("centre=");
    ASSERT_NE(at, std::string::npos) << out;
    int cx = 0, cy = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "centre=%d,%d", &cx, &cy), 2) << out;
    QImage shots[6];
    const char* names[6] = {"0", "band", "1", "2", "3", "4"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(shots[i].load(QString::fromStdString(g + names[i] + ".png"))) << names[i] << "\n" << out;
        shots[i] = shots[i].convertToFormat(QImage::Format_RGB32);
    }
    const QImage &plain = shots[0], &band = shots[1], &selected = shots[2], &zoomed = shots[3], &moved = shots[4],
                 &undone = shots[5];
    // The drawing around the cursor, clear of the legends and the status line.
    const QRect drawing(cx - 250, cy - 150, 500, 300);
    // The band's edge runs along its rectangle: the row under its top edge changes.
    EXPECT_GT(changed(plain, band, QRect(cx - 140, cy - 80, 280, 1)), 0.5) << "the band shows while dragging";
    EXPECT_GT(changed(plain, selected, drawing), 0.001) << "the lines in the band show selected";
    EXPECT_GT(changed(selected, zoomed, drawing), 0.001) << "a wheel notch zooms";
    const int column = cx - 200, top = cy - 60, bottom = cy + 60;  // inside the band's rows
    const auto before = line_centres(zoomed, column, top, bottom);
    ASSERT_GT(before.size(), 2u) << "no lines in the band's rows";
    EXPECT_FALSE(same_lines(line_centres(moved, column, top, bottom), before)) << "the arrow moves the selection";
    // One undo step back: the lines where they were before the arrow (drawn thin once unselected).
    EXPECT_TRUE(same_lines(line_centres(undone, column, top, bottom), before)) << "Ctrl+Z puts them back";
}

// X11 repeats a held key as release and press pairs and Qt marks only some releases as
// repeats: the head used to start and stop up to 25 times a second. Held for 2 s, Ctrl+Right
// sends one jog and one stop. xev shows first that the server repeats a held key at all.
TEST(DesktopInput, HeldJogKeySendsOneJogAndOneStop) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xev"})
        if (!have(tool)) FAIL() << tool << " is missing: scripts/setup.sh installs it";
    const uint32_t ip = vorn_test::test_ip(10);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    o.heads = 2;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = vorn::program_dir() + "desk_jog";
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    // The stored feedback switch is cleared at every start; a second beam keeps the link up,
    // so the view's Ctrl+arrows jog.
    s.m_beams = 2;
    s.m_layout_vertical = 0;  // the layout with the machine window, whose speed the keys jog at
    s.m_show_machine_window = 1;
    for (int k = 0; k < 4; ++k) s.m_machine_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
    s.m_port = 5001;  // TCP from an ephemeral port of ours
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string script = home + "/drive.sh";
    ASSERT_TRUE(vorn::write_file_atomic(
        script,
        "unset QT_QPA_PLATFORM\nopenbox >/dev/null 2>&1 &\n"
        "for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done\n"
        // The server's own repeat, seen by a plain X client.
        "xev -event keyboard -name xevjog >'" + home + "/xev.log' 2>&1 &\nXP=$!\n"
        "XW=$(timeout 60 xdotool search --sync --name xevjog | head -1)\n"
        // On a loaded machine the window manager may not manage the new window yet: activate
        // until it takes.
        "for i in $(seq 100); do xdotool windowactivate --sync $XW 2>/dev/null && break; sleep 0.2; done\n"
        "xdotool keydown a; sleep 1.5; xdotool keyup a; sleep 0.3\n"
        "kill $XP; wait $XP 2>/dev/null\n"
        "echo \"xev_presses=$(grep -c KeyPress '" + home + "/xev.log')\"\n"
        "VORN_HOME='" + home + "' '" VORN_BINARY "' >'" + home + "/vorn.log' 2>&1 &\n"
        "VP=$!\n"
        "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n"
        "sleep 4\n"
        "eval $(xdotool getwindowgeometry --shell $WID)\n"
        // The middle of the window is the view's, between the side panel and the machine window.
        "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1; sleep 1\n"
        "xdotool keydown ctrl+Right; sleep 2; xdotool keyup Right; sleep 0.2; xdotool keyup ctrl; sleep 1.5\n"
        "echo held=done\n"
        "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const std::string display = std::to_string(50000 + (::getpid() % 10000));
    const std::string log = home + "/drive.log";
    ASSERT_EQ(std::system(("xvfb-run -n " + display + " -s '-screen 0 1366x768x24' sh '" + script + "' >'" + log +
                           "' 2>&1")
                              .c_str()),
              0);
    std::string out;
    vorn::read_file(log, &out);
    ASSERT_NE(out.find("held=done"), std::string::npos) << out;
    const size_t at = out.find("xev_presses=");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::atoi(out.c_str() + at + 12), 5) << "the server did not repeat the held key\n" << out;
    int jogs = 0, stops = 0;
    for (const vorn_test::SimRequest& r : sim.requests()) {
        jogs += r.text.rfind("cmd(1010,", 0) == 0;
        stops += r.text == "cmd(1004)";
    }
    std::string vlog;
    vorn::read_file(home + "/vorn.log", &vlog);
    EXPECT_EQ(jogs, 1) << sim.requests().size() << " texts reached the machine\n" << vlog;
    EXPECT_EQ(stops, 1) << vlog;
}

}  // namespace
