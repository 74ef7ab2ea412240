// The command-line tools' message sink: every message a line on stderr, answered OK.
#pragma once

#include <cstdio>
#include <string>

#include "platform/message.h"

class StderrSink : public vorn::MessageSink {
public:
    int show(const std::string& text, int) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return vorn::kAnswerOk;
    }
};
