// The real program on a virtual X server with openbox, driven by xdotool as an operator's hand
// would: a band drag over a grid of lines, a wheel notch, an arrow key and Ctrl+Z, each
// checked by what the screen shows afterwards; the rulers over a drawing zoomed in near the
// origin; Ctrl+Right held with the server's own key repeat, counted at the loopback machine.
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

#include "desktop_script.h"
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
    const std::string log = home + "/drive.log";
    // Each step's grab is taken again until the screen shows the step done, however late a
    // loaded machine paints it.
    ASSERT_TRUE(vorn::write_file_atomic(
        script,
        std::string(desktop::kStartWindowManager) + desktop::shot_function(g) +
        "VORN_HOME='" + home + "' '" + std::string(VORN_BINARY) + "' '" + plt + "' >'" + home + "/vorn.log' 2>&1 &\n"
        "VP=$!\n"
        "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n" +
        desktop::kSettle +
        "eval $(xdotool getwindowgeometry --shell $WID)\n"
        "CX=$((X + WIDTH / 2)); CY=$((Y + HEIGHT / 2))\n"
        "echo \"centre=$CX,$CY\"\n"
        "xdotool mousemove $CX $CY\n"
        "shot 0\n"
        "xdotool mousemove $((CX - 150)) $((CY - 80)) mousedown 1 mousemove $((CX - 100)) $((CY - 40)); sleep 0.3\n"
        "xdotool mousemove $((CX + 150)) $((CY + 80))\n"
        "shot band\n"
        "xdotool mouseup 1\n"
        "shot 1\n"
        "xdotool click 4\n"
        "shot 2\n"
        "xdotool key Up\n"
        "shot 3\n"
        "xdotool key ctrl+z\n"
        "shot 4\n"
        "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const int display = 40000 + (::getpid() % 10000);
    desktop::ScriptRun run(desktop::xvfb_run(display, "1920x1080x24") + " sh '" + script + "' >'" + log +
                           "' 2>&1");
    // The centre is printed before the first shot.
    int cx = -1, cy = -1;
    auto centre = [&] {
        std::string out;
        vorn::read_file(log, &out);
        const size_t at = out.find("centre=");
        return at != std::string::npos && std::sscanf(out.c_str() + at, "centre=%d,%d", &cx, &cy) == 2;
    };
    // The drawing around the cursor, clear of the legends and the status line; the band's top
    // edge; a column through the lines inside the band's rows.
    auto drawing = [&] { return QRect(cx - 250, cy - 150, 500, 300); };
    auto band_top = [&] { return QRect(cx - 140, cy - 80, 280, 1); };
    auto lines_at = [&](const QImage& img) { return line_centres(img, cx - 200, cy - 60, cy + 60); };
    QImage plain, band, selected, zoomed, moved, undone;
    std::vector<double> before;
    plain = run.take(g, "0", [&](const QImage& img) { return centre() && lines_at(img).size() > 2; });
    band = run.take(g, "band", [&](const QImage& img) { return changed(plain, img, band_top()) > 0.5; });
    selected = run.take(g, "1", [&](const QImage& img) {
        return changed(band, img, band_top()) > 0.5 && changed(plain, img, drawing()) > 0.001;
    });
    zoomed = run.take(g, "2", [&](const QImage& img) { return changed(selected, img, drawing()) > 0.001; });
    before = lines_at(zoomed);
    moved = run.take(g, "3", [&](const QImage& img) { return !same_lines(lines_at(img), before); });
    undone = run.take(g, "4", [&](const QImage& img) { return same_lines(lines_at(img), before); });
    EXPECT_EQ(run.finish(), 0);
    std::string out;
    vorn::read_file(log, &out);
    ASSERT_TRUE(cx >= 0 || centre()) << out;
    for (const QImage* shot : {&plain, &band, &selected, &zoomed, &moved, &undone})
        ASSERT_FALSE(shot->isNull()) << out;
    // The band's edge runs along its rectangle: the row under its top edge changes.
    EXPECT_GT(changed(plain, band, band_top()), 0.5) << "the band shows while dragging";
    EXPECT_GT(changed(plain, selected, drawing()), 0.001) << "the lines in the band show selected";
    EXPECT_GT(changed(selected, zoomed, drawing()), 0.001) << "a wheel notch zooms";
    ASSERT_GT(before.size(), 2u) << "no lines in the band's rows";
    EXPECT_FALSE(same_lines(lines_at(moved), before)) << "the arrow moves the selection";
    // One undo step back: the lines where they were before the arrow (drawn thin once unselected).
    EXPECT_TRUE(same_lines(lines_at(undone), before)) << "Ctrl+Z puts them back";
}

// Zoomed in near the origin by the wheel, the drawing reaches under both rulers: their bands
// show no line of it (red, pen 1), though it covers the view right beside them. The drawing was
// once painted over the rulers.
TEST(DesktopInput, RulersStayOverTheDrawingZoomedNearTheOrigin) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "import"})
        if (!have(tool)) FAIL() << tool << " is missing: scripts/setup.sh installs it";
    const std::string home = vorn::program_dir() + "desk_ruler";
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    // Vertical lines 0.5 mm apart over 1000 x 800 mm from the origin: zoomed in, solid red.
    std::string plt = "IN;SP1;";
    for (int x = 0; x <= 1000 * 40; x += 20) plt += vorn::c_format("PU%d,0;PD%d,32000;", x, x);
    const std::string drawing = home + "/hatch.plt";
    ASSERT_TRUE(vorn::write_file_atomic(drawing, plt + "PU;"));
    const std::string script = home + "/drive.sh", g = home + "/g", log = home + "/drive.log",
                      vlog = home + "/vorn.log";
    // The wheel turns 200 px right of and above the origin: each notch in moves the origin
    // further down and left, until it leaves the view under the rulers.
    ASSERT_TRUE(vorn::write_file_atomic(
        script,
        std::string(desktop::kStartWindowManager) + desktop::shot_function(g) +
        "VORN_HOME='" + home + "' VORN_TEST_PANELS=1 '" + std::string(VORN_BINARY) + "' '" + drawing + "' >'" + vlog +
        "' 2>&1 &\n"
        "VP=$!\n"
        "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n" +
        desktop::kSettle +
        "for i in $(seq 1800); do grep -q '^vorn workarea' '" + vlog + "' && break; sleep 0.1; done\n"
        "set -- $(grep '^vorn panel CvornView' '" + vlog + "' | tail -1 | awk '{print $5, $6, $7, $8}')\n"
        "VX=$1; VY=$2; VW=$3; VH=$4\n"
        "set -- $(grep '^vorn workarea' '" + vlog + "' | tail -1 | awk '{print $3, $6}')\n"
        "echo \"view=$VX,$VY,$VW,$VH\"\n"
        "xdotool mousemove $((VX + $1 + 200)) $((VY + $2 - 200))\n"
        "for k in 1 2 3 4 5 6; do xdotool click 4; sleep 0.3; done\n"
        "shot zoomed\n"
        "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const int display = 40000 + (::getpid() % 10000) + 5000;
    desktop::ScriptRun run(desktop::xvfb_run(display, "1920x1080x24") + " sh '" + script + "' >'" + log + "' 2>&1");
    int vx = -1, vy = -1, vw = -1, vh = -1;
    auto view = [&] {
        std::string out;
        vorn::read_file(log, &out);
        const size_t at = out.find("view=");
        return at != std::string::npos && std::sscanf(out.c_str() + at, "view=%d,%d,%d,%d", &vx, &vy, &vw, &vh) == 4;
    };
    const QRgb red = qRgb(255, 0, 0);
    auto red_share = [&](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == red;
        return double(n) / (r.width() * r.height());
    };
    // The rulers' bands (46 px at the left, 28 px at the bottom) and the view just beside them.
    auto bottom_band = [&] { return QRect(vx + 50, vy + vh - 26, 400, 25); };
    auto left_band = [&] { return QRect(vx + 1, vy + vh - 440, 44, 400); };
    auto beside = [&] { return QRect(vx + 50, vy + vh - 60, 400, 25); };
    const QImage zoomed = run.take(g, "zoomed", [&](const QImage& img) {
        return view() && vh > 100 && red_share(img, beside()) > 0.3 && red_share(img, QRect(vx + 50, vy + vh - 440, 40, 400)) > 0.3;
    });
    EXPECT_EQ(run.finish(), 0);
    std::string out, vorn_out;
    vorn::read_file(log, &out);
    vorn::read_file(vlog, &vorn_out);
    ASSERT_TRUE(view() && !zoomed.isNull()) << out << vorn_out;
    zoomed.save(QString::fromStdString(home + "/zoomed.png"));
    ASSERT_GT(red_share(zoomed, beside()), 0.3) << "the drawing does not reach the rulers: " << home << "/zoomed.png";
    EXPECT_EQ(red_share(zoomed, bottom_band()), 0.0) << "the drawing over the x-ruler: " << home << "/zoomed.png";
    EXPECT_EQ(red_share(zoomed, left_band()), 0.0) << "the drawing over the y-ruler: " << home << "/zoomed.png";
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
    vorn_test::put_address(s.m_machine_ip, ip);
    s.m_port = 5001;  // TCP from an ephemeral port of ours
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string script = home + "/drive.sh", stopped = home + "/stopped";
    ASSERT_TRUE(vorn::write_file_atomic(
        script,
        std::string(desktop::kStartWindowManager) +
        // The server's own repeat, seen by a plain X client.
        "xev -event keyboard -name xevjog >'" + home + "/xev.log' 2>&1 &\nXP=$!\n"
        "XW=$(timeout 150 xdotool search --sync --name xevjog | head -1)\n"
        // On a loaded machine the window manager may not manage the new window yet: activate
        // until it takes.
        "for i in $(seq 600); do xdotool windowactivate --sync $XW 2>/dev/null && break; sleep 0.2; done\n"
        "for i in $(seq 1200); do [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$XW\" ] && break; sleep 0.1; done\n"
        // A window manager starved of the processor may leave the focus where it was: a click in
        // the window gives it the keyboard as the operator's would.
        "if [ \"$(xdotool getactivewindow 2>/dev/null)\" != \"$XW\" ]; then\n"
        "  eval $(xdotool getwindowgeometry --shell $XW); xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1\n"
        "  for i in $(seq 1200); do [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$XW\" ] && break; sleep 0.1; done\n"
        "fi\n"
        "echo \"xev_window=$XW active=$(xdotool getactivewindow 2>/dev/null)\"\n"
        // Held until xev has seen the server repeat it, and let go once xev has seen the release:
        // a starved xev or server takes longer, never less.
        "xdotool keydown a\n"
        "for i in $(seq 1200); do [ $(grep -c KeyPress '" + home + "/xev.log') -gt 5 ] && break; sleep 0.1; done\n"
        "xdotool keyup a\n"
        "for i in $(seq 1200); do [ $(grep -c KeyRelease '" + home + "/xev.log') -ge $(grep -c KeyPress '" + home +
        "/xev.log') ] && break; sleep 0.1; done\n"
        "kill $XP; wait $XP 2>/dev/null\n"
        "echo \"xev_presses=$(grep -c KeyPress '" + home + "/xev.log')\"\n"
        "VORN_HOME='" + home + "' '" + std::string(VORN_BINARY) + "' >'" + home + "/vorn.log' 2>&1 &\n"
        "VP=$!\n"
        "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n" +
        desktop::kSettle +
        "eval $(xdotool getwindowgeometry --shell $WID)\n"
        // The middle of the window is the view's, between the side panel and the machine window.
        "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1\n"
        "for i in $(seq 1200); do [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$WID\" ] && break; sleep 0.1; done\n"
        "xdotool keydown ctrl+Right; sleep 2; xdotool keyup Right; sleep 0.2; xdotool keyup ctrl\n"
        "echo keys=up\n"
        // Until the stop has reached the machine (the test says so), then a while for any late
        // jog of the held key.
        "for i in $(seq 1200); do [ -e '" + stopped + "' ] && break; sleep 0.1; done; sleep 1.5\n"
        "echo held=done\n"
        "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const int display = 50000 + (::getpid() % 10000);
    const std::string log = home + "/drive.log";
    auto count = [&sim](int* jogs, int* stops) {
        *jogs = *stops = 0;
        for (const vorn_test::SimRequest& r : sim.requests()) {
            *jogs += r.text.rfind("cmd(1010,", 0) == 0;
            *stops += r.text == "cmd(1004)";
        }
    };
    {
        desktop::ScriptRun run(desktop::xvfb_run(display, "1366x768x24") + " sh '" + script + "' >'" + log +
                               "' 2>&1");
        // The keys are up once the script says so; the stop follows them to the machine.
        std::string said;
        int jogs = 0, stops = 0;
        for (const uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, 300000); vorn::sleep_ms(50)) {
            vorn::read_file(log, &said);
            if (said.find("keys=up") != std::string::npos) count(&jogs, &stops);
            if (stops > 0 || said.find("held=done") != std::string::npos) break;
        }
        ASSERT_TRUE(vorn::write_file_atomic(stopped, ""));
        ASSERT_EQ(run.finish(), 0);
    }
    std::string out;
    vorn::read_file(log, &out);
    ASSERT_NE(out.find("held=done"), std::string::npos) << out;
    const size_t at = out.find("xev_presses=");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::atoi(out.c_str() + at + 12), 5) << "the server did not repeat the held key\n" << out;
    int jogs = 0, stops = 0;
    count(&jogs, &stops);
    std::string vlog;
    vorn::read_file(home + "/vorn.log", &vlog);
    EXPECT_EQ(jogs, 1) << sim.requests().size() << " texts reached the machine\n" << vlog;
    EXPECT_EQ(stops, 1) << vlog;
}

}  // namespace
