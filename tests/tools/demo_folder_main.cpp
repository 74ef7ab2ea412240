// Prepares a program folder for an unattended demonstration job:
//   vorn_demo_folder --home DIR [--ip 127.0.0.1] [--language 0..3] [--layout vertical|machine]
// writes the settings file of DIR through vorn's own settings code: head 1 at --ip over TCP
// port 5001, automatic sending on, instance mode 2 (which lets "/q" end the run), paging off,
// no questions after a send, the monitor folder watched for plt and dxf files, and the
// language of the program's texts: --language, else Chinese (0) for a Chinese locale and
// English (2) for any other. --layout chooses the window's layout: the right-hand panel beside
// the view, or the side panel above it with the machine window below. Its other settings are
// kept (a new folder gets the defaults).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/own_texts.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: vorn_demo_folder --home DIR [--ip 127.x.y.z] [--language 0|1|2|3]\n"
                         "                        [--layout vertical|machine] [--auto-send 0|1]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string home, ip = "127.0.0.1";
    int language = vorn::locale_language();
    std::string layout;
    int auto_send = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--home") home = v;
        else if (a == "--ip") ip = v;
        else if (a == "--auto-send" && (v == "0" || v == "1")) auto_send = v[0] - '0';
        else if (a == "--layout" && (v == "vertical" || v == "machine")) layout = v;
        else if (a == "--language" && v.size() == 1 && v[0] >= '0' && v[0] <= '3') language = v[0] - '0';
        else return usage();
    }
    uint32_t addr = 0;
    if (argc % 2 == 0 || home.empty() || !vorn::parse_ipv4(ip, &addr)) return usage();

    // The engine read the settings of this process's program folder before main; the demo
    // folder starts from its own file or the defaults, never from the operator's settings, so
    // the tool runs again with DIR as its program folder.
    if (const char* now = std::getenv("VORN_HOME"); !now || home != now) {
        setenv("VORN_HOME", home.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::perror("vorn_demo_folder");
        return 1;
    }
    Cengine& e = theEngine;
    e.m_exe_dir = home + (home.back() == '/' ? "" : "/");
    if (!vorn::dir_exists(e.m_exe_dir) && !vorn::make_dir(e.m_exe_dir)) {
        std::fprintf(stderr, "vorn_demo_folder: cannot make %s\n", home.c_str());
        return 1;
    }
    e.load_params(0);  // a missing file leaves the defaults
    for (int k = 0; k < 4; ++k) e.m_machine_ip[k] = static_cast<int>((addr >> (24 - 8 * k)) & 255);
    e.m_port = 5001;
    e.m_beams = 0;
    e.m_auto_send = auto_send;
    e.m_instance_mode = 2;
    e.m_paging_on = 0;
    e.m_delete_after_send = 0;
    e.m_monitor_plt = e.m_monitor_dxf = 1;  // both samples also work through the monitor folder
    e.m_language = language;
    if (!layout.empty()) {
        e.m_layout_vertical = layout == "vertical";
        e.m_show_machine_window = layout == "machine";
    }
    if (e.save_params(0) != 0) {
        std::fprintf(stderr, "vorn_demo_folder: cannot write the settings in %s\n", home.c_str());
        return 1;
    }
    std::printf("demo folder %s: head 1 at %s, TCP port 5001, automatic sending %s, instance mode 2, "
                "language %d\n", home.c_str(), ip.c_str(), auto_send ? "on" : "off", language);
    return 0;
}
