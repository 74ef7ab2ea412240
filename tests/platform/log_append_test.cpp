// Log records appended whole or not at all: a write cut short by a full disk is taken back,
// a FIFO or a folder in a log's place is refused at once, and a failed save keeps its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "support/file_size_limit.h"

namespace {

using vorn::AppendResult;

std::string content(const std::string& path) {
    std::string got;
    vorn::read_file(path, &got);
    return got;
}

// The header goes only into an empty file, in the same write as the first record.
TEST(LogAppend, HeaderOnlyIntoAnEmptyFile) {
    const std::string path = vorn::program_dir() + "header.csv";
    int err = -1;
    ASSERT_EQ(vorn::append_record(path, "h\r\n", "1\r\n", &err), AppendResult::ok);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(vorn::append_record(path, "h\r\n", "2\r\n", &err), AppendResult::ok);
    EXPECT_EQ(content(path), "h\r\n1\r\n2\r\n");
}

// A full disk once cut a send-log row after 36 bytes, and the next row was glued to it. The
// row that does not fit now leaves the file as it was, with the reason; once there is room
// the next row follows the last whole one.
TEST(LogAppend, RecordCutShortIsTakenBack) {
    const std::string path = vorn::program_dir() + "cut.csv";
    const std::string row = "\"2026-01-01\",\"12:00:00\",\"/jobs/a.plt\",\r\n";
    int err = 0;
    ASSERT_EQ(vorn::append_record(path, "", row, &err), AppendResult::ok);
    struct Case {
        const char* name;
        rlim_t limit;  // the file may grow to this size
    } cases[] = {
        {"room for a part", row.size() + 10},
        {"no room at all", row.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            vorn_test::FileSizeLimit full(c.limit);
            ASSERT_TRUE(full.ok());
            EXPECT_EQ(vorn::append_record(path, "", row, &err), AppendResult::failed);
        }
        EXPECT_EQ(err, EFBIG);
        EXPECT_EQ(content(path), row);
    }
    ASSERT_EQ(vorn::append_record(path, "", row, &err), AppendResult::ok);
    EXPECT_EQ(content(path), row + row);
}

// A FIFO named like the log once held the run at its first line until a signal came; a
// folder or a device in its place is no log either. Each is refused at once, nothing written.
TEST(LogAppend, OnlyRegularFilesAreLogs) {
    const std::string fifo = vorn::program_dir() + "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = vorn::program_dir() + "folder.csv";
    ASSERT_TRUE(vorn::make_dir(folder));
    int err = 0;
    for (const std::string& path : {fifo, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(vorn::append_record(path, "h\r\n", "row\r\n", &err), AppendResult::not_regular);
    }
    // With a reader at the other end the open succeeds; the row must still not go into it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(vorn::append_record(fifo, "h\r\n", "row\r\n", &err), AppendResult::not_regular);
    char buf[16];
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0);
    ::close(reader);
}

// The caller names a failed save by errno: the clean-up of the temporary file must leave it.
TEST(LogAppend, FailedAtomicWriteKeepsItsReason) {
    errno = 0;
    EXPECT_FALSE(vorn::write_file_atomic(vorn::program_dir() + "no/such/file", "x"));
    EXPECT_EQ(errno, ENOENT);
    const std::string path = vorn::program_dir() + "big.dat";
    {
        vorn_test::FileSizeLimit full(4);
        ASSERT_TRUE(full.ok());
        errno = 0;
        EXPECT_FALSE(vorn::write_file_atomic(path, "0123456789"));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_FALSE(vorn::file_exists(path));
}

}  // namespace
