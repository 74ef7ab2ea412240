// The batch run's progress lines: whole lines, at most one per interval, none for work that
// ends sooner, and none at all when standard error is no terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/terminal_progress.h"
#include "engine/engine.h"
#include "platform/held_clock.h"
#include "platform/ticks.h"
#include "platform/work.h"

namespace {

std::string written(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
    return s;
}

int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(TerminalProgress, AtMostOneLinePerInterval) {
    struct Case {
        const char* name;
        uint32_t interval_ms;
        uint32_t run_ms;
        int min_lines, max_lines;
        int language;
        const char* count;  // the count's words in that language
    } cases[] = {
        {"work shorter than the interval says nothing", 1000, 300, 0, 0, 2, ""},
        {"long work reports about once an interval", 200, 1500, 2, 8, 2, " of 1000 ("},
        {"in Chinese", 200, 1500, 2, 8, 0, ", 共 1000 ("},
    };
    const int kept = theEngine.m_language;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_language = c.language;
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        TerminalProgress sink(f, c.interval_ms);
        vorn::WorkSink* old = vorn::set_work_sink(&sink);
        {
            // The work's millisecond steps move the clock, so the lines are counted against the
            // time the work took by its own account, however busy the machine.
            vorn::HeldClock clock;
            vorn::WorkScope outer("read big.plt", 1000);
            vorn::WorkScope inner("read part", 10);  // only the outermost one is shown
            for (uint32_t ms = 0; ms < c.run_ms; ++ms) {
                inner.step(5);
                outer.step(int64_t(ms) * 1000 / c.run_ms);
                vorn::sleep_ms(1);
            }
        }
        vorn::set_work_sink(old);
        const std::string out = written(f);
        std::fclose(f);
        EXPECT_GE(lines(out), c.min_lines) << out;
        EXPECT_LE(lines(out), c.max_lines) << out;
        if (lines(out) > 0) {
            EXPECT_EQ(out.rfind("vorn: read big.plt: ", 0), 0u) << out;
            EXPECT_NE(out.find(c.count), std::string::npos) << out;
            EXPECT_EQ(out.find("read part"), std::string::npos) << out;
        }
    }
    theEngine.m_language = kept;
}

// Output into a log file or a pipe carries no progress lines.
TEST(TerminalProgress, NotInstalledWithoutTerminal) {
    if (::isatty(STDERR_FILENO)) GTEST_SKIP() << "standard error is a terminal here";
    vorn::WorkSink* old = vorn::set_work_sink(nullptr);
    install_terminal_progress();
    EXPECT_EQ(vorn::set_work_sink(old), nullptr);
}

}  // namespace
