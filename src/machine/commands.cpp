/*
 * Turns buttons, codes and measures into the command text a head receives. A button first becomes
 * a code through a table that already allows for the axis orientation, and the text builders then
 * append the arguments; jog_command chains both steps. No function keeps state, so they can be
 * called in any order.
 */
#include "machine/commands.h"

#include "platform/text.h"

int jog_code(JogButton b, int orientation) {
    static constexpr int plain[] = {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017};
    // Both rows are indexed by JogButton's order and must change with it. Turned, x_plus gives
    // 1013, which jog_label shows as "Y-"; Z and W stay the same.
    static constexpr int turned[] = {1013, 1012, 1010, 1011, 1014, 1015, 1016, 1017};
    int i = static_cast<int>(b);
    return orientation ? turned[i] : plain[i];
}

int step_code(StepButton b, int orientation) {
    static constexpr int plain[] = {1030, 1031, 1032, 1033};
    static constexpr int turned[] = {1033, 1032, 1030, 1031};
    int i = static_cast<int>(b);
    return orientation ? turned[i] : plain[i];
}

const char* jog_label(int code) {
    static const char* const labels[] = {"X+", "X-", "Y+", "Y-", "Z+", "Z-", "W+", "W-"};
    return code >= 1010 && code <= 1017 ? labels[code - 1010] : "";
}

const char* step_label(int code) {
    static const char* const labels[] = {"[X+]", "[X-]", "[Y+]", "[Y-]"};
    return code >= 1030 && code <= 1033 ? labels[code - 1030] : "";
}

std::string machine_cmd(int code) { return vorn::c_format("cmd(%d)", code); }

std::string machine_cmd_ints(int code, std::initializer_list<int> args) {
    std::string s = vorn::c_format("cmd(%d", code);
    for (int a : args) s += vorn::c_format(",%d", a);
    return s + ")";
}

std::string machine_cmd_mm(int code, std::initializer_list<double> mm) {
    std::string s = vorn::c_format("cmd(%d", code);
    // The format rounds instead of cutting off: 0.29 x 100 falls just below 29 in binary and still
    // goes out as 29.
    for (double v : mm) s += vorn::c_format(",%.0f", v * 100);
    return s + ")";
}

std::string jog_command(JogButton b, double speed, int orientation) {
    return machine_cmd_mm(jog_code(b, orientation), {speed});
}

std::string label_command(int form, double x, double y) {
    if (form == 0) return "cmd(1086,0,0,0)";
    return vorn::c_format("cmd(%d,%d,%.0f,%.0f)", static_cast<int>(kCmdLabel), form, x * 100, y * 100);
}
