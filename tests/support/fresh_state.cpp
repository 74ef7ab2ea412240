// The state every test starts from: a program folder and home of its own, and the engine as a
// fresh process builds it over them. The test main installs it; the fixtures build on it.
#include "fresh_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "import/not_read.h"
#include "machine/my_eth.h"
#include "machine/transfer.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/work.h"
#include "platform/write_report.h"

namespace {

// The process's own folder, under which each test gets one. Plain characters, so that no later
// constructor resets them: they are set before any static object is built.
char g_process_folder[4096];
pid_t g_maker = 0;  // the process that made the folder, and the only one that removes it

void remove_process_folder() {
    if (getpid() != g_maker) return;  // a forked child that calls exit leaves it to its parent
    std::error_code ec;
    std::filesystem::remove_all(g_process_folder, ec);
}

void point_home_at(const std::string& folder) {
    setenv("VORN_HOME", folder.c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    // Qt's own settings (the file dialogs' last folder) go there too.
    setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
}

// theEngine reads its program folder and settings while the static objects are built, before
// main: a test program started by hand (no VORN_HOME) would read the operator's own folder. A
// constructor of a priority below the default one runs before every static object is built.
__attribute__((constructor(101))) void make_process_folder() {
    if (const char* given = std::getenv("VORN_HOME"); given && *given) {
        std::snprintf(g_process_folder, sizeof g_process_folder, "%s", given);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(g_process_folder, sizeof g_process_folder, "%s/vorn-test.XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(g_process_folder)) {
        std::fprintf(stderr, "test main: cannot make a program folder in %s: %s\n", tmp && *tmp ? tmp : "/tmp",
                     std::strerror(errno));
        std::_Exit(1);
    }
    g_maker = getpid();
    point_home_at(g_process_folder);
    std::atexit(remove_process_folder);
}

// What a fresh process starts with, restored where a test may have left it otherwise: no sinks
// (a test that failed half way may leave its own, destroyed), nothing queued or stopped, no
// failed write remembered, and no record of a last read or job, which the send reports name.
void forget_process_hooks() {
    vorn::set_message_sink(nullptr);
    vorn::take_queued_messages();
    vorn::set_status_sink(nullptr);
    vorn::set_status_subject("");
    vorn::set_operator(nullptr);
    vorn::set_work_sink(nullptr);
    vorn::clear_stop();
    vorn::reset_write_reports();
    vorn::set_read_only_folder("");
    vorn::reset_not_read();
    job_record().clear();
}

// Built again in place as start-up builds them: the engine and the printer link have no reset
// of their own, and every member of theirs is state a test may change.
template <class T>
void rebuild(T& object) {
    object.~T();
    new (&object) T();
}

class FreshEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        forget_process_hooks();
        m_folder = std::string(g_process_folder) + "/test" + std::to_string(++m_count);
        std::error_code ec;
        if (!std::filesystem::create_directories(m_folder, ec))
            std::fprintf(stderr, "test main: cannot make the test's folder %s: %s\n", m_folder.c_str(),
                         ec ? ec.message().c_str() : "it is there already");
        point_home_at(m_folder);
        theEngine.close_all_links();  // the engine's end leaves them to the process's end
        rebuild(theEngine);
        rebuild(theMyEth());
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    std::string m_folder;
    int m_count = 0;
};

}  // namespace

namespace vorn_test {

void start_each_test_fresh() { testing::UnitTest::GetInstance()->listeners().Append(new FreshEachTest); }

}  // namespace vorn_test
