// The operator's hand on the real program: a script of xdotool steps on a virtual X server with
// openbox, held at gates the test opens once it has seen each step's outcome (a command at the
// loopback machine, a line of the program's standard error), and the folders the runs start in.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_script.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "settings/settings_file.h"

namespace desktop {

inline bool tool_present(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// One run of the program in its own folder. The script's "gate NAME" waits until the test opens
// that gate (a file whose text the script may read), its "shot NAME" until the test has taken
// the grab; the window's buttons and status lines come on the program's standard error.
class OperatorRun {
public:
    struct Start {
        // The script first clicks the middle of the window (the view's); without it the keys go
        // where the start left them.
        bool click_view = true;
        // Every box is answered OK by the program itself; without it the script answers them.
        bool answer_boxes = true;
        // The steps begin as soon as the window is there, before it has settled.
        bool at_once = false;
        int display_base = 20000;
        std::string env;  // more of the program's environment: "NAME=VALUE " each
    };
    OperatorRun(const std::string& home, const std::string& args, const std::string& steps)
        : OperatorRun(home, args, steps, Start{}) {}
    OperatorRun(const std::string& home, const std::string& args, const std::string& steps, const Start& start)
        : m_home(home), m_log(home + "/drive.log") {
        const std::string script = home + "/drive.sh";
        vorn::write_file_atomic(
            script,
            std::string(desktop::kStartWindowManager) + desktop::shot_function(home + "/shot.") +
                "gate() { for i in $(seq 3000); do [ -e '" + home + "/gate.'\"$1\" ] && return 0; sleep 0.1; done; "
                "echo \"gate $1 not opened\"; }\n"
                "VORN_TEST_STATUS_LINES=1 VORN_TEST_PANELS=1 " + (start.answer_boxes ? "VORN_TEST_BOX_ANSWERS=ok " : "") + start.env +
                "VORN_HOME='" + home + "' '" + std::string(VORN_BINARY) + "' " + args + " >'" + home + "/vorn.log' 2>&1 &\n"
                "VP=$!\n"
                "WID=$(timeout 150 xdotool search --sync " + (start.at_once ? "--onlyvisible " : "") +
                "--name 'version 2025-12-21' | head -1)\n" +
                // At once, yet not before the window manager has given the window the keys, which a
                // loaded machine delays: a key typed earlier goes to no window of the program.
                (start.at_once ? std::string("for i in $(seq 1500); do [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$WID\" ] "
                                             "&& break; sleep 0.1; done\necho ready\n") + steps
                               : "") +
                desktop::kSettle +
                "eval $(xdotool getwindowgeometry --shell $WID)\n" +
                // The middle of the window is the view's, between the side panel and the machine window.
                (start.click_view ? "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1\n" : "") +
                (start.at_once ? "" : "echo ready\n" + steps) +
                "echo steps=done\n"
                "kill $VP; wait $VP 2>/dev/null\nexit 0\n");
        const int display = start.display_base + (::getpid() % 10000);
        m_run = std::make_unique<desktop::ScriptRun>(desktop::xvfb_run(display, "1366x768x24") + " sh '" +
                                                     script + "' >'" + m_log + "' 2>&1");
    }
    ~OperatorRun() {
        for (const std::string& g : m_gates) std::filesystem::remove(m_home + "/gate." + g);
    }

    // True once what holds; false after two minutes (a loaded machine is slow, a broken one never).
    bool wait(const std::function<bool()>& what) {
        for (const uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, 120000); vorn::sleep_ms(50))
            if (what()) return true;
        return what();
    }
    // Lets the script past "gate NAME"; text is what the gate file holds.
    void open(const std::string& gate, const std::string& text = "") {
        m_gates.push_back(gate);
        vorn::write_file_atomic(m_home + "/gate." + gate, text);
    }
    std::string program_said() const {
        std::string s;
        vorn::read_file(m_home + "/vorn.log", &s);
        return s;
    }
    std::string script_said() const {
        std::string s;
        vorn::read_file(m_log, &s);
        return s;
    }
    bool said(const std::string& text) const { return program_said().find(text) != std::string::npos; }
    // The centre of the control the program reported ("vorn control NAME X Y W H"), as "X Y".
    std::string centre_of(const std::string& name) const {
        const std::string all = program_said(), key = "vorn control " + name + " ";
        const size_t at = all.rfind(key);
        int x = 0, y = 0, w = 0, h = 0;
        if (at == std::string::npos || std::sscanf(all.c_str() + at + key.size(), "%d %d %d %d", &x, &y, &w, &h) != 4)
            return "";
        return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
    }
    // The script's "shot NAME", once it shows what `shows` asks (desktop::ScriptRun::take).
    QImage take(const std::string& name, const std::function<bool(const QImage&)>& shows) {
        return m_run->take(m_home + "/shot.", name, shows);
    }
    int finish() { return m_run->finish(); }

private:
    std::string m_home, m_log;
    std::vector<std::string> m_gates;
    std::unique_ptr<desktop::ScriptRun> m_run;
};

inline std::string fresh_home(const char* name) {
    const std::string home = vorn::program_dir() + name;
    std::filesystem::create_directories(home);
    return home;
}

// A folder in English whose window ends the program when closed, without asking.
inline Csettings english_folder() {
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = 1;
    return s;
}

// A folder in English whose head 1 is the loopback machine at ip.
inline Csettings machine_folder(uint32_t ip) {
    Csettings s = english_folder();
    s.m_layout_vertical = 0;  // the layout with the machine window, whose speed the keys jog at
    s.m_show_machine_window = 1;
    vorn_test::put_address(s.m_machine_ip, ip);
    s.m_port = 5001;  // TCP from an ephemeral port of ours
    return s;
}

inline int sim_count(const vorn_test::MachineSim& sim, const std::string& prefix) {
    int n = 0;
    for (const vorn_test::SimRequest& r : sim.requests()) n += r.text.rfind(prefix, 0) == 0;
    return n;
}

inline void need_tools() {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xwininfo"})
        if (!tool_present(tool)) FAIL() << tool << " is missing: scripts/setup.sh installs it";
}

}  // namespace desktop
