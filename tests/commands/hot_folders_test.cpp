// The monitor folder scan: what is read, what is archived into "old" and what stays; the
// report; and, with a writer dropping files while the scans run, that no file is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "commands/vorn_doc.h"
#include "import/frame.h"
#include "command_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "quoted_data.h"

namespace fs = std::filesystem;

namespace {

// HPGL at 40 units a millimetre: a w x h mm rectangle at the origin.
std::string rect_plt(int w, int h) {
    return "IN;SP1;PU0,0;PD" + std::to_string(w * 40) + ",0," + std::to_string(w * 40) + "," + std::to_string(h * 40) +
           ",0," + std::to_string(h * 40) + ",0,0;";
}
constexpr const char* kDxfLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n21\n40\n0\nENDSEC\n0\nEOF\n";

class HotFoldersTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_monitor_plt = 1;
        e.m_monitor_dxf = 1;
        e.m_monitor_hpg = 1;
        e.m_del_monitor = 0;
        e.m_instance_mode = 0;
        e.m_add_file = 0;
        e.m_plt_rate = 1;
        fs::remove_all(e.m_monitor_dir);
        fs::create_directories(e.m_old_dir);
        fs::remove(e.m_exe_dir + "title.txt");
    }
    void TearDown() override {
        fs::permissions(theEngine.m_old_dir, fs::perms::owner_all);
        CommandTest::TearDown();
    }
    static std::string put(const std::string& name, const std::string& bytes, long long mtime = 0) {
        std::string path = theEngine.m_monitor_dir + name;
        EXPECT_TRUE(vorn::write_file_atomic(path, bytes));
        if (mtime) set_mtime(path, mtime);
        return path;
    }
    static void set_mtime(const std::string& path, long long sec) {
        timespec t[2] = {{sec, 0}, {sec, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
    }
    // As if the file's last write were ms ago: a writer that has stood still that long.
    static void age(const std::string& name, long ms) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        long long ns = now.tv_sec * 1000000000LL + now.tv_nsec - ms * 1000000LL;
        timespec t[2] = {{ns / 1000000000LL, ns % 1000000000LL}, {ns / 1000000000LL, ns % 1000000000LL}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (theEngine.m_monitor_dir + name).c_str(), t, 0), 0);
    }
    // The output lines since the line numbered from, as one text.
    std::string lines_since(size_t from) const {
        std::string text;
        const auto all = status.lines();
        for (size_t i = from; i < all.size(); ++i) text += all[i].text + "\n";
        return text;
    }
    static size_t count_of(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::string send_log() {
        std::string log;
        if (doc.MakeLogFolders() == 0) vorn::read_file(doc.m_log_dirs[2] + "sendlog.csv", &log);
        return log;
    }
    static bool in_folder(const std::string& name) { return fs::exists(theEngine.m_monitor_dir + name); }
    static bool in_old(const std::string& name) { return fs::exists(theEngine.m_old_dir + name); }
    static std::vector<std::string> old_names() {
        std::vector<std::string> v;
        for (auto& de : fs::directory_iterator(theEngine.m_old_dir)) v.push_back(de.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

};

TEST_F(HotFoldersTest, EmptyFolderReadsNothing) {
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_TRUE(old_names().empty());
}

TEST_F(HotFoldersTest, FirstSightIsTheBaselineATouchReadsIt) {
    put("a.plt", rect_plt(10, 10), 1000000);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_TRUE(in_folder("a.plt"));
    set_mtime(theEngine.m_monitor_dir + "a.plt", 1000100);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
    EXPECT_TRUE(in_folder("a.plt"));  // the last file stays
    EXPECT_EQ(doc.GetTitle(), theEngine.m_monitor_dir + "a.plt");
    EXPECT_EQ(theEngine.m_job_name, "a");
}

// A file dropped into the folder after a scan found it empty is new: it is read once it has
// stood still for 2 s, not while its last write is more recent than that (a writer that closes
// the file between appends pauses for a second or so).
TEST_F(HotFoldersTest, FirstFileAfterAnEmptyScanIsRead) {
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    put("a.plt", rect_plt(10, 10));
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    age("a.plt", 1500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_TRUE(in_folder("a.plt"));
    EXPECT_TRUE(old_names().empty());
    age("a.plt", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
}

// A writer that holds its file open and pauses longer than a tick: the file, whatever its
// time, is taken only once the writer has closed it, and then whole.
TEST_F(HotFoldersTest, FileHeldOpenByItsWriterWaitsForTheClose) {
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    const std::string path = theEngine.m_monitor_dir + "held.plt";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string first = "IN;SP1;PU0,0;PD400,0;", rest = "PD400,400,0,400,0,0;";
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    age("held.plt", 5000);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_TRUE(in_folder("held.plt"));
    ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(fd);
    age("held.plt", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    ASSERT_EQ(theEngine.piece_count(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->plines[0]->count(), 5);
}

// The file last read, written again: with the same bytes (a touch, a writer's last empty
// write) it is no new job; with other bytes it is one, and the output says so.
TEST_F(HotFoldersTest, FileRewrittenAfterItsReadIsANewJobOnlyWhenItsBytesDiffer) {
    Cengine& e = theEngine;
    e.m_language = 2;
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    put("a.plt", rect_plt(10, 10), 1000100);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    const size_t from = status.lines().size();
    put("a.plt", rect_plt(10, 10), 1000300);  // the same bytes again, a new time
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    set_mtime(e.m_monitor_dir + "a.plt", 1000400);
    ::chmod((e.m_monitor_dir + "a.plt").c_str(), 0600);  // a new status-change time
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(lines_since(from).find("changed after it was sent"), std::string::npos);
    put("a.plt", rect_plt(30, 10), 1000500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(count_of(lines_since(from), "changed after it was sent: a.plt"), 1u) << lines_since(from);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
}

// Files refused, each dropped alone into the folder once whole: each is named once with the
// reason the command line gives for the same file (an output line and one line of the send log)
// and moved into "old"; later calls say nothing more of it.
TEST_F(HotFoldersTest, RefusedFilesAreNamedOnceAndArchived) {
    Cengine& e = theEngine;
    e.m_language = 2;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"garbage.plt", std::string("\x01\x02\xff\xfe\x00garbage", 12), "no graph in file: garbage.plt"},
        {"text.plt", "Dear operator,\nthis is a letter, not a drawing.\n", "no graph in file: text.plt"},
        {"nan.plt", "IN;SP1;PU0,0;PDnan,nan,nan,nan;", "format error!"},
        {"garbage.dxf", "not a dxf at all\n", ""},
        {"empty.plt", "", "empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CvornDoc d;
        EXPECT_EQ(d.ReadMonitorFolders(1), 0);
        const size_t from = status.lines().size();
        put(c.name, c.bytes);
        age(c.name, 3000);
        for (int call = 0; call < 4; ++call) EXPECT_EQ(d.ReadMonitorFolders(1), 0);
        const std::string out = lines_since(from);
        EXPECT_EQ(count_of(out, std::string("refused, moved to old: ") + c.name + ": " + c.reason), 1u) << out;
        size_t naming = 0;  // lines that name the file
        for (const auto& l : status.lines()) naming += l.text.find(c.name) != std::string::npos;
        EXPECT_EQ(naming, 1u) << out;
        EXPECT_FALSE(in_folder(c.name));
        EXPECT_TRUE(in_old(c.name));
        std::string log;
        ASSERT_EQ(d.MakeLogFolders(), 0);
        vorn::read_file(d.m_log_dirs[2] + "sendlog.csv", &log);
        EXPECT_EQ(count_of(log, e.m_monitor_dir + c.name), 1u) << log;
        TearDown();
    }
}

// A DXF without its EOF is still being written, however long its writer pauses: it is left in
// the folder and not read; once it stayed so for a minute it is named once ("incomplete"), and
// still left. Finished, it is read. The guard: a whole DXF beside it is read as usual.
TEST_F(HotFoldersTest, DxfWithoutItsEndIsLeftAndNamedOnceAfterAMinute) {
    Cengine& e = theEngine;
    e.m_language = 2;
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    const size_t from = status.lines().size(), boxes = sink.shown.size();
    const std::string cut = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n21\n40\n0\nENDSEC\n";
    put("short.dxf", cut);
    age("short.dxf", 5000);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_TRUE(in_folder("short.dxf"));
    EXPECT_EQ(lines_since(from).find("short.dxf"), std::string::npos) << lines_since(from);
    put("whole.dxf", kDxfLine);
    age("whole.dxf", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "whole.dxf");
    EXPECT_TRUE(in_folder("short.dxf"));  // not cleared as unread
    age("short.dxf", 61000);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(count_of(lines_since(from), "short.dxf"), 1u) << lines_since(from);
    EXPECT_EQ(count_of(lines_since(from), "incomplete, left in the folder: short.dxf"), 1u) << lines_since(from);
    EXPECT_EQ(count_of(send_log(), e.m_monitor_dir + "short.dxf"), 1u) << send_log();
    EXPECT_TRUE(in_folder("short.dxf"));
    EXPECT_EQ(sink.shown.size(), boxes);
    put("short.dxf", cut + "0\nEOF\n");
    age("short.dxf", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "short.dxf");
}

// After an earlier read: which new file is read and where the others go.
TEST_F(HotFoldersTest, OneFileReadTheOthersArchivedUnread) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* read;
        std::vector<std::string> archived;
    };
    const Case cases[] = {
        {"two plt", {{"a.plt", rect_plt(10, 10)}, {"b.plt", rect_plt(20, 10)}}, "a.plt", {"b.plt"}},
        {"plt and dxf", {{"a.plt", rect_plt(10, 10)}, {"c.dxf", kDxfLine}}, "a.plt", {"c.dxf"}},
        {"upper-case mask", {{"B.PLT", rect_plt(10, 10)}, {"c.Dxf", kDxfLine}}, "B.PLT", {"c.Dxf"}},
        {"dxf alone", {{"c.dxf", kDxfLine}}, "c.dxf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CvornDoc d;
        put("base.plt", rect_plt(5, 5), 1000000);
        ASSERT_EQ(d.ReadMonitorFolders(1), 0);  // the baseline
        ASSERT_TRUE(fs::remove(theEngine.m_monitor_dir + "base.plt"));
        for (auto& [n, bytes] : c.files) put(n, bytes, 1000200);
        EXPECT_EQ(d.ReadMonitorFolders(1), 1);
        EXPECT_EQ(d.GetTitle(), theEngine.m_monitor_dir + c.read);
        EXPECT_TRUE(in_folder(c.read));
        EXPECT_EQ(old_names(), c.archived);
        TearDown();
    }
}

TEST_F(HotFoldersTest, DelMonitorReadsWithoutTestAndClearsEverything) {
    theEngine.m_del_monitor = 1;
    put("a.plt", rect_plt(10, 10), 1000000);
    put("b.plt", rect_plt(20, 10), 1000000);
    put("c.dxf", kDxfLine, 1000000);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), theEngine.m_monitor_dir + "a.plt");
    EXPECT_EQ(old_names(), (std::vector<std::string>{"a.plt", "b.plt", "c.dxf"}));
}

TEST_F(HotFoldersTest, MenuPathReadsWithoutTheChangeTest) {
    put("a.plt", rect_plt(10, 10), 1000000);
    EXPECT_EQ(doc.ReadMonitorFolders(0), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
}

// The nc, zzf, pce and json types are read by their readers, one file per call in the scan's
// order; zzf, pce and json even with every monitor switch off. The file read stays the last one.
TEST_F(HotFoldersTest, CutterPathListPceAndPatternFilesAreRead) {
    struct Case {
        const char* fixture;
        const char* name;
        bool switches_off;
    };
    const Case cases[] = {{"handwritten_nc.nc", "a.nc", false},
                          {"handwritten.zzf", "b.zzf", true},
                          {"ezdxf_sample_v4.pce", "c.pce", true},
                          {"handwritten_pattern.json", "d.json", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(theEngine.m_monitor_dir);
        fs::create_directories(theEngine.m_old_dir);
        theEngine.new_document(nullptr);
        doc.OnNewDocument();
        if (c.switches_off) theEngine.m_monitor_plt = theEngine.m_monitor_dxf = theEngine.m_monitor_hpg = 0;
        std::string bytes;
        ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/import/" + c.fixture, &bytes), vorn::ReadResult::ok);
        put(c.name, bytes, 1000000);
        EXPECT_EQ(doc.ReadMonitorFolders(0), 1);
        EXPECT_GT(theEngine.piece_count(), 0);
        EXPECT_EQ(doc.GetTitle(), theEngine.m_monitor_dir + c.name);
        EXPECT_EQ(doc.m_monitor_last_file, "monitor\"" + theEngine.m_monitor_dir + c.name + "\"");
    }
}

// With its switch off the nc type is left alone.
TEST_F(HotFoldersTest, NcWaitsForItsSwitch) {
    theEngine.m_monitor_hpg = 0;
    std::string bytes;
    ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/import/handwritten_nc.nc", &bytes), vorn::ReadResult::ok);
    put("a.nc", bytes, 1000000);
    EXPECT_EQ(doc.ReadMonitorFolders(0), 0);
    EXPECT_TRUE(in_folder("a.nc"));
}

TEST_F(HotFoldersTest, ReportLineAndTitleFile) {
    theEngine.m_instance_mode = 2;
    put("r.plt",
        "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU400,400;PD800,400;PU1200,400;PD1600,400;", 1000000);
    EXPECT_EQ(doc.ReadMonitorFolders(0), 1);
    const std::string path = theEngine.m_monitor_dir + "r.plt";
    // The report, then what was read for the unattended runs' output.
    const auto panes = status.panes();
    ASSERT_GE(panes.size(), 2u);
    EXPECT_NE(panes[panes.size() - 2].text.find("monitor\"" + path + "\"(dX=100.00,dY=50.00),min(0.00,0.00),line:3"),
              std::string::npos)
        << panes[panes.size() - 2].text;
    EXPECT_NE(last_pane().find("3 "), std::string::npos) << last_pane();
    std::string title;
    ASSERT_EQ(vorn::read_file(theEngine.m_exe_dir + "title.txt", &title), vorn::ReadResult::ok);
    EXPECT_EQ(title.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(title.size(), 2 + 2 * path.size());
}

// A name already taken in "old" keeps what is there; the newcomer takes the retry name, which
// fits the file system's 255-byte limit even when the name itself uses it all.
TEST_F(HotFoldersTest, NameTakenInOldTakesTheRetryName) {
    const std::string longest = std::string(251, 'n') + ".plt", wide = std::string(248, 'w') + "\xe5\x9b\xbe.plt";
    vorn_test::quoted_data("\xe5\x9b\xbe");
    // Written in place: a temporary name beside a name of 255 bytes would pass the limit.
    auto write = [](const std::string& path, const std::string& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.size();
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        set_mtime(path, 1000000);
    };
    for (const std::string& name : {std::string("b.plt"), longest, wide}) {
        SCOPED_TRACE(name.size());
        SetUp();
        CvornDoc d;
        write(theEngine.m_old_dir + name, "earlier");
        put("a.plt", rect_plt(10, 10), 1000000);
        write(theEngine.m_monitor_dir + name, "newer");
        theEngine.m_del_monitor = 1;
        EXPECT_EQ(d.ReadMonitorFolders(1), 1);
        std::string kept;
        ASSERT_EQ(vorn::read_file(theEngine.m_old_dir + name, &kept), vorn::ReadResult::ok);
        EXPECT_EQ(kept, "earlier");
        auto names = old_names();
        ASSERT_EQ(names.size(), 3u);
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
        names.erase(std::remove(names.begin(), names.end(), "a.plt"), names.end());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_LE(names[0].size(), 255u);
        EXPECT_EQ(names[0].rfind(name.substr(0, 1), 0), 0u) << names[0];
        EXPECT_TRUE(vorn::iends_with(names[0], ".plt"));
        EXPECT_FALSE(in_folder(name));
        TearDown();
    }
}

// "old" made into something nothing can be moved into (a file in its place, which stops root
// as well as anyone): every file read is still counted (and so sent), is named once with the
// reason it stays, and is never read again while it stays the same; changed to other bytes it
// is a new job. A removed "old" is made again.
TEST_F(HotFoldersTest, FilesThatCannotBeMovedAreNamedOnceAndNeverReadTwice) {
    Cengine& e = theEngine;
    e.m_language = 2;
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    ASSERT_EQ(e.m_old_dir, e.m_monitor_dir + "old/");
    fs::remove_all(e.m_old_dir);
    ASSERT_TRUE(vorn::write_file_atomic(e.m_monitor_dir + "old", "in the way"));
    std::map<std::string, int> reads;
    auto calls = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (doc.ReadMonitorFolders(1) > 0) ++reads[doc.GetTitle()];
    };
    const size_t from = status.lines().size();
    put("a.plt", rect_plt(10, 10), 1000000);
    calls(3);
    put("b.plt", rect_plt(20, 10), 1000000);
    calls(3);
    put("c.dxf", kDxfLine, 1000000);
    calls(10);
    for (const char* n : {"a.plt", "b.plt", "c.dxf"}) EXPECT_EQ(reads[e.m_monitor_dir + n], 1) << n;
    const std::string out = lines_since(from);
    for (const char* n : {"a.plt", "b.plt"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(count_of(out, std::string("cannot move ") + n + " into old/: "), 1u) << out;
        EXPECT_TRUE(in_folder(n));
        EXPECT_EQ(count_of(send_log(), e.m_monitor_dir + n), 1u) << send_log();
    }
    EXPECT_EQ(out.find("not read"), std::string::npos) << out;
    EXPECT_EQ(out.find("MoveFileEx"), std::string::npos) << out;

    put("a.plt", rect_plt(30, 10), 1000100);  // other bytes: a new job, named as such
    calls(3);
    EXPECT_EQ(reads[e.m_monitor_dir + "a.plt"], 2);
    EXPECT_EQ(count_of(lines_since(from), "changed after it was sent: a.plt"), 1u) << lines_since(from);

    // The file out of the way and "old" not there: made again at the next move.
    ASSERT_TRUE(fs::remove(e.m_monitor_dir + "old"));
    put("d.plt", rect_plt(40, 10), 1000200);
    calls(3);
    EXPECT_EQ(reads[e.m_monitor_dir + "d.plt"], 1);
    EXPECT_TRUE(in_old("a.plt"));
    EXPECT_TRUE(in_old("b.plt"));
    EXPECT_TRUE(in_old("c.dxf"));
    EXPECT_EQ(reads.size(), 4u);
}

// A sparse file of 2 GB is refused for its size before a byte of it is read or hashed, with the
// command line's reason.
TEST_F(HotFoldersTest, FileTooLargeIsRefusedBeforeItIsRead) {
    Cengine& e = theEngine;
    e.m_language = 2;
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    const std::string path = e.m_monitor_dir + "big.plt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
    ::close(fd);
    age("big.plt", 2500);
    const size_t from = status.lines().size();
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(count_of(lines_since(from), "refused, moved to old: big.plt: file too large"), 1u) << lines_since(from);
    EXPECT_EQ(vorn::file_refusal(e.m_old_dir + "big.plt", ImportFrom::command_line, false), "file too large");
    EXPECT_EQ(vorn::file_refusal(e.m_old_dir + "big.plt", ImportFrom::command_line, true), "文件太大");
}

TEST_F(HotFoldersTest, UnwritableOldKeepsTheFilesInTheFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    put("a.plt", rect_plt(10, 10), 1000000);
    put("b.plt", rect_plt(20, 10), 1000000);
    fs::permissions(theEngine.m_old_dir, fs::perms::owner_read | fs::perms::owner_exec);
    theEngine.m_del_monitor = 1;
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);  // a failed move never costs the job
    EXPECT_TRUE(in_folder("a.plt"));
    EXPECT_TRUE(in_folder("b.plt"));
    EXPECT_NE(last_pane().find("into old/: Permission denied"), std::string::npos);
}

// Two hpgl files written in the same second: the second is still new.
TEST_F(HotFoldersTest, SameSecondDifferentFileIsNew) {
    put("base.hpgl", rect_plt(5, 5), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 0);
    ASSERT_TRUE(fs::remove(theEngine.m_monitor_dir + "base.hpgl"));
    put("x.hpgl", rect_plt(10, 10), 1000300);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    put("y.hpgl", rect_plt(20, 10), 1000300);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), theEngine.m_monitor_dir + "y.hpgl");
    EXPECT_EQ(old_names(), (std::vector<std::string>{"x.hpgl"}));
}

// A file read earlier is not read again once another type's file became the last one.
TEST_F(HotFoldersTest, EarlierFileIsNotReadAgainAfterAnotherType) {
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    put("a.plt", rect_plt(10, 10), 1000500);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    put("b.hpgl", rect_plt(20, 10), 1000500);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), theEngine.m_monitor_dir + "b.hpgl");
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(old_names(), (std::vector<std::string>{"a.plt"}));
}

TEST_F(HotFoldersTest, LongPathIsHeldWhole) {
    Cengine& e = theEngine;
    std::string dir = e.m_exe_dir;
    for (int i = 0; i < 8; ++i) dir += std::string(60, char('a' + i)) + "/";
    fs::create_directories(dir + "old");
    const std::string saved = e.m_monitor_dir, saved_old = e.m_old_dir;
    e.m_monitor_dir = dir;
    e.m_old_dir = dir + "old/";
    const std::string name = std::string(100, 'n') + ".plt";
    ASSERT_TRUE(vorn::write_file_atomic(dir + name, rect_plt(10, 10)));
    ASSERT_TRUE(vorn::write_file_atomic(dir + "z.plt", rect_plt(10, 10)));
    set_mtime(dir + "z.plt", 1000000);  // its writer long done
    EXPECT_EQ(doc.ReadMonitorFolders(0), 1);
    EXPECT_GT((dir + name).size(), 500u);
    EXPECT_EQ(doc.GetTitle(), dir + name);
    EXPECT_TRUE(fs::exists(dir + "old/z.plt"));
    e.m_monitor_dir = saved;
    e.m_old_dir = saved_old;
}

TEST_F(HotFoldersTest, ReentryReturnsAtOnce) {
    put("a.plt", rect_plt(10, 10), 1000000);
    doc.m_monitor_busy = 1;
    EXPECT_EQ(doc.ReadMonitorFolders(0), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
    doc.m_monitor_busy = 0;
    EXPECT_EQ(doc.ReadMonitorFolders(0), 1);
}

// Reading the last file (as another program may) does not make it new again.
TEST_F(HotFoldersTest, LastFileReadByAnotherProcessIsNotReadAgain) {
    put("a.plt", rect_plt(10, 10), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(0), 1);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(theEngine.m_monitor_dir + "a.plt", &bytes), vorn::ReadResult::ok);
    theEngine.new_document(nullptr);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
}

// Every file that leaves the folder unread is named in an output line and in the day's send
// log. Four files waiting at the first scan: the first by name is the baseline, the second is
// read, and the other three go into "old" unread, the baseline among them.
TEST_F(HotFoldersTest, FilesClearedUnreadAreNamed) {
    Cengine& e = theEngine;
    e.m_language = 2;
    for (const char* n : {"a.plt", "b.plt", "c.plt", "d.plt"}) put(n, rect_plt(10, 10), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "b.plt");
    EXPECT_EQ(old_names(), (std::vector<std::string>{"a.plt", "c.plt", "d.plt"}));
    std::string lines, log;
    for (const auto& l : status.lines()) lines += l.text + "\n";
    ASSERT_EQ(doc.MakeLogFolders(), 0);
    vorn::read_file(doc.m_log_dirs[2] + "sendlog.csv", &log);
    for (const char* n : {"a.plt", "c.plt", "d.plt"}) {
        SCOPED_TRACE(n);
        EXPECT_NE(lines.find(std::string("not read, moved to old: ") + n), std::string::npos) << lines;
        EXPECT_NE(log.find(e.m_monitor_dir + n), std::string::npos) << log;
    }
    // The file that was read is no "not read" one.
    EXPECT_EQ(lines.find("not read, moved to old: b.plt"), std::string::npos) << lines;
    EXPECT_EQ(log.find("b.plt"), std::string::npos) << log;
}

// A FIFO of a watched type once held the scan, and with it all cutting, for ever; a link in the
// folder was followed to a drawing elsewhere and cut. Neither is opened: each is named once
// over many scans and left in the folder, and the files beside them are read.
TEST_F(HotFoldersTest, FifoAndLinksAreNamedOnceAndLeft) {
    Cengine& e = theEngine;
    e.m_language = 2;
    ASSERT_EQ(doc.ReadMonitorFolders(1), 0);
    const std::string outside = e.m_exe_dir + "outside.plt";
    ASSERT_TRUE(vorn::write_file_atomic(outside, rect_plt(50, 50)));
    const struct {
        const char* name;
        const char* link_to;  // nullptr: a FIFO
    } entries[] = {{"a.plt", nullptr}, {"b.dxf", nullptr}, {"d.plt", outside.c_str()},
                   {"e.plt", "/nowhere/at/all.plt"}, {"f.plt", "/dev/zero"}, {"g.dxf", outside.c_str()}};
    for (const auto& en : entries) {
        const std::string path = e.m_monitor_dir + en.name;
        ASSERT_EQ(en.link_to ? ::symlink(en.link_to, path.c_str()) : ::mkfifo(path.c_str(), 0600), 0) << en.name;
    }
    put("c.plt", rect_plt(10, 10));
    age("c.plt", 2500);  // a file taken only once it stood still
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "c.plt");
    for (int call = 0; call < 4; ++call) EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    std::string lines;
    for (const auto& l : status.lines()) lines += l.text + "\n";
    for (const auto& en : entries) {
        SCOPED_TRACE(en.name);
        const std::string line = std::string("not a regular file: ") + en.name + (en.link_to ? " (a link)\n" : "\n");
        EXPECT_EQ(count_of(lines, line), 1u) << lines;
        EXPECT_EQ(count_of(lines, en.name), 1u) << lines;
        struct stat st {};
        EXPECT_EQ(::lstat((e.m_monitor_dir + en.name).c_str(), &st), 0);  // left where it is
        EXPECT_FALSE(in_old(en.name));
    }
    EXPECT_TRUE(fs::exists(outside));
}

// A file whose writer pauses between chunks, closing it in between: while it changed in the
// last 2 s another file's read does not clear it, and once whole it is read. The guard: a file
// with nothing to read that stood still 2 s is named and cleared.
TEST_F(HotFoldersTest, FileStillWrittenIsLeftForALaterScan) {
    Cengine& e = theEngine;
    e.m_language = 2;
    const std::string cut = "IN;SP1;PU0,0;";  // only the head written yet: nothing to read
    put("base.plt", rect_plt(5, 5), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 0);
    ASSERT_TRUE(fs::remove(e.m_monitor_dir + "base.plt"));
    put("a.plt", cut);
    age("a.plt", 500);  // a writer's pause of half a second
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);
    put("b.plt", rect_plt(20, 10));
    age("b.plt", 2500);
    age("a.plt", 1000);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "b.plt");
    EXPECT_TRUE(in_folder("a.plt"));  // not cleared, not cut
    EXPECT_FALSE(in_old("a.plt"));
    put("a.plt", rect_plt(30, 10));  // its writer is done
    age("a.plt", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "a.plt");

    // Left alone with nothing readable in it: named and cleared once it stood still 2 s.
    TearDown();
    SetUp();
    CvornDoc d;
    e.m_language = 2;
    put("base.plt", rect_plt(5, 5), 1000000);
    ASSERT_EQ(d.ReadMonitorFolders(1), 0);
    ASSERT_TRUE(fs::remove(e.m_monitor_dir + "base.plt"));
    put("a.plt", cut);
    age("a.plt", 500);
    EXPECT_EQ(d.ReadMonitorFolders(1), 0);
    EXPECT_TRUE(in_folder("a.plt"));
    const size_t before = status.lines().size();
    age("a.plt", 2500);
    EXPECT_EQ(d.ReadMonitorFolders(1), 0);
    EXPECT_EQ(d.ReadMonitorFolders(1), 0);
    EXPECT_TRUE(in_old("a.plt"));
    EXPECT_EQ(count_of(lines_since(before), "refused, moved to old: a.plt"), 1u) << lines_since(before);
}

// A file completed within the second of its first read is a changed file: read again, once.
TEST_F(HotFoldersTest, RewriteInTheSameSecondIsReadAgainOnce) {
    put("base.plt", rect_plt(5, 5), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 0);
    ASSERT_TRUE(fs::remove(theEngine.m_monitor_dir + "base.plt"));
    put("a.plt", rect_plt(10, 10), 1000100);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    put("a.plt", rect_plt(30, 10), 1000100);  // same second, its writer done
    ASSERT_EQ(doc.ReadMonitorFolders(1), 1);
    theEngine.update_extents(1);
    EXPECT_NEAR(theEngine.m_ext_max_x - theEngine.m_ext_min_x, 30, 1e-6);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 0);  // unchanged since: not read again
}

// An empty file is one its writer may only just have made: it is not read and not cleared.
// Once it stayed empty for 2 s it is named once as an empty file and moved into "old", also
// when it is among the files another file's read clears.
TEST_F(HotFoldersTest, EmptyFileIsLeftWhileNewThenNamedOnce) {
    Cengine& e = theEngine;
    e.m_language = 2;
    put("base.plt", rect_plt(5, 5), 1000000);
    ASSERT_EQ(doc.ReadMonitorFolders(1), 0);
    ASSERT_TRUE(fs::remove(e.m_monitor_dir + "base.plt"));
    const size_t from = status.lines().size();
    put("a.plt", "");
    put("e.dxf", "");
    put("b.plt", rect_plt(20, 10));
    age("b.plt", 2500);
    EXPECT_EQ(doc.ReadMonitorFolders(1), 1);
    EXPECT_EQ(doc.GetTitle(), e.m_monitor_dir + "b.plt");
    EXPECT_TRUE(in_folder("a.plt"));
    EXPECT_FALSE(in_old("a.plt"));
    age("a.plt", 2500);
    age("e.dxf", 2500);
    put("c.plt", rect_plt(30, 10));
    age("c.plt", 2500);
    for (int call = 0; call < 4; ++call) doc.ReadMonitorFolders(1);
    const std::string out = lines_since(from);
    for (const char* n : {"a.plt", "e.dxf"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(count_of(out, n), 1u) << out;
        EXPECT_EQ(count_of(out, std::string("refused, moved to old: ") + n + ": empty file"), 1u) << out;
        EXPECT_TRUE(in_old(n));
    }
}

// A file that grows during the wait before its read is neither read, remembered nor cleared.
// The scan looks at a new file twice, 30 ms apart at the least; a try shows the fault only when
// the writer, which a loaded machine may hold back, wrote within every such span of the call.
// A try in which it paused that long is made again, in a folder and document of its own.
TEST_F(HotFoldersTest, FileStillBeingWrittenIsLeftForALaterCall) {
    // Two writes then fall within any 30 ms, the later one wholly inside it.
    constexpr uint32_t kLongestPauseMs = 14;
    int shown = 0;
    for (int attempt = 1; attempt <= 10 && shown == 0; ++attempt) {
        SCOPED_TRACE(testing::Message() << "try " << attempt);
        fs::remove_all(theEngine.m_monitor_dir);
        fs::create_directories(theEngine.m_old_dir);
        CvornDoc scan;
        put("base.plt", rect_plt(5, 5), 1000000);
        ASSERT_EQ(scan.ReadMonitorFolders(1), 0);
        const long long mtime = scan.m_monitor_mtime;
        const std::string path = theEngine.m_monitor_dir + "slow.plt";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::atomic<bool> stop{false};
        std::atomic<int> count{0};
        std::vector<uint32_t> writes(1 << 16);  // the tick after each write, read after the join
        std::thread writer([&] {
            for (size_t i = 0; !stop && i < writes.size(); ++i) {
                if (::write(fd, "PU0,0;", 6) != 6) break;
                writes[i] = vorn::ticks_ms();
                count.store(static_cast<int>(i + 1));
                vorn::sleep_ms(2);
            }
        });
        for (const uint32_t t = vorn::ticks_ms(); count == 0 && !vorn::ticks_passed(t, 120000);) vorn::sleep_ms(1);
        const uint32_t t0 = vorn::ticks_ms();
        const int n = scan.ReadMonitorFolders(1);
        const uint32_t t1 = vorn::ticks_ms();
        stop = true;
        writer.join();
        ::close(fd);
        // The longest span of the call without a write.
        uint32_t pause = 0, prev = t0;
        for (int i = 0; i < count; ++i) {
            const uint32_t w = writes[static_cast<size_t>(i)];
            if (static_cast<int32_t>(w - t0) <= 0) continue;
            if (static_cast<int32_t>(w - t1) >= 0) break;
            pause = std::max(pause, w - prev);
            prev = w;
        }
        pause = std::max(pause, t1 - prev);
        if (pause >= kLongestPauseMs) {
            std::printf("try %d: the writer paused %u ms during the scan\n", attempt, pause);
            continue;
        }
        ++shown;
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(in_folder("slow.plt"));
        EXPECT_EQ(scan.m_monitor_mtime, mtime);
        EXPECT_EQ(scan.m_monitor_path, theEngine.m_monitor_dir + "base.plt");
    }
    if (shown == 0) GTEST_SKIP() << "the machine held the writer back in every try";
}

// A writer drops many files, some damaged, one unreadable and one written in chunks, while the
// scans run as timer ticks would. Afterwards each file was read at most once, and its bytes
// are found exactly once: in "old" or as the file left in the folder.
TEST_F(HotFoldersTest, NoFileIsLostWhileAWriterDropsFiles) {
    Cengine& e = theEngine;
    std::map<std::string, std::string> written;  // name -> bytes
    std::atomic<bool> done{false};
    const bool root = ::geteuid() == 0;
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            std::string name, bytes;
            if (i % 7 == 3) {
                name = vorn::c_format("f%02d.dxf", i);
                bytes = std::string(kDxfLine) + vorn::c_format("999\n%d\n", i);
            } else if (i % 11 == 5) {
                name = vorn::c_format("f%02d.plt", i);
                bytes = vorn::c_format("\x01\x02garbage %d PD", i);  // damaged
            } else {
                name = vorn::c_format("f%02d.plt", i);
                bytes = rect_plt(10 + i, 10) + vorn::c_format("LB%d\x03;", i);
            }
            const std::string path = e.m_monitor_dir + name;
            if (i == 20) {  // written in chunks across ticks, straight under its name
                bytes.clear();
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                for (int k = 0; k < 60; ++k) {
                    std::string chunk = vorn::c_format("PU%d,%d;", k, k);
                    if (::write(fd, chunk.data(), chunk.size()) < 0) break;
                    bytes += chunk;
                    vorn::sleep_ms(3);
                }
                ::close(fd);
            } else {
                // Written under another name and renamed, as a writer should.
                vorn::write_file_atomic(path, bytes);
                if (i == 13 && !root) ::chmod(path.c_str(), 0);
            }
            written[name] = bytes;
            vorn::sleep_ms(i % 3 == 0 ? 0 : 40);
        }
        done = true;
    });
    std::map<std::string, int> reads;
    auto tick = [&] {
        if (doc.ReadMonitorFolders(1) > 0) ++reads[doc.GetTitle()];
    };
    while (!done) {
        tick();
        vorn::sleep_ms(10);
    }
    writer.join();
    // Files stand still a tick before they are taken, refused ones 2 s before they are named:
    // the scans go on until the folder holds no more than it may keep.
    auto left_in_folder = [&] {
        size_t n = 0;
        for (auto& de : fs::directory_iterator(e.m_monitor_dir)) n += de.is_regular_file();
        return n;
    };
    for (uint32_t t0 = vorn::ticks_ms(); left_in_folder() > 2 && !vorn::ticks_passed(t0, 120000);) {
        tick();
        vorn::sleep_ms(100);
    }
    for (int i = 0; i < 5; ++i) tick();

    for (auto& [path, n] : reads) EXPECT_EQ(n, 1) << path;
    std::map<std::string, int> found;  // bytes -> times found
    for (const std::string& dir : {e.m_monitor_dir, e.m_old_dir}) {
        for (auto& de : fs::directory_iterator(dir)) {
            if (!de.is_regular_file()) continue;
            ::chmod(de.path().c_str(), 0644);
            std::string bytes;
            ASSERT_EQ(vorn::read_file(de.path().string(), &bytes), vorn::ReadResult::ok);
            ++found[bytes];
        }
    }
    for (auto& [name, bytes] : written) EXPECT_EQ(found[bytes], 1) << name;
    size_t left = 0;
    for (auto& de : fs::directory_iterator(e.m_monitor_dir)) left += de.is_regular_file();
    EXPECT_LE(left, 2u);  // the last file, and at most one unreadable one it could not pass
}

}  // namespace
