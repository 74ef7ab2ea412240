// A scripted operator that runs a check at the moment the program is told to quit, so the
// tests of a restart see what had happened by then.
#pragma once

#include <functional>

#include "platform/operator.h"

class QuitWatch : public vorn::ScriptedOperator {
public:
    std::function<void()> on_quit;
    void quit(int code) override {
        ScriptedOperator::quit(code);
        if (on_quit) on_quit();
    }
};
