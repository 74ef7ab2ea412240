// The program's own command-line switches: "/m" start hidden, "/q" quit after the automatic
// job, "/f" process the start file at the first timer tick, "/s" accepted without effect.
#pragma once

#include <string>
#include <vector>

#include "engine/codes.h"  // the exit statuses

struct StartSwitches {
    int m_start_hidden = 0;
    int m_quit_after_job = 0;
    int m_run_start_file = 0;
    std::string m_start_file;
    std::vector<std::string> m_ignored;  // file arguments after the start file

    // Started hidden (a hot folder), with "/f" or with "/q": a run nobody watches, whose boxes
    // never wait, display or not.
    bool unattended() const { return m_start_hidden || m_quit_after_job || m_run_start_file; }
};

// args are the arguments after the program name. Only the exact switches (any letter case)
// are switches: a Linux path also begins with "/", so anything else not starting with "-"
// names a file, and the first such argument is the start file.
StartSwitches parse_command_line(const std::vector<std::string>& args);

// Why the start file cannot be opened, or "" when its reader may try it; in Chinese when asked.
// The hot folder gives the same reasons (vorn::file_refusal).
std::string start_file_refusal(const std::string& path, bool chinese = false);

// Options are arguments that begin with "-": they are answered before any window exists.
struct OptionAnswer {
    bool handled = false;  // false: no option on the line, the program starts
    int status = 0;
    std::string text;      // the usage or version text, with its line ends
    bool to_stderr = false;
};
// "--help" and "-h" print the usage, "--version" the version, both with status 0 unless a file
// to open is on the line too; any other option, or one of them beside a file, prints the usage on
// standard error with status 2.
OptionAnswer answer_options(const std::vector<std::string>& args);
std::string usage_text();
