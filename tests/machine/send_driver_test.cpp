// The send driver end to end against the loopback machine: one head, a paged run, two beams
// and four heads with empty heads, the work-area warnings and the day's send log.
#include <filesystem>

#include "commands/vorn_doc.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/write_report.h"
#include "support/csv_rows.h"
#include "support/file_size_limit.h"
#include "transfer_fixture.h"

namespace {

class SendDriverTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        auto& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 0;
        e.m_first_page = 1;
        e.m_auto_save_after_send = 0;
        e.m_instance_mode = 0;
        e.m_log_path = ".\\logfile";
        e.m_job_name.clear();
        e.m_file_path = "/jobs/sample.plt";
        e.m_inner_number_mode = 0;
        e.m_head_distance = 400;
        e.m_head_distance_y = 300;
        e.m_beam2_mode = 0;
        e.m_page_len_setting = 0;
        e.m_page_notices = 0;
        e.m_usb_dir = e.m_exe_dir;
        e.m_special_mode = 0;
        e.m_sync_projector = 0;
        e.m_add_file_remain_workrect = 0;
        e.reset_page_state();
        vorn::reset_write_reports();
    }
    static void rect(double x0, double y0, double x1, double y1, int pen = 1) {
        Cpiece p(make_pline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, pen));
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    static std::vector<std::string> texts(const vorn_test::MachineSim& sim, int head = 0) {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (head == 0 || r.head == head) out.push_back(r.text.substr(0, r.text.find('(') == 0 ? 0 : 8));
        return out;
    }
    // How many lines of the output line hold text.
    size_t lines_with(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : m_status.lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
    std::string dump() const {  // the boxes shown, for a failing case
        std::string s;
        for (const auto& m : m_msgs.shown) s += "[" + m.text + "]";
        return s;
    }
    CvornDoc doc;
};

// Digits become '#', so a log line compares whatever the time of the send.
std::string masked(std::string s) {
    for (char& c : s)
        if (c >= '0' && c <= '9') c = '#';
    return s;
}

std::string day_folder() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y/%Y_%m/%Y_%m_%d/", &t);
    return theEngine.m_exe_dir + "logfile/" + buf;
}

}  // namespace

TEST_F(SendDriverTest, OneHeadWithoutPagingAndTheSendLog) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    rect(10, 10, 110, 60);
    rect(200, 10, 300, 60, 2);
    e.m_auto_save_after_send = 1;
    ASSERT_EQ(doc.SendToMachine(0, 0), 0);
    vorn_test::SimJob job = sim.job(1);
    EXPECT_EQ(job.plines.size(), 2u);
    EXPECT_EQ(job.trailers, std::vector<std::string>{"end"});
    EXPECT_EQ(e.m_send_heads, 1);

    const std::string day = day_folder();
    EXPECT_EQ(doc.m_log_dirs[2], day);
    EXPECT_TRUE(vorn::file_exists(day + "temp.pce"));  // no title: the copy is "temp"
    EXPECT_EQ(e.m_job_name, "temp");
    ASSERT_EQ(doc.SendToMachine(0, 0), 0);
    std::string log;
    ASSERT_EQ(vorn::read_file(day + "sendlog.csv", &log), vorn::ReadResult::ok);
    const std::string head =
        "\"date\",\"time\",\"hour\",\"minute\",\"second\",\"file\",\"page\",\"piece\",\"line\",\"point\","
        "\"X span\",\"Y span\",\r\n";
    ASSERT_EQ(log.compare(0, head.size(), head), 0) << log;
    const std::string line =
        "\"2026-01-01\",\"12:00:00\",\"12\",\"00\",\"00\",\"/jobs/sample.plt\",\"0#0\",\"2\",\"2\",\"10\","
        "\"290.00\",\"50.00\",\r\n";
    EXPECT_EQ(masked(log.substr(head.size())), masked(line + line)) << log;
    const std::string tail = line.substr(line.find(",\"/jobs"));
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// A drawing's name with a quote and a line break once wrote rows of its own into the send log:
// read back as CSV, the log holds the header and one row, the name intact.
TEST_F(SendDriverTest, SendLogKeepsAForgingNameInItsField) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string name = "/jobs/a\",b\n\"x\",\"y.plt";
    theEngine.m_file_path = name;
    theEngine.m_auto_save_after_send = 1;
    rect(10, 10, 110, 60);
    ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    std::string log;
    ASSERT_EQ(vorn::read_file(day_folder() + "sendlog.csv", &log), vorn::ReadResult::ok);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(vorn_test::csv_rows(log, &rows)) << log;
    ASSERT_EQ(rows.size(), 2u) << log;
    ASSERT_EQ(rows[1].size(), 13u) << log;  // twelve fields and the empty one after the last comma
    EXPECT_EQ(rows[1][5], name);
    EXPECT_EQ(rows[1][7], "1");
}

// The send log is in GBK, as the README tells its readers (iconv -f GBK): a Chinese header and
// file name are GBK bytes on disk, not UTF-8.
TEST_F(SendDriverTest, SendLogIsWrittenInGbk) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    e.m_language = 0;
    e.m_file_path = "/jobs/\xe6\xa0\xb7\xe6\x9d\xbf.plt";  // "样板" in UTF-8
    e.m_auto_save_after_send = 1;
    rect(10, 10, 110, 60);
    ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    std::string log;
    ASSERT_EQ(vorn::read_file(day_folder() + "sendlog.csv", &log), vorn::ReadResult::ok);
    EXPECT_EQ(log.compare(0, 6, "\"\xc8\xd5\xc6\xda\""), 0) << log;  // "日期"
    EXPECT_NE(log.find(",\"/jobs/\xd1\xf9\xb0\xe5.plt\","), std::string::npos) << log;
}

// A transfer that fails ends the send with its own result and nothing is logged as sent.
TEST_F(SendDriverTest, FailedTransferIsNotLogged) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    rect(10, 10, 110, 60);
    theEngine.m_auto_save_after_send = 1;
    sim.set_job_fault(0, vorn_test::JobFault::bad_handshake);
    EXPECT_EQ(doc.SendToMachine(0, 0), 15);
    EXPECT_TRUE(m_msgs.saw("error 015: test network no match!\n"));
    EXPECT_FALSE(vorn::file_exists(day_folder() + "sendlog.csv"));
}

TEST_F(SendDriverTest, AllPagesOfAPagedRun) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    rect(10, 10, 1000, 100);
    rect(2300, 10, 2600, 100);
    rect(4500, 10, 4800, 100, 2);
    e.m_paging_on = 1;
    // The machine counts the page trailers it took.
    vorn_test::SimStatus st;
    std::atomic<int> pages{0};
    sim.on_request([&](const vorn_test::SimRequest& r) {
        if (r.text.rfind("page", 0) == 0) {
            st.page = ++pages;
            sim.set_status(1, st);
        }
    });
    ASSERT_EQ(doc.SendToMachine(0, 0), 0);
    vorn_test::SimJob job = sim.job(1);
    EXPECT_EQ(job.handshakes, 1);
    EXPECT_EQ(job.plines.size(), 3u);
    ASSERT_GE(job.trailers.size(), 2u);
    EXPECT_EQ(job.trailers.back().rfind("end", 0), 0u);
    EXPECT_EQ(static_cast<int>(job.trailers.size()), e.m_page_count);
    for (size_t k = 0; k + 1 < job.trailers.size(); ++k) EXPECT_EQ(job.trailers[k].rfind("page", 0), 0u);
    EXPECT_EQ(e.m_paging_mode, 0);
}

TEST_F(SendDriverTest, MachineMissingAPageStopsTheRun) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    rect(10, 10, 1000, 100);
    rect(2300, 10, 2600, 100);
    theEngine.m_paging_on = 1;
    EXPECT_EQ(doc.SendToMachine(0, 0), 1);  // the machine still reports page 0
    EXPECT_TRUE(m_msgs.saw("machinepage!=page, 0 != 1\na page command was lost"));
}

// Two beams, every line given to beam 2: head 1 is told twice that it has nothing, then beam
// 2 gets its job.
TEST_F(SendDriverTest, TwoBeamsAllToBeamTwo) {
    vorn_test::MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    e.m_beams = 2;
    e.m_beam2_mode = 4;
    rect(10, 10, 110, 60);
    rect(200, 10, 300, 60, 2);
    ASSERT_EQ(doc.SendToMachine(0, 0), 0);
    EXPECT_EQ(e.m_send_heads, 10);
    std::vector<vorn_test::SimRequest> req = sim.requests();
    ASSERT_GE(req.size(), 3u);
    EXPECT_EQ(req[0].text, "cmd(1057)");
    EXPECT_EQ(req[0].head, 1);
    EXPECT_EQ(req[0].bytes, 10u);
    EXPECT_EQ(req[1].text, "cmd(1057)");
    EXPECT_EQ(req[1].head, 1);
    EXPECT_EQ(req[2].text, "hpgl1");
    EXPECT_EQ(req[2].head, 2);
    EXPECT_EQ(sim.job(2).plines.size(), 2u);
    EXPECT_EQ(sim.job(1).handshakes, 0);
    EXPECT_EQ(sim.job(2).trailers, std::vector<std::string>{"end"});
}

// Four heads, lines only near heads 1 and 3: heads 2 and 4 get "cmd(1057)" once each first.
TEST_F(SendDriverTest, FourHeadsWithEmptyHeads) {
    vorn_test::MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    e.m_beams = 4;
    rect(10, 10, 100, 100);
    rect(10, 1300, 100, 1400, 2);
    rect(40, 30, 60, 50, 3);
    ASSERT_EQ(doc.SendToMachine(0, 0), 0) << (m_msgs.shown.empty() ? "" : m_msgs.shown.back().text);
    EXPECT_EQ(e.m_send_heads, 101);
    std::vector<std::pair<int, std::string>> order;
    for (const auto& r : sim.requests())
        if (r.text == "cmd(1057)" || r.text == "hpgl1") order.emplace_back(r.head, r.text);
    std::vector<std::pair<int, std::string>> want = {
        {2, "cmd(1057)"}, {4, "cmd(1057)"}, {1, "hpgl1"}, {3, "hpgl1"}};
    EXPECT_EQ(order, want);
    EXPECT_EQ(sim.job(1).plines.size(), 2u);
    EXPECT_EQ(sim.job(3).plines.size(), 1u);
}

// The warnings about parts outside the work area, without paging; the U-disk transport keeps
// the network out of it.
TEST_F(SendDriverTest, WorkAreaWarnings) {
    struct Case {
        const char* name;
        int work_y;
        double max_y;
        bool warned;
    } cases[] = {
        {"over_by_more_than_one", 1500, 1501.5, true},
        {"within_one", 1500, 1500.9, false},
        {"narrow_machine", 1200, 1300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        m_msgs.shown.clear();
        theEngine.m_work_y = c.work_y;
        rect(10, 10, 100, 100);
        rect(200, 10, 300, c.max_y, 2);
        EXPECT_EQ(doc.SendToMachine(0, 1), 0);
        EXPECT_EQ(m_msgs.saw("out of range Y+: the part outside will not be sent"), c.warned);
        EXPECT_TRUE(vorn::file_exists(theEngine.m_usb_dir + "ufile_0.ufl"));
    }
}

TEST_F(SendDriverTest, EmptyDrawingAndLogFolders) {
    EXPECT_EQ(doc.SendToMachine(0, 0), -1);
    EXPECT_TRUE(m_msgs.saw("the drawing is empty"));
    ASSERT_EQ(doc.MakeLogFolders(), 0);
    EXPECT_EQ(theEngine.m_log_path, ".\\logfile\\");  // the setting gets its separator
    EXPECT_EQ(theEngine.m_log_dir, theEngine.m_exe_dir + "logfile/");
    EXPECT_TRUE(vorn::dir_exists(day_folder()));
    EXPECT_EQ(doc.MakeLogFolders(), 0);
    // A log folder that cannot be made is named with the system's reason, in the operator's
    // language.
    ASSERT_TRUE(vorn::write_file_atomic(theEngine.m_exe_dir + "blocked", "x"));
    const std::string blocked = theEngine.m_exe_dir + "blocked/";
    struct Case {
        int language;
        std::string log_path, said;
    };
    const Case cases[] = {
        {2, ".\\blocked\\", "cannot make the log folder " + blocked + ": File exists"},
        {1, ".\\blocked\\", "不能创建日志文件夹 " + blocked + ": File exists"},
        {2, ".\\blocked\\log\\", "cannot make the log folder " + blocked + "log/: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        theEngine.m_language = c.language;
        theEngine.m_log_path = c.log_path;
        m_msgs.shown.clear();
        EXPECT_EQ(doc.MakeLogFolders(), 1);
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text, c.said);
    }
    theEngine.m_language = 2;
}

// The job's box goes to the machine only after more than 20000 points.
TEST_F(SendDriverTest, JobBoxOnlyAfterLargeJobs) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    for (int n : {20000, 20001}) {
        SCOPED_TRACE(n);
        theEngine.new_document(nullptr);
        Cpline pl;
        pl.sp = 1;
        for (int i = 0; i < n; ++i) pl.points.emplace_back(10 + (i % 1000) * 0.5, 10 + (i / 1000) * 0.5);
        set_job({pl});
        size_t before = sim.requests().size();
        ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        std::vector<std::string> boxes;
        std::vector<vorn_test::SimRequest> req = sim.requests();
        for (size_t k = before; k < req.size(); ++k)
            if (req[k].text.rfind("cmd(1087", 0) == 0) boxes.push_back(req[k].text);
        if (n == 20000) EXPECT_TRUE(boxes.empty());
        else EXPECT_EQ(boxes, std::vector<std::string>{"cmd(1087,1001,50951,1001,2001)"});
    }
}

// A large job whose box reaches past the work area keeps its box back (the machine would refuse
// it): the operator used to get the raw command in a box. Now a sentence in the language goes
// to the output line, and no box shows a command.
TEST_F(SendDriverTest, JobBoxPastTheWorkAreaIsASentenceNotACommand) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    // The drawing ends 0.09 mm inside the table's 500 mm; a negative slack puts its box past.
    e.m_work_x = 500;
    e.m_cross_slack = -1;
    Cpline pl;
    pl.sp = 1;
    for (int i = 0; i <= 20000; ++i) pl.points.emplace_back(10 + (i % 1000) * 0.4904, 10 + (i / 1000) * 0.5);
    set_job({pl});
    ASSERT_EQ(e.send_to_net(0, 1, 0, 0), 0) << (m_msgs.shown.empty() ? "" : m_msgs.shown.back().text);
    for (const vorn_test::SimRequest& r : sim.requests()) EXPECT_NE(r.text.rfind("cmd(1087", 0), 0u) << r.text;
    for (const auto& m : m_msgs.shown) EXPECT_EQ(m.text.find("cmd("), std::string::npos) << m.text;
    EXPECT_TRUE(status_saw("the job reaches past the work area: its extent was not sent"));
    for (const auto& l : m_status.lines()) EXPECT_EQ(l.text.find("cmd(1087"), std::string::npos) << l.text;
}

// With the projectors following, the job's title goes to them after the send.
TEST_F(SendDriverTest, ProjectorGetsTheTitle) {
    rect(10, 10, 100, 100);
    theEngine.m_sync_projector = 1;
    theEngine.m_job_name = "ab";
    ASSERT_EQ(doc.SendToMachine(0, 1), 0);
    theEngine.m_sync_projector = 0;
    std::string s;
    ASSERT_EQ(vorn::read_file(theEngine.m_projector_dir + "0/filename.txt", &s), vorn::ReadResult::ok);
    EXPECT_EQ(s, std::string("\xFF\xFE" "a\0b\0", 6));
}

// A U-disk file that cannot be created fails the send and says so.
TEST_F(SendDriverTest, UdiskFileThatCannotBeCreated) {
    rect(10, 10, 100, 100);
    theEngine.m_usb_dir = theEngine.m_exe_dir + "no/such/";
    theEngine.m_usb_file_number = 4;
    EXPECT_EQ(doc.SendToMachine(0, 1), 2);
    EXPECT_TRUE(m_msgs.saw("can not open " + theEngine.m_usb_dir + "ufile_4.ufl"));
}

// The send command over USB prepares the plotter text and leaves the transfer to the worker.
TEST_F(SendDriverTest, SendCommandOverUsb) {
    rect(0, 0, 1, 1, 3);
    theEngine.m_usb_send = 1;
    theEngine.m_usb_send_request = 0;
    EXPECT_TRUE(doc.OnCommand(32808));
    theEngine.m_usb_send = 0;
    EXPECT_EQ(theEngine.m_usb_send_request, 1);
    theEngine.m_usb_send_request = 0;
    EXPECT_EQ(theEngine.m_usb_job.rfind("VM1;S#0;PU0,0;I40,40;PU0,0;PD0,0,60,0;S#2;PU0,0;PD0,0,40,0,40,40,0,40,0,0;", 0), 0u)
        << theEngine.m_usb_job;
    bool shown = false;
    for (const auto& l : m_status.lines()) shown = shown || l.text.find("start send to usb") != std::string::npos;
    EXPECT_TRUE(shown);
}

// A paged run onto the U-disk: the file after the last page holds every page, with the
// number of points up to the end of each page.
TEST_F(SendDriverTest, PagedRunOntoTheUdisk) {
    auto& e = theEngine;
    rect(10, 10, 1000, 100);
    rect(2300, 10, 2600, 100);
    rect(4500, 10, 4800, 100, 2);
    e.m_paging_on = 1;
    e.m_usb_file_number = 1;
    ASSERT_EQ(doc.SendToMachine(0, 1), 0);
    ASSERT_EQ(e.m_page_count, 3);
    std::string f;
    ASSERT_EQ(vorn::read_file(e.m_usb_dir + "ufile_1.ufl", &f), vorn::ReadResult::ok);
    vorn::ByteReader r(f);
    int32_t version = 0, n = 0, m = 0;
    ASSERT_TRUE(r.i32(&version) && r.i32(&n));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(n, 15);
    ASSERT_TRUE(r.skip(20u * 15 + 8 + 8 + 4) && r.i32(&m));
    ASSERT_EQ(m, 3);
    int ends[3];
    ASSERT_TRUE(r.i32(ends, 3));
    EXPECT_EQ(ends[0], 5);
    EXPECT_EQ(ends[1], 10);
    EXPECT_EQ(ends[2], 15);
    EXPECT_EQ(r.remaining(), 3u * 8);
}

// A paged run grows the job's box page by page and hands it over once, with the last page; a
// box left from an earlier run never leaks in, and the first page counts though it is small.
TEST_F(SendDriverTest, JobBoxGrowsOverAPagedRun) {
    struct Case {
        const char* name;
        int board_date;
        bool sent;
    } cases[] = {
        {"new_board", 6241122, true},
        {"old_board", 6241121, false},
    };
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::atomic<int> pages{0};  // the machine counts the page trailers it took
    sim.on_request([&](const vorn_test::SimRequest& r) {
        if (r.text.rfind("page", 0) == 0) {
            vorn_test::SimStatus st;
            st.page = ++pages;
            sim.set_status(1, st);
        }
    });
    auto& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        e.reset_page_state();
        m_msgs.shown.clear();
        pages = 0;
        sim.set_status(1, vorn_test::SimStatus{});
        e.m_board_date = c.board_date;
        e.m_paging_on = 1;
        e.m_job_box[0] = e.m_job_box[2] = -50, e.m_job_box[1] = e.m_job_box[3] = 9000;  // an earlier run's
        // Each page is moved to the machine's origin: the widest page is the second, the
        // tallest the last, and the first has few points.
        rect(10, 10, 1000, 100);
        Cpline dense;
        dense.sp = 2;
        for (int i = 0; i < 20001; ++i) dense.points.emplace_back(2300 + (i % 600) * 2.0, 20 + (i / 600) * 0.5);
        Cpiece dense_piece(dense);
        e.add_piece(dense_piece);
        e.end_edit(1);
        rect(4500, 10, 4800, 400, 3);
        const size_t before = sim.requests().size();
        ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
        ASSERT_EQ(e.m_page_count, 3);
        std::vector<vorn_test::SimRequest> req = sim.requests();
        std::vector<std::string> boxes;
        size_t last_trailer = 0, box_at = 0;
        for (size_t k = before; k < req.size(); ++k) {
            if (req[k].text.rfind("end", 0) == 0) last_trailer = k;
            if (req[k].text.rfind("cmd(1087", 0) == 0) boxes.push_back(req[k].text), box_at = k;
        }
        if (c.sent) {
            EXPECT_EQ(boxes, std::vector<std::string>{"cmd(1087,1,119801,1,39001)"});
            EXPECT_GT(box_at, last_trailer);  // once, after the whole run
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

// The count tests of the beam layouts refuse a page before anything of it reaches the machine:
// the page's lines against the beams' shares and against what the page split counted.
TEST_F(SendDriverTest, BeamCountMismatchesRefuseThePage) {
    using Edit = void (*)();
    struct Case {
        const char* name;
        int beams;
        int assign;  // how the page is shared between the beams
        bool paging;
        Edit change;  // after the split: its record as kept from an earlier job; else a line added
        const char* en;
        const char* zh;
    } cases[] = {
        {"two_beams_line_on_neither_beam", 2, 0, false, [] { rect(300, 100, 2100, 150, 3); },
         // without paging the page number shown is the page index (-1) + 1
         "page0: 1 + 1 != 3", "这一版0: 横梁1线条数:1 + 横梁2线条数:1 不等于 总线条数:3"},
        {"two_beams_page_past_the_split", 2, 4, true, [] { theEngine.m_now_page = theEngine.m_page_count; },
         "nowpage 2: >= pagecount:1", "这一版2: 不能大于或等于 之前分页的总版数 1"},
        {"two_beams_beam1_record", 2, 0, true, [] { theEngine.m_beam_plines[0][0] = 3; },
         "page 1:head1  2 != 3", "这一版1: 横梁1线条数 2 不等于 之前分页的线条数 3"},
        {"two_beams_beam2_record", 2, 4, true, [] { theEngine.m_beam_plines[1][0] = 1; },
         "page 1:head2  2 != 1", "这一版1: 横梁2线条数 2 不等于 之前分页的线条数 1"},
        {"four_heads_line_on_no_head", 4, 0, false, [] { rect(300, 100, 2100, 150, 3); },
         "page0: 1 + 0 + 1 + 1 != 4",
         "这一版0: 横梁1线条数:1 + 横梁2线条数:0 + 横梁3线条数:1 + 横梁4线条数:1 不等于 总线条数:4"},
        {"four_heads_page_past_the_split", 4, 0, true, [] { theEngine.m_now_page = theEngine.m_page_count; },
         "nowpage 2: >= pagecount:1", "这一版2: 不能大于或等于 之前分页的总版数 1"},
        {"four_heads_page_record", 4, 0, true, [] { theEngine.m_page_plines[0] = 4; },
         "page 1: 3 != 4", "这一版1: 总线条数 3 不等于 之前分页的线条数 4"},
        {"four_heads_head3_record", 4, 0, true, [] { theEngine.m_beam_plines[2][0] = 2; },
         "page 1:head3  1 != 2", "这一版1: 横梁3线条数 1 不等于 之前分页的线条数 2"},
    };
    vorn_test::MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    for (const Case& c : cases) {
        for (int language : {2, 0}) {
            SCOPED_TRACE(std::string(c.name) + (language ? " en" : " zh"));
            e.new_document(nullptr);
            e.reset_page_state();
            m_msgs.shown.clear();
            e.m_language = language;
            e.m_beams = c.beams;
            e.m_beam2_mode = c.assign;
            e.m_paging_on = c.paging ? 1 : 0;
            if (c.beams == 2 && c.paging) {  // near the origin: beam 1 takes the page by distance
                rect(10, 10, 110, 60, 1);
                rect(150, 10, 250, 60, 2);
                rect(300, 10, 380, 60, 0);  // pen 0 lines are not counted
            } else if (c.beams == 2) {
                rect(10, 10, 110, 60, 1);
                rect(2200, 10, 2300, 60, 2);
            } else {
                rect(10, 10, 100, 100, 1);
                rect(10, 1300, 100, 1400, 2);
                rect(2200, 1300, 2300, 1400, 3);
            }
            if (c.paging) {
                ASSERT_EQ(e.split_pages(0), 0);
                ASSERT_EQ(e.first_page(), 0);
            }
            c.change();
            const size_t before = sim.requests().size();
            EXPECT_EQ(doc.SendToMachine(0, 0), -2) << dump();
            EXPECT_TRUE(m_msgs.saw(language ? c.en : c.zh)) << dump();
            EXPECT_EQ(sim.requests().size(), before);  // nothing of the page was sent
        }
    }
}

// When the dated folders cannot be made, the job still goes out and the send log goes to the
// day folder kept from the last send; the job copy is left out. With no day folder kept the
// line is left out and never lands under a bare name. One box says so, naming the folder and
// the system's reason: no second line follows it (it once did, in Chinese only).
TEST_F(SendDriverTest, SendLogWithoutItsFolders) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    rect(10, 10, 110, 60);
    theEngine.m_auto_save_after_send = 1;
    theEngine.m_job_name = "job";
    ASSERT_TRUE(vorn::write_file_atomic(theEngine.m_exe_dir + "blocked", "x"));
    theEngine.m_log_path = ".\\blocked\\";
    const std::string blocked = theEngine.m_exe_dir + "blocked/";
    for (int language : {2, 0}) {
        theEngine.m_language = language;
        m_msgs.shown.clear();
        const size_t lines_before = m_status.lines().size();
        EXPECT_EQ(doc.SendToMachine(0, 0), 0);
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text,
                  language > 1 ? "cannot make the log folder " + blocked +
                                     ": File exists; the job copy and the send log line of this send are left out"
                               : "不能创建日志文件夹 " + blocked + ": File exists; 这次发送的作业副本和发送日志都没有写入");
        const auto lines = m_status.lines();
        for (size_t k = lines_before; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].text.find("log"), std::string::npos) << lines[k].text;
            EXPECT_EQ(lines[k].text.find("日志"), std::string::npos) << lines[k].text;
        }
    }
    theEngine.m_language = 2;
    EXPECT_FALSE(vorn::file_exists("sendlog.csv"));
    EXPECT_EQ(sim.job(1).plines.size(), 1u);  // the job itself went out

    theEngine.m_log_path = ".\\logfile\\";  // made: the line and the copy
    EXPECT_EQ(doc.SendToMachine(0, 0), 0);
    const std::string day = day_folder();
    EXPECT_TRUE(vorn::file_exists(day + "sendlog.csv"));
    ASSERT_EQ(std::remove((day + "job.pce").c_str()), 0);

    theEngine.m_log_path = ".\\blocked\\";  // not made again: the kept day folder takes the line
    m_msgs.shown.clear();
    EXPECT_EQ(doc.SendToMachine(0, 0), 0);
    EXPECT_TRUE(m_msgs.saw("cannot make the log folder " + blocked +
                           ": File exists; the job copy of this send is left out, its send log line goes to " + day));
    EXPECT_EQ(doc.m_log_dirs[2], day);
    std::string log;
    ASSERT_EQ(vorn::read_file(day + "sendlog.csv", &log), vorn::ReadResult::ok);
    size_t lines = 0;
    for (size_t p = 0; (p = log.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 3u);  // the header and two sends
    EXPECT_FALSE(vorn::file_exists(day + "job.pce"));
}

// A full disk once cut the send log's row after 36 bytes with no line end, gluing the next row
// to it, and said nothing. The job still goes out and counts as sent; the row is written whole
// or not at all, the log named once while it keeps failing, and again after it was written.
TEST_F(SendDriverTest, FullDiskKeepsTheSendLogWholeAndNamesItOnce) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    rect(10, 10, 110, 60);
    theEngine.m_auto_save_after_send = 1;
    theEngine.m_job_name = "job";
    ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    const std::string log_path = day_folder() + "sendlog.csv";
    std::string before;
    ASSERT_EQ(vorn::read_file(log_path, &before), vorn::ReadResult::ok);
    const std::string named = "cannot write " + log_path + ": File too large";
    {
        vorn_test::FileSizeLimit full(before.size() + 30);  // room for a part of the row only
        ASSERT_TRUE(full.ok());
        for (int send = 0; send < 2; ++send) {
            SCOPED_TRACE(send);
            EXPECT_EQ(doc.SendToMachine(0, 0), 0) << dump();
            std::string log;
            ASSERT_EQ(vorn::read_file(log_path, &log), vorn::ReadResult::ok);
            EXPECT_EQ(log, before);
            EXPECT_EQ(lines_with(named), 1u);
        }
    }
    EXPECT_EQ(sim.completed_jobs(1).size(), 3u);
    ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    std::string log;
    ASSERT_EQ(vorn::read_file(log_path, &log), vorn::ReadResult::ok);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(vorn_test::csv_rows(log, &rows)) << log;
    ASSERT_EQ(rows.size(), 3u) << log;
    for (const auto& row : rows) EXPECT_EQ(row.size(), 13u) << log;
    {
        vorn_test::FileSizeLimit full(log.size());
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    }
    EXPECT_EQ(lines_with(named), 2u);  // failing again after a write: named again
}

// A job copy that cannot be written was left out without a word; each copy also once took the
// name of the one before it. The copy is named after the job and never replaces another's.
TEST_F(SendDriverTest, JobCopiesKeepTheirNamesAndTheirFailuresAreNamed) {
    vorn_test::MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    rect(10, 10, 110, 60);
    theEngine.m_auto_save_after_send = 1;
    struct Send {
        const char* file;
        const char* name;
        const char* copy;
    } sends[] = {
        {"/jobs/a.plt", "a", "a.pce"},
        {"/other/a.plt", "a", "a_2.pce"},  // another job of the same name
        {"/jobs/b.plt", "b", "b.pce"},
        {"/jobs/a.plt", "a", "a_3.pce"},  // the same file sent again is another job
    };
    const std::string day = day_folder();
    for (const Send& s : sends) {
        SCOPED_TRACE(s.file);
        theEngine.m_file_path = s.file;
        theEngine.m_job_name = s.name;
        ASSERT_EQ(doc.SendToMachine(0, 0), 0) << dump();
        EXPECT_TRUE(vorn::file_exists(day + s.copy));
    }
    std::string log;
    ASSERT_EQ(vorn::read_file(day + "sendlog.csv", &log), vorn::ReadResult::ok);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(vorn_test::csv_rows(log, &rows)) << log;
    ASSERT_EQ(rows.size(), std::size(sends) + 1) << log;
    for (size_t i = 0; i < std::size(sends); ++i) EXPECT_EQ(rows[i + 1][5], sends[i].file);

    theEngine.m_file_path = "/jobs/c.plt";
    theEngine.m_job_name = "c";
    {
        vorn_test::FileSizeLimit full(16);  // no copy fits; the log is already longer
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(doc.SendToMachine(0, 0), 0) << dump();
    }
    EXPECT_EQ(lines_with("cannot write " + day + "c.pce: File too large"), 1u);
    EXPECT_FALSE(vorn::file_exists(day + "c.pce"));  // the name it took is given back
}
