// The program's own command-line switches: "/m" start hidden, "/q" quit after the automatic
// job, "/f" process the start file at the first timer tick, "/s" accepted without effect.
#pragma once

#include <string>
#include <vector>

struct StartSwitches {
    int m_start_hidden = 0;
    int m_quit_after_job = 0;
    int m_run_start_file = 0;
    std::string m_start_file;
};

// args are the arguments after the program name. Only the exact switches (any letter case)
// are switches: a Linux path also begins with "/", so anything else not starting with "-"
// names a file, and the first such argument is the start file.
StartSwitches parse_command_line(const std::vector<std::string>& args);
