// The desktop tests' shell scripts: openbox on a virtual X server, the program's window found
// and settled, and grabs of the screen that the test judges while the script waits, so that a
// loaded machine that paints late is waited for instead of caught half done.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/ticks.h"

namespace desktop {

// The start of every script: openbox, and the wait until it manages the screen (a minute a try: a
// loaded machine starts it slowly), told by the root window's property naming its window ("no
// such atom on any window" says it is not there yet). A window manager that never came up left
// a run without frames or focus and every later wait running out; one that exits or stays away
// is started again, twice at most, and what it said is printed.
inline const char* const kStartWindowManager =
    "unset QT_QPA_PLATFORM\nWM_LOG=$(mktemp)\n"
    "for try in 1 2 3; do\n"
    "  openbox --sm-disable >\"$WM_LOG\" 2>&1 &\n  WM=$!\n"
    "  for i in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2; "
    "kill -0 $WM 2>/dev/null || break; sleep 0.1; done\n"
    "  echo \"window manager not up, try $try: $(tr '\\n' ' ' <\"$WM_LOG\")\"\n"
    "  kill $WM 2>/dev/null; wait $WM 2>/dev/null\n"
    "done\n"
    "rm -f \"$WM_LOG\"\n";

// The place and the frame of window $WID, in $now, once the window manager has framed it and it
// has held still for 2 s (the program moves it after it shows), within 150 s.
inline const char* const kSettle =
    "place() { xwininfo -id $WID | sed -n 's/ *Absolute upper-left X: */x=/p; s/ *Absolute upper-left Y: */y=/p; "
    "s/ *Width: */w=/p; s/ *Height: */h=/p'\n"
    "xprop -id $WID _NET_FRAME_EXTENTS | sed -n 's/.*= *\\([0-9]*\\), *\\([0-9]*\\), *\\([0-9]*\\), *\\([0-9]*\\)/left=\\1\\nright=\\2\\ntop=\\3\\nbottom=\\4/p'; }\n"
    "sleep 4; last=; still=0\n"
    "for i in $(seq 300); do now=$(place); "
    "if [ \"$now\" = \"$last\" ] && echo \"$now\" | grep -q bottom=; then still=$((still + 1)); else still=0; fi; "
    "[ $still -ge 4 ] && break; last=$now; sleep 0.5; done\n";

// The script's function "shot NAME": grabs the screen into PREFIX NAME.ppm and waits until the
// test has taken it; told to look again, it grabs again (for about three minutes at most, so a
// script whose test has gone ends).
inline std::string shot_function(const std::string& prefix) {
    const std::string f = "'" + prefix + "'\"$1\".ppm";
    return "shot() {\n"
           "  for i in $(seq 600); do\n"
           "    import -window root " + f + "; : >" + f + ".ready\n"
           "    while [ -e " + f + ".ready ] && [ ! -e " + f + ".ok ]; do sleep 0.05; done\n"
           "    [ -e " + f + ".ok ] && return\n"
           "    sleep 0.2\n"
           "  done\n"
           "}\n";
}

// The start of a command that runs under its own virtual X server: display number `display`
// (a test's own, from its process id), or the next free one when another test holds it. Two
// groups whose numbers met used to fail at once ("Xvfb failed to start") when they ran side by
// side; xvfb-run's -a tries the following numbers, and Xvfb's lock file settles a race for one.
inline std::string xvfb_run(int display, const std::string& screen) {
    return "xvfb-run -a -n " + std::to_string(display) + " -s '-screen 0 " + screen + "'";
}

// A desktop script run under xvfb-run on a thread of its own, so that the test can judge the
// script's shots meanwhile.
class ScriptRun {
public:
    explicit ScriptRun(const std::string& command)
        : m_thread([this, command] {
              m_status = std::system(command.c_str());
              m_done = true;
          }) {}
    ~ScriptRun() { finish(); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Shot NAME once it shows what `shows` asks (in RGB32), else the last one taken when two
    // minutes have passed; a null image when the script ended without taking it.
    QImage take(const std::string& prefix, const std::string& name, const std::function<bool(const QImage&)>& shows) {
        const std::string grab = prefix + name + ".ppm", ready = grab + ".ready";
        QImage img;
        for (const uint32_t t0 = vorn::ticks_ms();; vorn::sleep_ms(20)) {
            if (std::filesystem::exists(ready)) {
                img = QImage(QString::fromStdString(grab)).convertToFormat(QImage::Format_RGB32);
                const bool good = !img.isNull() && shows(img);
                if (good || vorn::ticks_passed(t0, 120000)) {
                    vorn::write_file_atomic(grab + ".ok", "");
                    return img;
                }
                std::filesystem::remove(ready);  // the script grabs again
            } else if (m_done) {
                return img;
            }
        }
    }

    // The script's exit status, once it has ended.
    int finish() {
        if (m_thread.joinable()) m_thread.join();
        return m_status;
    }

private:
    std::atomic<bool> m_done{false};
    int m_status = -1;
    std::thread m_thread;
};

}  // namespace desktop
