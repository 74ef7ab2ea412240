/*
 * Writes at most one progress line per interval for the running work, and registers the sink that
 * does so.
 */
#include "app/terminal_progress.h"

#include <unistd.h>

#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"

void TerminalProgress::work_begin(const std::string& what, int64_t) {
    m_what = vorn::printable(what);
    m_last = vorn::ticks_ms();  // a short work ends before its first line
}

void TerminalProgress::work_progress(int64_t done, int64_t total) {
    if (!vorn::ticks_passed(m_last, m_interval)) return;
    m_last = vorn::ticks_ms();
    // A total of 0 or less would break the division, so such work shows its count alone; 50 of 200
    // gives 25 percent.
    if (total > 0)
        std::fputs(vorn::own_format(vorn::Own::terminal_progress, m_what.c_str(), static_cast<long long>(done),
                                    static_cast<long long>(total), static_cast<int>(done * 100 / total))
                       .c_str(),
                   m_out);
    else
        std::fprintf(m_out, "vorn: %s: %lld\n", m_what.c_str(), static_cast<long long>(done));
    std::fflush(m_out);
}

void TerminalProgress::work_end() { m_what.clear(); }

void install_terminal_progress() {
    if (!::isatty(STDERR_FILENO)) return;
    // Static because the sink is registered by address and is used after this function returns.
    static TerminalProgress sink;
    vorn::set_work_sink(&sink);
}
