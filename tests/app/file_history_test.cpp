// The file history store: the bytes of one entry's file, what the list gives back, deleting an
// entry, the store switched off, files longer than an entry holds, and saves cut short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "app/file_history.h"
#include "engine_fixture.h"
#include "file_size_limit.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ticks.h"

namespace {

class FileHistoryTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_history_on = 1;
        theEngine.m_log_dir = theEngine.m_exe_dir + "logfile/";
        std::filesystem::remove_all(theEngine.m_log_dir);
    }
    static std::string store(int n) {
        std::string s;
        if (vorn::read_file(vorn::join_path(theEngine.m_log_dir, std::to_string(n) + ".txt"), &s) != vorn::ReadResult::ok)
            return "<none>";
        return s;
    }
    static std::string entry_file(const std::string& utf8) { return "\xFF\xFE" + vorn::utf8_to_utf16le(utf8); }
};

TEST_F(FileHistoryTest, StoreFileIsMarkAndUtf16WithoutTerminator) {
    std::vector<std::string> list = {"/d/图a.plt"};
    EXPECT_EQ(vorn::SyncHistoryFiles(theEngine, list, 1), 0);
    const std::string expected("\xFF\xFE/\0d\0/\0\xFE\x56\x61\0.\0p\0l\0t\0", 20);
    EXPECT_EQ(store(0), expected);
    EXPECT_EQ(store(1), "<none>");
}

TEST_F(FileHistoryTest, AddingKeepsFifteenNewestAndReadsThemBack) {
    std::vector<std::string> list;
    for (const char* p : {"A", "B", "A", "A"}) vorn::add_history_entry(theEngine, list, p);
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "A"}));

    list.clear();
    for (int i = 0; i < 16; ++i) vorn::add_history_entry(theEngine, list, "f" + std::to_string(i) + ".dxf");
    EXPECT_EQ(list.size(), 16u);  // the run keeps the sixteenth, the store does not
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(theEngine.m_log_dir)) files += f.is_regular_file();
    EXPECT_EQ(files, 15);
    std::vector<std::string> again;
    vorn::SyncHistoryFiles(theEngine, again, 0);
    ASSERT_EQ(again.size(), 15u);
    EXPECT_EQ(again.front(), "f15.dxf");
    EXPECT_EQ(again.back(), "f1.dxf");
}

TEST_F(FileHistoryTest, DeletingRewritesTheRestAndRemovesTheLastFile) {
    std::vector<std::string> list = {"e0", "e1", "e2", "e3", "e4"};
    vorn::SyncHistoryFiles(theEngine, list, 1);
    list.erase(list.begin() + 2);
    vorn::SyncHistoryFiles(theEngine, list, 1);
    const char* expected[] = {"e0", "e1", "e3", "e4"};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(store(n), entry_file(expected[n])) << n;
    EXPECT_EQ(store(4), "<none>");
}

TEST_F(FileHistoryTest, SwitchedOffNeitherReadsNorWrites) {
    std::vector<std::string> list = {"kept"};
    vorn::SyncHistoryFiles(theEngine, list, 1);
    theEngine.m_history_on = 0;
    list = {"new", "kept"};
    EXPECT_EQ(vorn::SyncHistoryFiles(theEngine, list, 1), 1);
    std::vector<std::string> read;
    EXPECT_EQ(vorn::SyncHistoryFiles(theEngine, read, 0), 1);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(store(0), entry_file("kept"));
    EXPECT_EQ(store(1), "<none>");
}

TEST_F(FileHistoryTest, EmptyAndMarkOnlyFilesAreNoEntries) {
    std::filesystem::create_directories(theEngine.m_log_dir);
    vorn::write_file_atomic(theEngine.m_log_dir + "0.txt", "\xFF\xFE");
    vorn::write_file_atomic(theEngine.m_log_dir + "1.txt", "");
    vorn::write_file_atomic(theEngine.m_log_dir + "3.txt", entry_file("third"));
    std::vector<std::string> list;
    vorn::SyncHistoryFiles(theEngine, list, 0);
    EXPECT_EQ(list, std::vector<std::string>{"third"});
}

// A FIFO as an entry's file once held the history's start for ever: it is named and no entry,
// the entries around it read.
TEST_F(FileHistoryTest, FifoEntryFileIsNamedAndSkipped) {
    std::filesystem::create_directories(theEngine.m_log_dir);
    vorn::write_file_atomic(theEngine.m_log_dir + "0.txt", entry_file("first"));
    const std::string fifo = theEngine.m_log_dir + "1.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    vorn::write_file_atomic(theEngine.m_log_dir + "2.txt", entry_file("third"));
    std::vector<std::string> list;
    vorn::SyncHistoryFiles(theEngine, list, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"first", "third"}));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(sink.saw("not a regular file: " + fifo) || sink.saw("不是普通文件: " + fifo)) << sink.shown[0].text;
}

// A folder nobody can create files in (root included), or a full disk: the store stops and
// switches itself off, as it always has, but no longer in silence: the operator is told which
// file failed, why, and that the history is off. A folder that cannot be made is said so too.
TEST_F(FileHistoryTest, UnwritableStoreSwitchesTheHistoryOffAndSaysSo) {
    const std::string logfile = theEngine.m_exe_dir + "logfile/";
    struct Case {
        std::string folder;
        rlim_t limit;  // 0: none
        const char* reason;
        bool made;
    } cases[] = {
        {"/proc/", 0, "No such file or directory", true},
        {"/proc/vorn-history/", 0, "No such file or directory", false},
        {logfile, 8, "File too large", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        theEngine.m_history_on = 1;
        theEngine.m_log_dir = c.folder;
        std::filesystem::create_directories(logfile);
        sink.shown.clear();
        std::vector<std::string> list = {"a", "b"};
        {
            std::optional<vorn_test::FileSizeLimit> full;
            if (c.limit) {
                ASSERT_TRUE(full.emplace(c.limit).ok());
            }
            EXPECT_EQ(vorn::SyncHistoryFiles(theEngine, list, 1), 0);
        }
        EXPECT_EQ(theEngine.m_history_on, 0);
        ASSERT_FALSE(sink.shown.empty());
        if (!c.made) {
            EXPECT_EQ(sink.shown[0].text, "cannot make the log folder " + c.folder + ": " + c.reason);
        }
        EXPECT_EQ(sink.shown.back().text, "cannot write " + c.folder + "history.new: " + c.reason +
                                              "; the file history is now off (the history page switches it on again)");
    }
}

// A file longer than an entry gives its first 4095 UTF-16 units, never half a character.
TEST_F(FileHistoryTest, LongStoreFileGivesItsBeginning) {
    const std::string units4095(4095, 'x');
    const std::string four_byte = "\xF0\x9F\x98\x80";  // two UTF-16 units
    struct Case {
        std::string stored, expected;
    } cases[] = {
        {units4095, units4095},
        {units4095 + "tail", units4095},
        {std::string(4094, 'x') + four_byte + "y", std::string(4094, 'x')},
        {std::string(4093, 'x') + four_byte + "y", std::string(4093, 'x') + four_byte},
    };
    std::filesystem::create_directories(theEngine.m_log_dir);
    for (const Case& c : cases) {
        vorn::write_file_atomic(theEngine.m_log_dir + "0.txt", entry_file(c.stored));
        std::vector<std::string> list;
        vorn::SyncHistoryFiles(theEngine, list, 0);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], c.expected) << c.stored.size();
    }
}

// A save cut short after its whole list was put down: the next read gives that list and
// finishes the numbered files.
TEST_F(FileHistoryTest, SaveCutShortIsFinishedByTheNextRead) {
    std::vector<std::string> old_list = {"o0", "o1", "o2"};
    vorn::SyncHistoryFiles(theEngine, old_list, 1);
    const std::string journal = theEngine.m_log_dir + "history.new";
    ASSERT_TRUE(vorn::write_file_atomic(journal, "\xFF\xFE" + vorn::utf8_to_utf16le("n0") + std::string(2, '\0') +
                                                     vorn::utf8_to_utf16le("图n1") + std::string(2, '\0')));
    std::vector<std::string> list;
    vorn::SyncHistoryFiles(theEngine, list, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"n0", "图n1"}));
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(store(0), entry_file("n0"));
    EXPECT_EQ(store(1), entry_file("图n1"));
    EXPECT_EQ(store(2), "<none>");

    // A journal that is no whole list (its last entry unended) is passed over.
    ASSERT_TRUE(vorn::write_file_atomic(journal, "\xFF\xFE" + vorn::utf8_to_utf16le("half")));
    list.clear();
    vorn::SyncHistoryFiles(theEngine, list, 0);
    EXPECT_EQ(list, (std::vector<std::string>{"n0", "图n1"}));
}

// A process killed while it saves, again and again: each read finds the old list or the new
// one whole, never entries of both.
TEST_F(FileHistoryTest, KillDuringTheSaveLeavesOneListWhole) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 15; ++i) a.push_back("a" + std::to_string(i));
    for (int i = 0; i < 9; ++i) b.push_back("b" + std::to_string(i));
    // The kills fall anywhere in three saves' time, most of them inside a save.
    const uint32_t t0 = vorn::ticks_ms();
    vorn::SyncHistoryFiles(theEngine, a, 1);
    const uint32_t save_us = std::max<uint32_t>(1, vorn::ticks_ms() - t0) * 1000;
    std::mt19937 rng(69);
    int mid_save = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                vorn::SyncHistoryFiles(theEngine, b, 1);
                vorn::SyncHistoryFiles(theEngine, a, 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (3 * save_us)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        mid_save += std::filesystem::exists(theEngine.m_log_dir + "history.new");
        std::vector<std::string> read;
        vorn::SyncHistoryFiles(theEngine, read, 0);
        ASSERT_TRUE(read == a || read == b) << "round " << round << ": " << read.size() << " entries";
    }
    // How many kills came while a save was under way (informative: it depends on the machine).
    std::printf("kills while a saved list stood apart from its files: %d of 20 (a save takes %u ms)\n", mid_save, save_us / 1000);
}

}  // namespace
