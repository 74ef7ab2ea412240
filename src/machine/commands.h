// The command vocabulary of the heads: "cmd(" + four-digit code + optional integer arguments
// + ")", lengths and speeds sent as hundredths ("%.0f" of the value x 100), and the jog and
// step codes with the machine's axis orientation. Sending is Cengine::send_machine_text.
#pragma once

#include <initializer_list>
#include <string>

enum MachineCmd : int {
    kCmdStart = 1002,      // start or repeat the loaded job
    kCmdHome = 1003,       // go to the home position
    kCmdJogStop = 1004,    // a jog button or key released
    kCmdPause = 1005,
    kCmdCancel = 1006,
    kCmdSetZero = 1008,
    kCmdFrame = 1009,      // run the frame of the job
    kCmdExtended = 1028,   // with one integer
    kCmdRepeatAlways = 1029,
    kCmdMoveX = 1034,      // X x 100
    kCmdMoveY = 1035,      // Y x 100
    kCmdGoTo = 1036,       // X x 100, Y x 100
    kCmdToZero = 1040,
    kCmdSuction = 1047,
    kCmdPull = 1048,
    kCmdCutStart = 1049,
    kCmdToPrint = 1050,
    kCmdToPrintCut = 1051,
    kCmdToLocating = 1054,
    kCmdClamp = 1055,
    kCmdFastSlow = 1056,
    kCmdZeroTaken = 1057,
    kCmdTransfer = 1081,   // two integers
    kCmdLabel = 1086,
    kCmdJobExtent = 1087,  // four values x 100
};

// Resets the controller's link state before the program quits or restarts (6 bytes with NUL).
inline constexpr const char* kCmdInit2 = "init2";

enum class JogButton { x_plus, x_minus, y_plus, y_minus, z_plus, z_minus, w_plus, w_minus };
enum class StepButton { x_plus, x_minus, y_plus, y_minus };

// Codes of the buttons; orientation 1 (the machine turned against the screen) exchanges X and Y.
int jog_code(JogButton b, int orientation);
int step_code(StepButton b, int orientation);

// What a jog or step button reads: the axis and direction its code moves, whatever its place
// ("Y-" for 1013, "[X+]" for 1030); "" for another code.
const char* jog_label(int code);
const char* step_label(int code);

std::string machine_cmd(int code);                                     // "cmd(1002)"
std::string machine_cmd_ints(int code, std::initializer_list<int> args);  // "cmd(1081,3,4)"
std::string machine_cmd_mm(int code, std::initializer_list<double> mm);   // "cmd(1036,150,-20)"
// Jog while held: the panel's speed x 100.
std::string jog_command(JogButton b, double speed, int orientation);
// Label positions: form 1 or 2 with X and Y x 100; form 0 is the label test "cmd(1086,0,0,0)".
std::string label_command(int form, double x, double y);
