// The batch run's progress on the terminal: how far the read and the transfer are, as whole
// lines on standard error at most once a second. Installed only when standard error is a
// terminal, so a log file or a pipe receives no progress lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/work.h"

class TerminalProgress : public vorn::WorkSink {
public:
    // out: where the lines go; interval_ms: the least time between two lines of one work.
    explicit TerminalProgress(std::FILE* out = stderr, uint32_t interval_ms = 1000)
        : m_out(out), m_interval(interval_ms) {}
    void work_begin(const std::string& what, int64_t total) override;
    void work_progress(int64_t done, int64_t total) override;
    void work_end() override;

private:
    std::FILE* m_out;
    uint32_t m_interval;
    std::string m_what;
    uint32_t m_last = 0;
};

// Installs a TerminalProgress for the life of the process when standard error is a terminal.
void install_terminal_progress();
