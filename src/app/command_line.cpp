#include "app/command_line.h"

#include "platform/text.h"

namespace {
bool is_switch(const std::string& a, const char* s) { return vorn::iequals(a, s); }

bool is_any_switch(const std::string& a) {
    return is_switch(a, "/m") || is_switch(a, "/s") || is_switch(a, "/q") || is_switch(a, "/f");
}
}  // namespace

StartSwitches parse_command_line(const std::vector<std::string>& args) {
    StartSwitches s;
    // One argument at a time, so the argument after "/f" is itself also tested as a switch.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is_switch(a, "/m")) s.m_start_hidden = 1;
        if (is_switch(a, "/q")) s.m_quit_after_job = 1;
        if (is_switch(a, "/f") && i + 1 < args.size()) {
            s.m_run_start_file = 1;
            s.m_start_file = args[i + 1];
        }
    }
    // The start file is then the first argument that is neither a switch nor an option.
    s.m_start_file.clear();
    for (const std::string& a : args) {
        if (a.empty() || a[0] == '-' || is_any_switch(a)) continue;
        s.m_start_file = a;
        break;
    }
    return s;
}
