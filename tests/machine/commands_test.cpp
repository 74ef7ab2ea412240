// The command texts and the jog and step codes of the machine window's buttons.
#include <gtest/gtest.h>

#include "machine/commands.h"

TEST(MachineCommands, JogAndStepCodes) {
    struct Row {
        JogButton jog;
        int plain, turned;
    };
    // Turning trades the x and y codes: x plus takes y minus's plain 1013, and y plus takes x
    // plus's 1010. The z and w codes stay the same either way.
    const Row jogs[] = {
        {JogButton::x_plus, 1010, 1013}, {JogButton::x_minus, 1011, 1012},
        {JogButton::y_plus, 1012, 1010}, {JogButton::y_minus, 1013, 1011},
        {JogButton::z_plus, 1014, 1014}, {JogButton::z_minus, 1015, 1015},
        {JogButton::w_plus, 1016, 1016}, {JogButton::w_minus, 1017, 1017},
    };
    for (const Row& r : jogs) {
        SCOPED_TRACE(r.plain);
        EXPECT_EQ(jog_code(r.jog, 0), r.plain);
        EXPECT_EQ(jog_code(r.jog, 1), r.turned);
    }
    const StepButton steps[] = {StepButton::x_plus, StepButton::x_minus, StepButton::y_plus, StepButton::y_minus};
    // Both arrays follow the order of steps. Turning permutes these as it does the jogs: x plus
    // goes from 1030 to 1033, the plain code of y minus.
    const int plain[] = {1030, 1031, 1032, 1033}, turned[] = {1033, 1032, 1030, 1031};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(step_code(steps[i], 0), plain[i]);
        EXPECT_EQ(step_code(steps[i], 1), turned[i]);
    }
}

TEST(MachineCommands, Texts) {
    // Distances go out in whole hundredths, so 12.5 becomes 1250; turning changes the code alone.
    EXPECT_EQ(jog_command(JogButton::x_plus, 12.5, 0), "cmd(1010,1250)");
    EXPECT_EQ(jog_command(JogButton::x_plus, 12.5, 1), "cmd(1013,1250)");
    EXPECT_EQ(jog_command(JogButton::z_minus, 500.0, 1), "cmd(1015,50000)");
    EXPECT_EQ(machine_cmd(kCmdJogStop), "cmd(1004)");
    // Integer arguments pass unscaled, unlike the mm form below.
    EXPECT_EQ(machine_cmd_ints(kCmdExtended, {42}), "cmd(1028,42)");
    EXPECT_EQ(machine_cmd_ints(kCmdTransfer, {3, 4}), "cmd(1081,3,4)");
    // 150.004 is 15000.4 hundredths and goes out as 15000; the sign is kept.
    EXPECT_EQ(machine_cmd_mm(kCmdGoTo, {150.004, -20.2}), "cmd(1036,15000,-2020)");
    EXPECT_EQ(machine_cmd_mm(kCmdJobExtent, {0, 0, 1200.25, 800}), "cmd(1087,0,0,120025,80000)");
    // With a first argument of 0 the coordinates go out as zeros, whatever was passed.
    EXPECT_EQ(label_command(0, 5, 5), "cmd(1086,0,0,0)");
    EXPECT_EQ(label_command(1, 10.5, 20), "cmd(1086,1,1050,2000)");
}
