// The real program on a virtual X server with a window manager (openbox), as an operator's
// desktop has it: the whole window, title bar included, lies on a small screen; on a large one
// it stands where and as large as it should; on a screen of scale 2 a one-pixel line of the
// drawing is one device pixel wide in a grab of the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_script.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "settings/settings_file.h"

namespace {

bool have_desktop(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct Desktop {
    std::string log;  // what the script printed
    QImage grab;      // the screen, when asked for
    std::map<std::string, int> values;  // "x", "y", "w", "h" of the client; "left", "right", "top", "bottom" of the frame
};

// Starts openbox and vorn on a virtual screen of this size, waits for the window and for its
// frame, reads where it stands (and, when `shows` is given, grabs the screen until it shows what
// that asks), then ends both.
Desktop run_on_desktop(const std::string& name, const std::string& screen, const std::string& env,
                       const std::vector<std::string>& args,
                       const std::function<bool(const QImage&)>& shows = {}) {
    Desktop d;
    const std::string home = vorn::program_dir() + name;
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    EXPECT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    d.log = home + "/desktop.log";
    const std::string shots = home + "/shot_";
    std::string argv;
    for (const std::string& a : args) argv += " '" + a + "'";
    const std::string script = home + "/desktop.sh";
    EXPECT_TRUE(vorn::write_file_atomic(
        script, std::string(desktop::kStartWindowManager) + desktop::shot_function(shots) +
                "VORN_HOME='" + home + "' " + env + " '" + std::string(VORN_BINARY) + "'" + argv + " >'" + home + "/vorn.log' 2>&1 &\n"
                "VP=$!\n"
                "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n" +
                desktop::kSettle + "echo \"$now\"\n" + (shows ? "shot screen\n" : "") +
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    // A display number of this process's own, as the start-up tests choose theirs.
    const int display = 30000 + (::getpid() % 10000) * 2 + (shows ? 1 : 0);
    desktop::ScriptRun run(desktop::xvfb_run(display, screen + "x24") + " sh '" + script + "' >'" +
                           d.log + "' 2>&1");
    // A loaded machine may paint the window well after it has settled: the screen is grabbed
    // again until it shows the drawing.
    if (shows) d.grab = run.take(shots, "screen", shows);
    EXPECT_EQ(run.finish(), 0);
    std::string out;
    vorn::read_file(d.log, &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0 && eq < 7 && line.find(' ') == std::string::npos)
            d.values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return d;
}

class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xwininfo", "xprop", "import"})
            if (!have_desktop(tool)) FAIL() << tool << " is missing: scripts/setup.sh installs it";
    }
};

// The window's frame: the client area grown by the window manager's decorations.
QRect window_frame_in(const Desktop& d) {
    auto v = [&](const char* k) { return d.values.count(k) ? d.values.at(k) : -1; };
    return QRect(v("x") - v("left"), v("y") - v("top"), v("w") + v("left") + v("right"), v("h") + v("top") + v("bottom"));
}

TEST_F(DesktopTest, WholeFrameLiesOnASmallScreen) {
    Desktop d = run_on_desktop("small", "1366x768", "", {});
    ASSERT_EQ(d.values.size(), 8u) << d.log;
    EXPECT_GT(d.values["top"], 0) << "no title bar: the window manager did not frame the window";
    const QRect f = window_frame_in(d);
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
    EXPECT_EQ(f.width(), 1360);  // moved first, shrunk only where it cannot fit
    EXPECT_EQ(f.height(), 768);
}

// The guard: where the screen has room the window stands at (300, 50), 1360 x 840, frame included.
TEST_F(DesktopTest, WindowStandsAtItsPlaceOnALargeScreen) {
    Desktop d = run_on_desktop("large", "1920x1080", "", {});
    ASSERT_EQ(d.values.size(), 8u) << d.log;
    EXPECT_EQ(window_frame_in(d), QRect(300, 50, 1360, 840));
}

// The pure red runs of a grab, column by column (the first run from the top of each).
struct RedLine {
    std::map<int, int> heights;  // run height -> columns
    int columns = 0, left = 0, right = -1;
};
RedLine red_line(const QImage& img) {
    RedLine r;
    r.left = img.width();
    const QRgb red = qRgb(255, 0, 0);
    for (int x = 0; x < img.width(); ++x) {
        int run = 0;
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixel(x, y) == red) ++run;
            else if (run) break;
        }
        if (!run) continue;
        ++r.heights[run];
        ++r.columns;
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
    }
    return r;
}

// A level red line across the drawing, on a screen of scale 2: it is one device pixel high,
// where a view painted at logical resolution and stretched shows two.
TEST_F(DesktopTest, OnePixelLineIsOneDevicePixelAtScaleTwo) {
    const std::string plt = vorn::program_dir() + "level_line.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,20000;PD76000,20000;PU;"));
    Desktop d = run_on_desktop("scale2", "3840x2160", "QT_SCALE_FACTOR=2", {plt},
                               [](const QImage& img) { return red_line(img).columns > 200; });
    ASSERT_FALSE(d.grab.isNull()) << d.log;
    RedLine line = red_line(d.grab);
    ASSERT_GT(line.columns, 200) << "the line is not on the screen";
    EXPECT_GT(line.heights[1], line.columns * 9 / 10) << "columns one pixel high: " << line.heights[1] << " of " << line.columns;
    // The window is painted at the scale: the line's 1800 mm span covers well over a 1920 px
    // logical screen's worth of device pixels' half.
    EXPECT_GT(line.right - line.left, 1000);
}

#ifdef VORN_XDND_DROP
// A drawing dropped on the view from another program, by the X server's drag and drop: the
// window's title then names the dropped file.
TEST_F(DesktopTest, DroppedFileOpens) {
    const std::string home = vorn::program_dir() + "drop";
    std::filesystem::create_directories(home);
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    const std::string plt = home + "/dropped_rect.plt";
    ASSERT_TRUE(vorn::write_file_atomic(plt, "IN;SP1;PU4000,4000;PD40000,4000,40000,30000,4000,30000,4000,4000;PU;"));
    const std::string log = home + "/desktop.log", script = home + "/desktop.sh";
    ASSERT_TRUE(vorn::write_file_atomic(
        script, std::string(desktop::kStartWindowManager) +
                "VORN_HOME='" + home + "' '" + std::string(VORN_BINARY) + "' >'" + home + "/vorn.log' 2>&1 &\n"
                "VP=$!\n"
                "WID=$(timeout 150 xdotool search --sync --name 'version 2025-12-21' | head -1)\n" +
                desktop::kSettle +
                "echo \"before=$(xdotool getwindowname $WID)\"\n"
                "eval $(xdotool getwindowgeometry --shell $WID)\n"
                "'" VORN_XDND_DROP "' $WID $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 'file://" + plt + "'\n"
                "echo \"drop=$?\"\n"
                // The title once the dropped file has been read: within 150 s on a loaded machine.
                "for i in $(seq 1500); do title=$(xdotool getwindowname $WID); "
                "case \"$title\" in dropped_rect.plt*) break;; esac; sleep 0.1; done\n"
                "echo \"after=$title\"\n"
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n"));
    const int display = 30000 + (::getpid() % 10000) * 2;
    const std::string cmd = desktop::xvfb_run(display, "1920x1080x24") + " sh '" + script + "' >'" + log + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    vorn::read_file(log, &out);
    EXPECT_NE(out.find("drop=0"), std::string::npos) << out;
    EXPECT_EQ(out.find("before=dropped_rect.plt"), std::string::npos) << out;
    EXPECT_NE(out.find("after=dropped_rect.plt - "), std::string::npos) << out;
}
#endif

}  // namespace
