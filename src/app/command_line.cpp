#include "app/command_line.h"

#include "import/frame.h"
#include "platform/own_texts.h"
#include "platform/text.h"

namespace {
bool is_switch(const std::string& a, const char* s) { return vorn::iequals(a, s); }

bool is_any_switch(const std::string& a) {
    return is_switch(a, "/m") || is_switch(a, "/s") || is_switch(a, "/q") || is_switch(a, "/f");
}

// The argument after "/f" names a file whatever it begins with ("-rf.plt" is no option there);
// a switch stays a switch.
bool follows_f(const std::vector<std::string>& args, size_t i) {
    return i > 0 && is_switch(args[i - 1], "/f") && !is_any_switch(args[i]);
}

bool is_option(const std::vector<std::string>& args, size_t i) {
    return !args[i].empty() && args[i][0] == '-' && !follows_f(args, i);
}
}  // namespace

StartSwitches parse_command_line(const std::vector<std::string>& args) {
    StartSwitches s;
    // One argument at a time, so the argument after "/f" is itself also tested as a switch.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is_switch(a, "/m")) s.m_start_hidden = 1;
        if (is_switch(a, "/q")) s.m_quit_after_job = 1;
        if (is_switch(a, "/f") && i + 1 < args.size()) s.m_run_start_file = 1;
    }
    // The start file is then the first argument that is neither a switch nor an option; any
    // further one is ignored, and named so that a caller sees its file was not taken.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty() || is_option(args, i) || is_any_switch(a)) continue;
        if (s.m_start_file.empty()) s.m_start_file = a;
        else s.m_ignored.push_back(a);
    }
    return s;
}

std::string start_file_refusal(const std::string& path, bool chinese) {
    return vorn::file_refusal(path, ImportFrom::command_line, chinese);
}

// These answers come before any job, and often from someone new to the program: they follow
// the locale, not the language of a program folder the caller may never have looked at.
std::string usage_text() { return vorn::own_text(vorn::Own::usage, vorn::locale_language()); }

OptionAnswer answer_options(const std::vector<std::string>& args) {
    OptionAnswer a;
    const int language = vorn::locale_language();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!is_option(args, i)) continue;
        a.handled = true;
        // An answer beside a job would end with 0 and the job never run.
        if (!parse_command_line(args).m_start_file.empty() && (arg == "--help" || arg == "-h" || arg == "--version")) {
            a.status = kExitUsage;
            a.text = vorn::own_format_for(language, vorn::Own::option_beside_file, arg.c_str()) + usage_text();
            a.to_stderr = true;
        } else if (arg == "--help" || arg == "-h") {
            a.text = usage_text();
        } else if (arg == "--version") {
            a.text = std::string("vorn ") + VORN_VERSION + "\n";
        } else {
            a.status = kExitUsage;
            a.text = vorn::own_format_for(language, vorn::Own::option_unknown, arg.c_str()) + usage_text();
            a.to_stderr = true;
        }
        return a;
    }
    return a;
}
