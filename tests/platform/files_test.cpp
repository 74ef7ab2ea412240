#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/binio.h"
#include "platform/files.h"
#include "platform/message.h"
#include "support/file_size_limit.h"

using namespace vorn;

TEST(Files, ProgramDirIsTheTestHome) {
    const char* home = std::getenv("VORN_HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(program_dir(), std::string(home) + "/");
}

TEST(Files, AtomicWriteReplacesWhole) {
    std::string path = program_dir() + "a.dat";
    ASSERT_TRUE(write_file_atomic(path, "first"));
    ASSERT_TRUE(write_file_atomic(path, "second"));
    std::string got;
    ASSERT_EQ(read_file(path, &got), ReadResult::ok);
    EXPECT_EQ(got, "second");
    for (const auto& f : std::filesystem::directory_iterator(program_dir()))
        EXPECT_EQ(f.path().filename().string().find(".tmp~"), std::string::npos) << f.path();
    EXPECT_FALSE(write_file_atomic(program_dir() + "no/such/dir/a.dat", "x"));
}

// Why a folder cannot take a write, as a converter that failed there does not say: nothing
// where it can, the reason where it cannot (a file size limit, which this process's own write
// would not survive, told without writing; a folder that is gone), and no probe left behind.
TEST(Files, FolderWriteErrorGivesTheReason) {
    const std::string dir = program_dir() + "probed/";
    ASSERT_TRUE(make_dir(dir));
    EXPECT_EQ(folder_write_error(dir, size_t(64) << 10), 0);
    {
        vorn_test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(folder_write_error(dir, size_t(64) << 10), EFBIG);
        EXPECT_EQ(folder_write_error(dir, 4096), 0);
    }
    EXPECT_EQ(folder_write_error(dir + "gone/", 10), ENOENT);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Files, ReadIsBounded) {
    std::string path = program_dir() + "ten.bin";
    ASSERT_TRUE(write_file_atomic(path, "0123456789"));
    std::string got;
    EXPECT_EQ(read_file(path, &got, 9), ReadResult::too_large);
    EXPECT_EQ(read_file(path, &got, 10), ReadResult::ok);
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(read_file(program_dir() + "missing", &got), ReadResult::missing);
    EXPECT_EQ(read_file(program_dir(), &got), ReadResult::not_regular);  // a folder
}

// A FIFO with no writer once held every read for ever. Each door of a read refuses a FIFO, a
// folder and a device at once, before a byte is read; a regular file still reads.
TEST(Files, SpecialFilesAreRefusedWithoutBlocking) {
    const std::string fifo = program_dir() + "pipe.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string regular = program_dir() + "plain.txt";
    ASSERT_TRUE(write_file_atomic(regular, "0123456789"));
    for (const std::string& path : {fifo, program_dir(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        std::string got = "kept";
        int fd = -1;
        size_t size = 0;
        EXPECT_EQ(open_for_reading(path, SIZE_MAX, &fd, &size), ReadResult::not_regular);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(probe_for_reading(path), ReadResult::not_regular);
        EXPECT_EQ(read_file(path, &got), ReadResult::not_regular);
        EXPECT_EQ(read_file_start(path, &got, 4), ReadResult::not_regular);
        EXPECT_EQ(got, "kept");
    }
    std::string got;
    ASSERT_EQ(read_file_start(regular, &got, 4), ReadResult::ok);
    EXPECT_EQ(got, "0123");
    ASSERT_EQ(read_file_start(regular, &got, 100), ReadResult::ok);
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(read_file_start(program_dir() + "missing", &got, 4), ReadResult::missing);
    EXPECT_EQ(probe_for_reading(regular), ReadResult::ok);
    EXPECT_EQ(not_regular_text("/x/pipe.dxf", false), "not a regular file: /x/pipe.dxf");
}

TEST(Files, SettingPathsInWindowsForm) {
    EXPECT_EQ(resolve_setting_path(".\\file\\", "/h/"), "/h/file/");
    EXPECT_EQ(resolve_setting_path("./log/", "/h/"), "/h/log/");
    EXPECT_EQ(resolve_setting_path("/abs\\x\\", "/h/"), "/abs/x/");
    EXPECT_TRUE(make_dir(program_dir() + "sub"));
    EXPECT_TRUE(make_dir(program_dir() + "sub/"));  // already there
    EXPECT_FALSE(make_dir(program_dir() + "x/y/z"));  // not recursive
}

TEST(ByteIo, CursorRefusesShortData) {
    ByteWriter w;
    w.i32(-2);
    w.f64(1.5);
    w.u16(0x1234);
    EXPECT_EQ(w.data(), std::string("\xfe\xff\xff\xff\0\0\0\0\0\0\xf8\x3f\x34\x12", 14));
    ByteReader r(w.data());
    int32_t i = 0;
    double d = 0;
    uint16_t u = 0;
    uint32_t big = 7;
    EXPECT_TRUE(r.i32(&i));
    EXPECT_TRUE(r.f64(&d));
    EXPECT_FALSE(r.u32(&big));  // only 2 bytes left
    EXPECT_EQ(big, 7u);
    EXPECT_TRUE(r.u16(&u));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(u, 0x1234);
}

TEST(Messages, QueuedUntilASinkExists) {
    take_queued_messages();
    EXPECT_EQ(message_box("early", kMsgInfo), kAnswerOk);
    EXPECT_EQ(message_box("sure?", kMsgYesNo), kAnswerNo);
    auto q = take_queued_messages();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].first, "early");

    RecordingSink sink;
    sink.answers = {kAnswerYes};
    set_message_sink(&sink);
    EXPECT_EQ(message_box("go on?", kMsgYesNo), kAnswerYes);
    EXPECT_EQ(message_box("again?", kMsgYesNo), kAnswerNo);
    set_message_sink(nullptr);
    EXPECT_TRUE(sink.saw("go on?"));
    EXPECT_EQ(sink.shown.size(), 2u);
    EXPECT_TRUE(take_queued_messages().empty());
}

// A temporary file whose writer no longer runs goes when its target is written again, and at
// start for any target; one of a running writer (another instance) or of this process stays.
TEST(Files, StaleTemporariesRemoved) {
    const std::string dir = program_dir() + "tmps/";
    ASSERT_TRUE(make_dir(dir));
    ASSERT_TRUE(make_dir(dir + "sub/"));
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    pid_t alive = fork();
    ASSERT_GE(alive, 0);
    if (alive == 0) {
        pause();
        _exit(0);
    }
    auto tmp = [](const std::string& name, pid_t pid, int n) { return name + ".tmp~" + std::to_string(pid) + "." + std::to_string(n); };
    const std::string files[] = {tmp(dir + "a.dat", gone, 0), tmp(dir + "a.dat", gone, 7), tmp(dir + "b.dat", gone, 1),
                                 tmp(dir + "a.dat", alive, 2), tmp(dir + "a.dat", getpid(), 999),
                                 tmp(dir + "sub/c.dat", gone, 3), dir + "a.dat.tmp~x.1", dir + "notes.tmp~"};
    for (const std::string& f : files) ASSERT_TRUE(write_file_atomic(f, "x"));
    ASSERT_TRUE(write_file_atomic(dir + "a.dat", "new"));
    auto there = [](const std::string& f) { return file_exists(f); };
    EXPECT_FALSE(there(files[0]));
    EXPECT_FALSE(there(files[1]));
    EXPECT_TRUE(there(files[2]));  // another target
    EXPECT_TRUE(there(files[3]));  // its writer still runs
    EXPECT_TRUE(there(files[4]));  // this process's own
    EXPECT_TRUE(there(files[5]));
    EXPECT_EQ(remove_stale_temporaries(program_dir(), {}, 3), 2);
    EXPECT_FALSE(there(files[2]));
    EXPECT_FALSE(there(files[5]));
    for (size_t i : {3u, 4u, 6u, 7u}) EXPECT_TRUE(there(files[i])) << files[i];
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    EXPECT_EQ(remove_stale_temporaries(dir, "a.dat"), 1);
    EXPECT_FALSE(there(files[3]));
}
