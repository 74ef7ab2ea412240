// AI files read as PostScript lines, and PDF (and PostScript, through Ghostscript first) through
// the real converters (Debian's mutool and gs) or stand-in converters that check their
// arguments, write a DXF page, hang or are missing.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "geometry/point_budget.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import_fixture.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/status.h"
#include "platform/ticks.h"
#include "platform/work.h"
#include "support/file_size_limit.h"
#include "test_data.h"

namespace {

constexpr double kMmPerPt = 25.4 / 72;

class AiTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
};

TEST_F(AiTest, PostScriptLines) {
    using Pts = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        std::string lines;
        std::vector<Pts> want;  // in points
    };
    const std::vector<Case> cases = {
        {"m and L", "100 200 m\n300 200 L\n300 400 L\n", {{{100, 200}, {300, 200}, {300, 400}}}},
        {"two blanks add nothing", "0 0 m\n100  200 L\n10 0 L\n", {{{0, 0}, {10, 0}}}},
        {"minus signs", "0 0 m\n-100 200 L\n100 -200 L\n", {{{0, 0}, {-100, 200}, {100, -200}}}},
        {"l draws as L", "0 0 m\n10 0 l\n10 10 l\n", {{{0, 0}, {10, 0}, {10, 10}}}},
        {"m starts a new polyline", "0 0 m\n10 0 L\n20 0 m\n30 0 L\n", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}},
        {"operators and comments pass", "%%BoundingBox: 0 0 10 10\n0 0 m\n10 0 L\nS\nf\n", {{{0, 0}, {10, 0}}}},
        {"carriage-return files", std::string(120, '%') + "\r0 0 m\r5 5 L\r", {{{0, 0}, {5, 5}}}},
        // Text operators end in the letters of path operators: none of them moves the path.
        {"text operators", "0 0 m\n10 0 L\n0 0 Tl\n1 0 0 1 5 5 Tm\n0 0 5 TC\n1 2 3 4 Tv\n1 2 3 4 Ty\n0 Tc\n10 10 L\n",
         {{{0, 0}, {10, 0}, {10, 10}}}},
        {"a text object's path places its text",
         "0 0 m\n10 0 L\n0 To\n1 0 0 1 5 5 0 Tp\n50 50 m\n60 60 L\nTP\n(a) Tx\nTO\n10 10 L\n", {{{0, 0}, {10, 0}, {10, 10}}}},
        {"blanks after the operator", "0 0 m \n10 0 L\t\n", {{{0, 0}, {10, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        std::string header = c.lines.find('\r') != std::string::npos ? "%!PS-Adobe-3.0\r" : "%!PS-Adobe-3.0\n";
        // The carriage-return case puts its long comment first so the LF read runs over 100.
        std::string file = c.lines.find('\r') != std::string::npos ? "%!PS-Adobe-2.0\r" + c.lines : header + c.lines;
        ASSERT_EQ(theEngine.read_ai(fixture("t.ai", file)), 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) {
            Pts mm;
            for (auto [x, y] : c.want[i]) mm.push_back({x * kMmPerPt, y * kMmPerPt});
            expect_points(pline(static_cast<int>(i)), mm, 1e-9);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, 4);
        }
    }
}

// v takes the current point as its first control point, y its end point as the second; a
// quadratic through the written control point would bend the other way.
TEST_F(AiTest, CurvesVAndYAreCubics) {
    struct Case {
        const char* op;
        double top_y;  // the curve's highest y, in points
    };
    // From (0, 0) to (100, 0) with the written control point (50, 100): v is 300 t^2 (1 - t)
    // high, y 300 t (1 - t)^2, both 400/9 at their peak; a quadratic would reach 50.
    for (Case c : {Case{"v", 400.0 / 9}, Case{"V", 400.0 / 9}, Case{"y", 400.0 / 9}, Case{"Y", 400.0 / 9}}) {
        SCOPED_TRACE(c.op);
        theEngine.new_document(nullptr);
        std::string file = std::string("%!PS-Adobe-3.0\n0 0 m\n50 100 100 0 ") + c.op + "\n";
        ASSERT_EQ(theEngine.read_ai(fixture("t.ai", file)), 0);
        ASSERT_EQ(pieces(), 1);
        const Cpline& pl = pline(0);
        ASSERT_GT(pl.count(), 4);
        EXPECT_NEAR(pl.points.back().x, 100 * kMmPerPt, 1e-9);
        double top = 0;
        for (const Cpt& p : pl.points) top = std::max(top, p.y);
        EXPECT_NEAR(top, c.top_y * kMmPerPt, 0.1);
        // A v bends its peak towards the end, a y towards the start.
        double peak_x = 0;
        for (const Cpt& p : pl.points)
            if (p.y == top) peak_x = p.x;
        if (c.op[0] == 'v' || c.op[0] == 'V') EXPECT_GT(peak_x, 50 * kMmPerPt);
        else EXPECT_LT(peak_x, 50 * kMmPerPt);
    }
}

// plotutils' AI file of a plot with its title, axis labels and tick labels: each text block's
// "0 0 Tl" (its leading) was read as a line to the origin, 16 cuts across the sheet. The paths
// are what the file's own path lines say (make.py), and the 16 texts, which have no outlines,
// are named.
TEST_F(AiTest, PlotutilsTextIsNamedNotCut) {
    const std::string ai = kImportData + "postscript/plotutils_graph.ai";
    ASSERT_NE(data_file(ai).find("\n0 0 Tl\n"), std::string::npos);
    for (int language : {2, 1}) {
        theEngine.new_document(nullptr);
        theEngine.m_language = language;
        ASSERT_EQ(theEngine.read_by_extension(ai, static_cast<int>(ImportFrom::command_line)), 0);
        const std::vector<Path> want = fact_paths(ai + ".facts"), got = drawn_paths();
        EXPECT_EQ(got.size(), want.size());
        EXPECT_LT(farthest(got, want), 1e-6);
        EXPECT_LT(farthest(want, got), 1e-6);
        EXPECT_EQ(vorn::not_read().reported,
                  language == 2 ? "not read: 16 texts without outlines" : "未读取: 16 没有轮廓的文字");
    }
}

TEST_F(AiTest, OverlongLineRefusedWithTheDrawingKept) {
    Cpline old = make_pline({{0, 0}, {5, 5}});
    theEngine.add_pline(old);
    theEngine.end_edit(20);
    std::string file = "%!PS-Adobe-3.0\n0 0 m\n10 0 L\n" + std::string(1001, '1') + " L\n";
    EXPECT_EQ(theEngine.read_ai(fixture("t.ai", file)), -2);
    EXPECT_TRUE(sink.saw("file data error"));
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {5, 5}});
}

// ---- PDF through the converter ----

class PdfTest : public AiTest {
protected:
    std::string saved_path_;

    void SetUp() override {
        AiTest::SetUp();
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::filesystem::remove_all(theEngine.m_pdf_dir);
        std::filesystem::create_directories(theEngine.m_pdf_dir);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        theEngine.m_convert_polls = 6000;
        AiTest::TearDown();
    }
    // A stand-in converter: a shell script in the converter folder.
    static void converter(const std::string& name, const std::string& script, bool executable = true) {
        std::string path = theEngine.m_pdf_dir + name;
        ASSERT_TRUE(vorn::write_file_atomic(path, "#!/bin/sh\n" + script));
        chmod(path.c_str(), executable ? 0755 : 0644);
    }
    // A PATH without mutool.
    void no_path_converter() {
        std::string empty = theEngine.m_exe_dir + "emptybin";
        std::filesystem::create_directories(empty);
        setenv("PATH", empty.c_str(), 1);
    }
    // A copy of the PDF whose tables the converter has to repair: its count is the converter's.
    static std::string unsettled_copy(const std::string& pdf, const std::string& name) {
        std::string bytes = data_file(pdf);
        bytes.replace(bytes.rfind("startxref"), std::string::npos, "startxref\n0\n%%EOF\n");
        return fixture(name, bytes);
    }
    void old_drawing() {
        Cpline old = make_pline({{0, 0}, {5, 5}});
        theEngine.add_pline(old);
        theEngine.end_edit(20);
    }
    // Reads path with stand-in converters (first: the one that draws the file into a PDF, then
    // mutool) over the old drawing, a SIGTERM coming once a converter wrote pid_file when stop.
    int read_through_stand_ins(const std::string& path, const char* first, const std::string& first_script,
                               bool executable, const std::string& mutool, int language, int polls, bool stop,
                               const std::string& pid_file) {
        theEngine.new_document(nullptr);
        std::filesystem::remove_all(theEngine.m_pdf_dir);
        std::filesystem::create_directories(theEngine.m_pdf_dir);
        std::filesystem::remove(pid_file);
        no_path_converter();
        if (!first_script.empty()) converter(first, first_script, executable);
        if (!mutool.empty()) converter("mutool", mutool);
        theEngine.m_language = language;
        theEngine.m_convert_polls = polls;
        old_drawing();
        sink.shown.clear();
        std::thread stopper;
        if (stop)
            stopper = std::thread([&] {
                for (uint32_t t0 = vorn::ticks_ms(); !std::filesystem::exists(pid_file) && !vorn::ticks_passed(t0, 120000);)
                    vorn::sleep_ms(10);
                vorn::request_stop(SIGTERM);
            });
        const int rc = theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open));
        if (stopper.joinable()) stopper.join();
        vorn::clear_stop();
        return rc;
    }
    void expect_old_drawing() {
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{0, 0}, {5, 5}});
    }
};

TEST_F(PdfTest, GhostscriptPdfReadsLikeTheHpglOfTheSameDrawing) {
    ASSERT_EQ(theEngine.read_hpgl(kImportData + "pstoedit_sample.hpgl", 0), 0);
    std::vector<Cpline> want;
    for (int i = 0; i < pieces(); ++i) want.push_back(pline(i));
    theEngine.new_document(nullptr);
    ASSERT_EQ(theEngine.import_pdf(kImportData + "pstoedit_sample.pdf"), 0);
    ASSERT_EQ(pieces(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const Cpline& got = pline(static_cast<int>(i));
        ASSERT_EQ(got.count(), want[i].count()) << i;
        for (int k = 0; k < got.count(); ++k) {
            EXPECT_NEAR(got.points[k].x, want[i].points[k].x, 0.0125) << i << "," << k;
            EXPECT_NEAR(got.points[k].y, want[i].points[k].y, 0.0125) << i << "," << k;
        }
    }
}

// The facts of make_pdf_files.py: the rectangle, the curve and the box of the text "Ab".
TEST_F(PdfTest, ReportlabPdfAndTheSameFileNamedAi) {
    std::map<std::string, std::vector<double>> facts;
    std::istringstream in(data_file(kImportData + "reportlab_sample.facts"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        for (double v; w >> v;) facts[kind].push_back(v * kMmPerPt);
    }
    const std::string ai = fixture("reportlab_sample.ai", data_file(kImportData + "reportlab_sample.pdf"));
    for (const std::string& path : {kImportData + "reportlab_sample.pdf", ai}) {
        SCOPED_TRACE(path);
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open)), 0);
        ASSERT_GE(pieces(), 4);
        const std::vector<double>& r = facts["rect"];
        expect_points(pline(0), {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}}, 1e-6);
        EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(0xff0000));
        const std::vector<double>& c = facts["curve"];
        const Cpline& curve = pline(1);
        EXPECT_GT(curve.count(), 8);
        EXPECT_NEAR(curve.points.front().x, c[0], 1e-6);
        EXPECT_NEAR(curve.points.front().y, c[1], 1e-6);
        EXPECT_NEAR(curve.points.back().x, c[6], 1e-6);
        EXPECT_NEAR(curve.points.back().y, c[7], 1e-6);
        EXPECT_EQ(curve.sp, theEngine.pen_for_color(0x0000ff));
        const std::vector<double>& t = facts["textbox"];
        for (int i = 2; i < pieces(); ++i)
            for (const Cpt& p : pline(i).points) {
                EXPECT_GE(p.x, t[0]);
                EXPECT_LE(p.x, t[2]);
                EXPECT_GE(p.y, t[1]);
                EXPECT_LE(p.y, t[3]);
            }
    }
}

// A header with more text than the two the line reader knows: pstoedit's ps2ai output of the
// sample PostScript and a hand-written EPS header go to the converter, which cannot read them.
TEST_F(PdfTest, PostScriptHeaderWithMoreTextGoesToTheConverter) {
    const std::string eps = fixture("eps.ai", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n0 0 m\n10 0 L\n");
    for (const std::string& ai : {eps, kImportData + "ps2ai_sample.ai"}) {
        SCOPED_TRACE(ai);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        old_drawing();
        EXPECT_NE(theEngine.read_ai(ai), 0);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text, "the pdf converter could not convert " + std::filesystem::path(ai).filename().string());
        expect_old_drawing();
    }
}

TEST_F(PdfTest, DxfRouteRemovesThePageFrame) {
    no_path_converter();
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    const std::string out = theEngine.m_pdf_dir + "zzz.dxf";
    converter("pdf2xxx", "[ \"$#\" = 2 ] && [ \"$1\" = '" + pdf + "' ] && [ \"$2\" = '" + out +
                             "' ] && [ \"$(pwd)/\" = '" + theEngine.m_pdf_dir + "' ] || exit 3\n/bin/cp '" +
                             kImportData + "converter_page.dxf' \"$2\"\n");
    ASSERT_EQ(theEngine.import_pdf(pdf), 0) << (sink.shown.empty() ? "" : sink.shown.back().text);
    ASSERT_EQ(pieces(), 3);
    EXPECT_EQ(pline(0).count(), 5);
    EXPECT_EQ(pline(1).count(), 4);
    EXPECT_EQ(pline(2).count(), 2);
}

// A PDF whose page makes more points than its budget leaves is refused as too large, by the
// real converter's SVG page and by a converter's DXF page alike: that one message, in the
// operator's language, and no word of a failed conversion (the converter did its part).
TEST_F(PdfTest, PageOverThePointBudgetSaysOnlyFileTooLarge) {
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    for (const bool dxf_route : {false, true}) {
        for (const int language : {2, 0}) {
            SCOPED_TRACE(std::string(dxf_route ? "dxf page" : "svg page") + (language ? ", english" : ", chinese"));
            if (dxf_route) {
                no_path_converter();
                converter("pdf2xxx", "/bin/cp '" + kImportData + "converter_page.dxf' \"$2\"\n");
            }
            theEngine.m_language = language;
            old_drawing();
            sink.shown.clear();
            {
                // What an outer read would leave: far fewer points than the page makes.
                vorn::PointBudget outer(uint64_t{0});
                ASSERT_TRUE(vorn::take_points(vorn::g_points_left - 3));
                EXPECT_NE(theEngine.import_pdf(pdf), 0);
            }
            EXPECT_FALSE(vorn::points_refused());
            theEngine.m_language = 2;
            ASSERT_EQ(sink.shown.size(), 1u) << sink.shown.back().text;
            EXPECT_EQ(sink.shown[0].text, language ? "file too large" : "文件太大");
            expect_old_drawing();
            theEngine.new_document(nullptr);
        }
    }
    // With the budget a file of its size has, the same page reads.
    sink.shown.clear();
    ASSERT_EQ(theEngine.import_pdf(pdf), 0) << (sink.shown.empty() ? "" : sink.shown.back().text);
    EXPECT_GE(pieces(), 3);
}

TEST_F(PdfTest, FailuresKeepTheDrawing) {
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    struct Case {
        const char* name;
        std::string mutool;  // script; empty: none
        bool executable;
        int polls;
        int result;
        std::string message;  // the start of the last message
    };
    const std::string pid_file = theEngine.m_exe_dir + "converter.pid";
    const std::vector<Case> cases = {
        {"no converter", "", true, 6000, 2, "can not find pdf/mutool"},
        {"cannot start", "exit 0\n", false, 6000, 1, "can not start the pdf converter mutool"},
        {"writes nothing", "exit 0\n", true, 6000, 1, "the pdf converter could not convert in.pdf"},
        {"hangs", "echo $$ > '" + pid_file + "'\nexec /bin/sleep 60\n", true, 10, 2, "convert pdf time out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        std::filesystem::remove_all(theEngine.m_pdf_dir);
        std::filesystem::create_directories(theEngine.m_pdf_dir);
        no_path_converter();
        if (!c.mutool.empty()) converter("mutool", c.mutool, c.executable);
        old_drawing();
        sink.shown.clear();
        theEngine.m_convert_polls = c.polls;
        EXPECT_EQ(theEngine.import_pdf(pdf), c.result);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text.rfind(c.message, 0), 0u) << sink.shown.back().text;
        // Neither the converter's command line nor its scratch files reach the operator.
        for (const auto& m : sink.shown) {
            EXPECT_EQ(m.text.find("zzz"), std::string::npos) << m.text;
            EXPECT_EQ(m.text.find("convert  -O"), std::string::npos) << m.text;
        }
        expect_old_drawing();
    }
    // The hung converter was killed and reaped: its process is gone.
    std::ifstream f(pid_file);
    pid_t pid = 0;
    ASSERT_TRUE(f >> pid);
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A converter past one of its limits is ended at once and the operator told which: the real
// converter asked for the raster of a 40,000-pixel image (memory) or drawing forms nested eight
// deep (processor time), and a stand-in writing a page without end (page file). The drawing is
// kept, no page file stays behind, and the folder's converter lock is free again.
TEST_F(PdfTest, ConverterEndedAtItsLimitsWithTheReason) {
    const std::string dir = theEngine.m_exe_dir + "hostile/";
    const std::string cmd = "python3 " + std::string(VORN_TEST_DATA) + "/import/make_hostile_files.py '" + dir +
                            "' --small --only pdf_image.pdf > /dev/null && python3 " + std::string(VORN_TEST_DATA) +
                            "/import/make_hostile_files.py '" + dir + "' --small --only pdf_nested_forms.pdf > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    struct Case {
        const char* name;
        std::string file;
        std::string mutool;  // a stand-in's script; empty: the real converter
        int language;
        std::string message;  // the start of the message
    };
    const std::vector<Case> cases = {
        {"memory", dir + "pdf_image.pdf", "", 2, "the pdf converter used more than "},
        {"processor time", dir + "pdf_nested_forms.pdf", "", 2, "the pdf converter took more than 3 s"},
        {"page file", pdf, "exec /usr/bin/head -c 2000000000 /dev/zero > zzz1.svg\n", 2, "the page grew past "},
        {"page file in Chinese", pdf, "exec /usr/bin/head -c 2000000000 /dev/zero > zzz1.svg\n", 1, "页面超过了"},
        // A converter that says it ran out gives up by itself.
        {"memory said", pdf, "echo 'error: malloc (8000000000 bytes) failed' >&2\nexit 1\n", 1, "pdf转换程序使用了超过"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        std::filesystem::remove_all(theEngine.m_pdf_dir);
        std::filesystem::create_directories(theEngine.m_pdf_dir);
        if (c.mutool.empty()) {
            setenv("PATH", saved_path_.c_str(), 1);
            ASSERT_FALSE(vorn::find_in_path("mutool").empty());
        } else {
            no_path_converter();
            converter("mutool", c.mutool);
        }
        theEngine.m_language = c.language;
        old_drawing();
        sink.shown.clear();
        EXPECT_EQ(theEngine.import_pdf(c.file), 2);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text.rfind(c.message, 0), 0u) << sink.shown.back().text;
        expect_old_drawing();
        for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
            EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
        vorn::FileLock next;
        EXPECT_EQ(next.acquire(theEngine.m_pdf_dir + "convert.lock", 1, 0), vorn::FileLock::Result::held);
    }
}

// A stop (a signal, the operator's Cancel) while the converter runs ends it at once: the import
// gives up quietly, without a time-out, and leaves no converter behind.
TEST_F(PdfTest, StopEndsTheConverter) {
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    const std::string pid_file = theEngine.m_exe_dir + "converter.pid";
    no_path_converter();
    converter("mutool", "echo $$ > '" + pid_file + ".tmp'\n/bin/mv '" + pid_file + ".tmp' '" + pid_file +
                            "'\nexec /bin/sleep 600\n");
    old_drawing();
    sink.shown.clear();
    // Stops once the converter runs.
    std::thread stopper([&] {
        for (uint32_t t0 = vorn::ticks_ms(); !std::filesystem::exists(pid_file) && !vorn::ticks_passed(t0, 120000);)
            vorn::sleep_ms(10);
        vorn::request_stop(SIGTERM);
    });
    const int rc = theEngine.import_pdf(pdf);
    stopper.join();
    vorn::clear_stop();
    EXPECT_EQ(rc, 2);
    for (const auto& m : sink.shown) EXPECT_EQ(m.text.find("time out"), std::string::npos) << m.text;
    expect_old_drawing();
    std::ifstream f(pid_file);
    pid_t pid = 0;
    ASSERT_TRUE(f >> pid);
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// An SVG outside the reader's subset takes two converters, the SVG library's and the PDF's. One
// missing, failing, hung or stopped refuses the file with its reason (none for a stop): the
// drawing is kept, no converter is left running, no scratch file stays and the lock is free.
TEST_F(PdfTest, SvgConverterFailuresKeepTheDrawing) {
    const std::string svg = fixture("shapes.svg", "<svg width=\"10mm\" height=\"10mm\"><rect width=\"5\" height=\"5\" "
                                                  "stroke=\"red\"/></svg>\n");
    const std::string pid_file = theEngine.m_exe_dir + "converter.pid";
    const std::string sleeper = "echo $$ > '" + pid_file + ".tmp'\n/bin/mv '" + pid_file + ".tmp' '" + pid_file +
                                "'\nexec /bin/sleep 600\n";
    // A stand-in for the SVG library that writes a PDF to its -o argument.
    const std::string draws =
        "while [ \"$1\" != -o ]; do shift; done\n/bin/cp '" + kImportData + "pstoedit_sample.pdf' \"$2\"\n";
    struct Case {
        const char* name;
        std::string rsvg, mutool;  // stand-ins' scripts; empty: none
        bool executable;
        int polls;
        bool stop;  // asked once a converter runs
        int language;
        int result;
        std::string message;  // the start of the last message; empty: none
    };
    const std::vector<Case> cases = {
        {"no svg converter", "", "", true, 6000, false, 2, 2,
         "can not find rsvg-convert (Debian's librsvg2-bin) to draw what shapes.svg holds beyond the svg reader "
         "(the first: 1 rect)"},
        {"no svg converter in Chinese", "", "", true, 6000, false, 1, 2,
         "没找到rsvg-convert (Debian的librsvg2-bin), 无法绘制shapes.svg中svg读取程序不读的内容 (第一个: 1 rect)"},
        {"no pdf converter", draws, "", true, 6000, false, 2, 2, "can not find pdf/mutool"},
        {"svg converter cannot start", draws, "exit 1\n", false, 6000, false, 2, 1,
         "can not start the svg converter rsvg-convert"},
        {"svg converter fails", "echo 'Error reading SVG: XML parse error' >&2\nexit 1\n", "exit 1\n", true, 6000, false,
         2, 2, "the svg converter could not draw shapes.svg: Error reading SVG: XML parse error"},
        {"svg converter fails in Chinese", "echo 'Error reading SVG' >&2\nexit 1\n", "exit 1\n", true, 6000, false, 1, 2,
         "svg转换失败: shapes.svg: Error reading SVG"},
        {"svg converter hangs", sleeper, "exit 1\n", true, 10, false, 2, 2, "convert svg time out"},
        // Its limits are the pdf converter's: once 60 s of processor time a megabyte, and only
        // the folder's five minutes on the clock, which a FIFO the drawing named could hold.
        {"svg converter's processor time", "ulimit -t >&2\nexit 1\n", "exit 1\n", true, 6000, false, 2, 2,
         "the svg converter could not draw shapes.svg: 3"},
        {"svg converter waits past its time on the clock", sleeper, "exit 1\n", true, 6000, false, 2, 2,
         "convert svg time out"},
        {"svg converter stopped", sleeper, "exit 1\n", true, 6000, true, 2, 2, ""},
        {"pdf converter stopped", draws, sleeper, true, 6000, true, 2, 2, ""},
        {"pdf converter fails", draws, "exit 1\n", true, 6000, false, 2, 1, "the pdf converter could not convert shapes.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = read_through_stand_ins(svg, "rsvg-convert", c.rsvg, c.executable, c.mutool, c.language, c.polls,
                                              c.stop, pid_file);
        EXPECT_EQ(rc, c.result);
        if (c.message.empty()) {
            for (const auto& m : sink.shown) EXPECT_EQ(m.text.find("time out"), std::string::npos) << m.text;
        } else {
            ASSERT_FALSE(sink.shown.empty());
            EXPECT_EQ(sink.shown.back().text.rfind(c.message, 0), 0u) << sink.shown.back().text;
        }
        expect_old_drawing();
        // A converter that hung or was stopped was ended and reaped.
        std::ifstream f(pid_file);
        if (pid_t pid = 0; f >> pid) {
            EXPECT_EQ(kill(pid, 0), -1);
            EXPECT_EQ(errno, ESRCH);
        }
        for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
            EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
        vorn::FileLock next;
        EXPECT_EQ(next.acquire(theEngine.m_pdf_dir + "convert.lock", 1, 0), vorn::FileLock::Result::held);
    }
}

// A full disk under the program folder once came out as the drawing's fault ("file data error",
// "Write Error"). A write a converter failed on is named with its reason and the file: ended
// by the system's file size limit (the real converters, under a limit of this process, which is
// the full disk a test can make without privilege), or given up in a folder that cannot take
// a write. One that gives up where the folder can is not blamed on it. The drawing is kept and
// no scratch file stays behind.
TEST_F(PdfTest, FailedWritesOfTheConvertersAreNamedWithTheirReason) {
    const std::string svg = fixture("shapes.svg", "<svg width=\"10mm\" height=\"10mm\"><rect width=\"5\" height=\"5\" "
                                                  "stroke=\"red\"/><circle cx=\"5\" cy=\"5\" r=\"3\" stroke=\"blue\" "
                                                  "fill=\"none\"/></svg>\n");
    const std::string pdf = fixture("in.pdf", data_file(kImportData + "pstoedit_sample.pdf"));
    // PostScript shorter than the limit below, and longer: Ghostscript's PDF, or the private copy
    // it reads, is what cannot be written.
    const std::string ps = fixture("small.ps", "%!PS\nnewpath 72 72 moveto 216 144 lineto stroke showpage\n");
    const std::string long_ps = fixture("long.ps", "%!PS\n%" + std::string(600, '-') + "\nshowpage\n");
    const std::string too_large = std::strerror(EFBIG);
    const std::string dir = theEngine.m_pdf_dir;
    struct Case {
        const char* name;
        std::string file;
        std::string rsvg, mutool;  // stand-ins' scripts; empty: the real converters
        bool full;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an svg's converter", svg, "", "", true, "cannot write " + dir + "zzzsvg.pdf: " + too_large},
        {"a pdf's converter", pdf, "", "", true, "cannot write " + dir + "zzz1.svg: " + too_large},
        {"an svg's converter giving up", svg, "echo 'Write Error' >&2\nexit 1\n", "", true,
         "cannot write " + dir + "zzzsvg.pdf: " + too_large},
        {"a pdf's converter giving up", pdf, "", "echo 'error: cannot fwrite' >&2\nexit 1\n", true,
         "cannot write " + dir + "zzz1.svg: " + too_large},
        {"an svg's converter giving up with room to write", svg, "echo 'Write Error' >&2\nexit 1\n", "", false,
         "the svg converter could not draw shapes.svg: Write Error"},
        {"ghostscript", ps, "", "", true, "cannot write " + dir + "zzzps/drawing.pdf: " + too_large},
        {"ghostscript's copy", long_ps, "", "", true, "cannot write " + dir + "zzzps/drawing.ps: " + too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (!c.rsvg.empty()) converter("rsvg-convert", c.rsvg);
        if (!c.mutool.empty()) converter("mutool", c.mutool);
        theEngine.m_language = 2;
        old_drawing();
        sink.shown.clear();
        {
            // Below both converters' outputs (about a kilobyte each).
            std::optional<vorn_test::FileSizeLimit> full;
            if (c.full) full.emplace(512);
            EXPECT_EQ(theEngine.read_by_extension(c.file, static_cast<int>(ImportFrom::open)), 2);
        }
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text, c.message);
        expect_old_drawing();
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string f = e.path().filename().string();
            EXPECT_TRUE(f == "convert.lock" || f == "rsvg-convert" || f == "mutool") << f;
        }
    }
}

// The converter's page count runs beside the read of the page: when the page is refused, the
// count is not waited for but ended, its process reaped and its list removed, and the drawing
// kept.
TEST_F(PdfTest, PageCountEndedWhenThePageIsRefused) {
    const std::string pdf = unsettled_copy(kImportData + "pstoedit_sample.pdf", "in.pdf");
    theEngine.m_convert_polls = 600;
    no_path_converter();
    converter("mutool", "if [ \"$1\" = show ]; then touch \"$3\"; exec /bin/sleep 60; fi\n"
                        "printf '<svg width=\"10mm\" height=\"10mm\"><path d=\"M 0 0 L 1' > zzz1.svg\n");
    // This process starts with no child of its own, so that any child after the import is one
    // of the import's.
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    ASSERT_EQ(waitpid(-1, &status, WNOHANG), -1);
    old_drawing();
    sink.shown.clear();
    EXPECT_EQ(theEngine.import_pdf(pdf), -2);
    expect_old_drawing();
    EXPECT_TRUE(sink.saw("the pdf converter could not convert in.pdf"));
    // No process of the import is left, running or unreaped: the converter and the count alike.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
        EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
}

// ---- PostScript and EPS through Ghostscript ----

// Ghostscript, then the PDF converter: one missing, failing, past a limit or stopped refuses the
// file with its reason on one line (none for a stop). The drawing is kept, no converter is left
// running, Ghostscript's folder is gone and the lock is free. The stand-in Ghostscript that
// draws checks that it runs in safe mode on a private copy in a fresh folder, which is also its
// temporary folder.
TEST_F(PdfTest, PostScriptConverterFailuresKeepTheDrawing) {
    const std::string ps = fixture("drawing.ps", data_file(kImportData + "pstoedit_sample.ps"));
    const std::string dir = theEngine.m_pdf_dir + "zzzps";
    const std::string pid_file = theEngine.m_exe_dir + "converter.pid";
    const std::string sleeper = "echo $$ > '" + pid_file + ".tmp'\n/bin/mv '" + pid_file + ".tmp' '" + pid_file +
                                "'\nexec /bin/sleep 600\n";
    const std::string to_output = "for a; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n";
    const std::string draws = "for last; do :; done\n[ \"$1\" = -dSAFER ] && [ \"$(pwd)\" = '" + dir +
                              "' ] && [ \"$TMPDIR\" = '" + dir + "' ] && [ \"${last%/*}\" = '" + dir +
                              "' ] && /usr/bin/cmp -s \"$last\" '" + ps + "' || exit 7\n" + to_output +
                              "/bin/cp '" + kImportData + "pstoedit_sample.pdf' \"$out\"\n";
    const std::string gs_error = "echo 'Error: /undefined in foo'\necho 'Operand stack:'\necho\n"
                                 "echo 'GPL Ghostscript 10.00.0: Unrecoverable error, exit code 1' >&2\nexit 1\n";
    struct Case {
        const char* name;
        std::string gs, mutool;  // stand-ins' scripts; empty: none
        bool executable;
        int polls;
        bool stop;  // asked once a converter runs
        int language;
        int result;
        std::string message;  // the last message; a start of it ending in a blank; empty: none
    };
    const std::vector<Case> cases = {
        {"no ghostscript", "", "", true, 6000, false, 2, 2, "can not find gs (Debian's ghostscript) to draw drawing.ps"},
        {"no ghostscript in Chinese", "", "", true, 6000, false, 1, 2, "没找到gs (Debian的ghostscript), 无法绘制drawing.ps"},
        {"no pdf converter", draws, "", true, 6000, false, 2, 2, "can not find pdf/mutool"},
        {"cannot start", draws, "exit 1\n", false, 6000, false, 2, 1, "can not start the postscript converter gs"},
        {"fails", gs_error, "exit 1\n", true, 6000, false, 2, 2,
         "the postscript converter could not draw drawing.ps: Error: /undefined in foo"},
        {"fails in Chinese", gs_error, "exit 1\n", true, 6000, false, 1, 2,
         "postscript转换失败: drawing.ps: Error: /undefined in foo"},
        {"draws nothing", "exit 0\n", "exit 1\n", true, 6000, false, 2, 2, "the postscript converter could not draw drawing.ps"},
        // Its processor time is the PDF converter's: 3 s and 1 s a megabyte.
        {"processor time", "ulimit -t\nexit 1\n", "exit 1\n", true, 6000, false, 2, 2,
         "the postscript converter could not draw drawing.ps: 3"},
        {"hangs", sleeper, "exit 1\n", true, 10, false, 2, 2, "convert postscript time out"},
        {"page grows", to_output + "exec /usr/bin/head -c 2000000000 /dev/zero > \"$out\"\n", "exit 1\n", true, 6000,
         false, 2, 2, "the page grew past "},
        {"stopped", sleeper, "exit 1\n", true, 6000, true, 2, 2, ""},
        {"pdf converter fails", draws, "exit 1\n", true, 6000, false, 2, 1, "the pdf converter could not convert drawing.ps"},
        {"pdf converter stopped", draws, sleeper, true, 6000, true, 2, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = read_through_stand_ins(ps, "gs", c.gs, c.executable, c.mutool, c.language, c.polls,
                                              c.stop, pid_file);
        EXPECT_EQ(rc, c.result);
        if (c.message.empty()) {
            for (const auto& m : sink.shown) EXPECT_EQ(m.text.find("time out"), std::string::npos) << m.text;
        } else {
            ASSERT_FALSE(sink.shown.empty());
            const std::string& got = sink.shown.back().text;
            if (c.message.back() == ' ') EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
            else EXPECT_EQ(got, c.message);
            EXPECT_EQ(got.find('\n'), std::string::npos) << got;
        }
        expect_old_drawing();
        std::ifstream f(pid_file);
        if (pid_t pid = 0; f >> pid) {
            EXPECT_EQ(kill(pid, 0), -1);
            EXPECT_EQ(errno, ESRCH);
        }
        for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
            EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
        vorn::FileLock next;
        EXPECT_EQ(next.acquire(theEngine.m_pdf_dir + "convert.lock", 1, 0), vorn::FileLock::Result::held);
    }
}

// The real Ghostscript past its memory (a drawing of 6 GB of strings, which it reports as its own
// memory error) is ended with that reason; the drawing is kept and nothing stays behind. (Its
// processor time is the stand-in's case above: a loop's end on a loaded machine may come from
// its time on the clock instead.)
TEST_F(PdfTest, PostScriptConverterPastItsMemory) {
    const std::string ps = fixture("limit.ps", "%!PS\n/a [ 1 1 100000 { pop 60000 string } for ] def\nshowpage\n");
    old_drawing();
    EXPECT_EQ(theEngine.read_by_extension(ps, static_cast<int>(ImportFrom::open)), 2);
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_EQ(sink.shown.back().text.rfind("the postscript converter used more than ", 0), 0u) << sink.shown.back().text;
    expect_old_drawing();
    for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
        EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
}

// The real Ghostscript in safe mode refuses a drawing that reads, writes, removes or renames a
// file beside its own, also in the temporary folder its safe mode would let it write to, or that
// starts a command; the file is named with the reason and nothing it aimed at is touched.
TEST_F(PdfTest, PostScriptReachingOutsideItsFileIsRefused) {
    ASSERT_FALSE(vorn::find_in_path("gs").empty());
    const std::string outside = theEngine.m_exe_dir + "outside.txt", written = theEngine.m_exe_dir + "written.txt";
    const char* tmp_env = std::getenv("TMPDIR");
    const std::string tmp = std::string(tmp_env && *tmp_env ? tmp_env : "/tmp") + "/vorn_ps_" + std::to_string(getpid());
    const std::string marker = theEngine.m_exe_dir + "ran.txt";
    struct Case {
        const char* name;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"reads", "(" + outside + ") (r) file 100 string readstring pop pop"},
        {"writes", "(" + written + ") (w) file dup (x) writestring closefile"},
        {"writes the temporary folder", "(" + tmp + ") (w) file dup (x) writestring closefile"},
        {"removes", "(" + outside + ") deletefile"},
        {"renames", "(" + outside + ") (" + written + ") renamefile"},
        {"starts a command", "(%pipe%touch " + marker + ") (w) file closefile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vorn::write_file_atomic(outside, "kept\n"));
        const std::string ps =
            fixture("reach.ps", "%!PS\n" + c.code + "\nnewpath 0 0 moveto 100 100 lineto stroke showpage\n");
        theEngine.new_document(nullptr);
        old_drawing();
        sink.shown.clear();
        EXPECT_EQ(theEngine.read_by_extension(ps, static_cast<int>(ImportFrom::open)), 2);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text, "the postscript converter refused reach.ps: it reads or writes files outside its own");
        expect_old_drawing();
        EXPECT_EQ(data_file(outside), "kept\n");
        EXPECT_FALSE(std::filesystem::exists(written));
        EXPECT_FALSE(std::filesystem::exists(tmp));
        EXPECT_FALSE(std::filesystem::exists(marker));
        std::filesystem::remove(tmp);
        for (const auto& e : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
            EXPECT_EQ(e.path().filename().string().rfind("zzz", 0), std::string::npos) << e.path();
    }
    theEngine.m_language = 1;
    sink.shown.clear();
    EXPECT_EQ(theEngine.read_by_extension(theEngine.m_exe_dir + "reach.ps", static_cast<int>(ImportFrom::open)), 2);
    EXPECT_TRUE(sink.saw("postscript转换程序拒绝了reach.ps: 它读写自身以外的文件"));
}

// pstoedit's sample PostScript, under either name and from the command line, which once refused
// it, and behind the binary header of a PC EPS file: read through Ghostscript as its HPGL of the
// same drawing reads, without a word.
TEST_F(PdfTest, PostScriptReadsLikeTheHpglOfTheSameDrawing) {
    ASSERT_EQ(theEngine.read_hpgl(kImportData + "pstoedit_sample.hpgl", 0), 0);
    const std::vector<Path> want = drawn_paths();
    const std::string sample = data_file(kImportData + "pstoedit_sample.ps");
    // The header: its mark, where the PostScript starts and its length, no pictures, no checksum.
    std::string binary("\xC5\xD0\xD3\xC6", 4);
    for (const uint32_t v : {30u, static_cast<uint32_t>(sample.size()), 0u, 0u, 0u, 0u})
        for (int b = 0; b < 4; ++b) binary += static_cast<char>((v >> (8 * b)) & 0xFF);
    binary += std::string(2, '\xFF') + sample;
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"sample.ps", sample}, {"sample.eps", sample},
                                      {"binary.eps", binary}}) {
        SCOPED_TRACE(name);
        const std::string ps = fixture(name, bytes);
        EXPECT_EQ(vorn::file_refusal(ps, ImportFrom::command_line, false), "");
        theEngine.new_document(nullptr);
        sink.shown.clear();
        ASSERT_EQ(theEngine.read_by_extension(ps, static_cast<int>(ImportFrom::command_line)), 0);
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
        const std::vector<Path> got = drawn_paths();
        EXPECT_EQ(got.size(), want.size());
        EXPECT_LT(farthest(got, want), 0.0125);
        EXPECT_LT(farthest(want, got), 0.0125);
    }
}

// Drawings of tools that write PostScript and EPS (postscript/make.sh) read through the real
// Ghostscript and PDF converter: what each holds lies where the tool put it, within 0.05 mm both
// ways, on the page of its bounding box for an EPS. potrace's logo is filled shapes only.
TEST_F(PdfTest, PostScriptOfRealToolsReadsAsTheToolsPlacedIt) {
    const std::string dir = kImportData + "postscript/";
    for (const char* name : {"potrace_logo.eps", "plotutils_plot.ps", "asymptote_shapes.eps", "dia_shapes.eps",
                             "cairosvg_shapes.ps", "cairosvg_shapes.eps"}) {
        SCOPED_TRACE(name);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        ASSERT_EQ(theEngine.read_by_extension(dir + name, static_cast<int>(ImportFrom::open)), 0)
            << (sink.shown.empty() ? "" : sink.shown.back().text);
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
        const std::vector<Path> want = fact_paths(dir + name + ".facts"), got = drawn_paths();
        ASSERT_FALSE(got.empty());
        EXPECT_LT(farthest(got, want), 0.05);
        EXPECT_LT(farthest(want, got), 0.05);
    }
}

// What a .ps or .eps holds decides its reader: an .eps of SVG is read as SVG, a .ps that is no
// PostScript is refused by name, in one line.
TEST_F(PdfTest, PostScriptNamesTakeTheirReaderByContent) {
    const std::string svg = fixture("drawing.eps", "<svg width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                                                   "<path d=\"M 0 100 L 10 100\" stroke=\"#000000\"/></svg>\n");
    ASSERT_EQ(theEngine.read_by_extension(svg, static_cast<int>(ImportFrom::open)), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {10, 0}});
    for (const int language : {2, 1}) {
        theEngine.m_language = language;
        theEngine.new_document(nullptr);
        old_drawing();
        sink.shown.clear();
        const std::string junk = fixture("drawing.ps", "0 0 moveto 10 0 lineto stroke\n");
        EXPECT_NE(theEngine.read_by_extension(junk, static_cast<int>(ImportFrom::command_line)), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, language == 2 ? "drawing.ps is not PostScript: it does not begin with %!"
                                                    : "drawing.ps不是PostScript文件: 它不以%!开头");
        expect_old_drawing();
    }
}

TEST_F(PdfTest, MissingConverterMessageInChinese) {
    no_path_converter();
    theEngine.m_language = 1;
    EXPECT_EQ(theEngine.import_pdf(theEngine.m_exe_dir + "x.pdf"), 2);
    EXPECT_TRUE(sink.saw("pdf文件夹里面没找到mutool"));
}

}  // namespace

// The converter runs in its own folder: a path given relative to the program's folder (as on a
// command line) reaches it whole and reads as the full path does.
TEST_F(PdfTest, RelativePathReadsAsTheFullPath) {
    ASSERT_EQ(theEngine.import_pdf(kImportData + "pstoedit_sample.pdf"), 0);
    const int want = pieces();
    ASSERT_GT(want, 0);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(kImportData);
    theEngine.new_document(nullptr);
    const int rc = theEngine.import_pdf("pstoedit_sample.pdf");
    std::filesystem::current_path(here);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pieces(), want);
}

// A PDF of several pages: only page 1 is converted and read, the output line says so (with the
// count the file states, or the converter's where the file must be repaired), and no page file
// stays in the converter folder.
TEST_F(PdfTest, OnlyTheFirstPageIsConvertedAndItsFileRemoved) {
    ASSERT_EQ(theEngine.import_pdf(kImportData + "pstoedit_sample.pdf"), 0);
    const std::string one_page = drawing_bytes();
    const std::string three = theEngine.m_exe_dir + "three.pdf";
    const std::string src = kImportData + "pstoedit_sample.pdf";
    pid_t merge = vorn::start_process({vorn::find_in_path("mutool"), "merge", "-o", three, src, src, src}, theEngine.m_exe_dir);
    ASSERT_GT(merge, 0);
    ASSERT_TRUE(vorn::wait_process(merge, 50, 600));
    const std::string repaired = unsettled_copy(three, "repaired.pdf");
    for (const std::string& pdf : {three, repaired, src}) {
        SCOPED_TRACE(pdf);
        vorn::RecordingStatus status;
        vorn::set_status_sink(&status);
        theEngine.m_language = 2;
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.import_pdf(pdf), 0);
        vorn::set_status_sink(nullptr);
        EXPECT_EQ(drawing_bytes(), one_page);
        bool said = false;
        for (const auto& l : status.panes()) said |= l.text.find("page 1 of 3 read") != std::string::npos;
        EXPECT_EQ(said, pdf != src);
        for (const auto& f : std::filesystem::directory_iterator(theEngine.m_pdf_dir))
            EXPECT_EQ(f.path().filename().string().rfind("zzz", 0), std::string::npos) << f.path();
    }
}

// While another import of the program folder holds the converter's files, an import waits for
// them, at most as long as it would wait for its converter: past that, or once a stop was
// asked, it is refused and the drawing kept. Once they are free it reads.
TEST_F(PdfTest, ImportWaitsWhileAnotherHoldsTheConverterFiles) {
    const std::string pdf = kImportData + "pstoedit_sample.pdf";
    vorn::FileLock other;
    ASSERT_EQ(other.acquire(theEngine.m_pdf_dir + "convert.lock", 1, 0), vorn::FileLock::Result::held);
    const int polls = theEngine.m_convert_polls;
    theEngine.m_convert_polls = 3;
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "busy");
        theEngine.new_document(nullptr);
        old_drawing();
        sink.shown.clear();
        if (stop) vorn::request_stop(SIGTERM);
        EXPECT_EQ(theEngine.import_pdf(pdf), 2);
        vorn::clear_stop();
        if (stop) {
            EXPECT_TRUE(sink.shown.empty());
        } else {
            ASSERT_FALSE(sink.shown.empty());
            EXPECT_EQ(sink.shown.back().text, "the pdf converter is busy with another file");
        }
        expect_old_drawing();
    }
    other.release();
    // The converter itself gets its usual time: on a loaded machine it needs more than the
    // short wait above.
    theEngine.m_convert_polls = polls;
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.import_pdf(pdf), 0);
    EXPECT_GT(pieces(), 1);
}

#ifdef VORN_DUMP_READER
// Two imports at once under one program folder (two batch runs, two hot folders) share the
// converter's page file. Each reads its own drawing, every time: here the converter pauses
// after writing its page file, so that overlapping imports would come upon each other's.
TEST_F(PdfTest, TwoImportsAtOnceEachReadTheirOwnDrawing) {
    const std::string home = theEngine.m_exe_dir + "shared";
    std::filesystem::create_directories(home + "/pdf");
    const std::string mutool = vorn::find_in_path("mutool");
    ASSERT_FALSE(mutool.empty());
    const std::string slow = home + "/pdf/mutool";
    ASSERT_TRUE(vorn::write_file_atomic(
        slow, "#!/bin/sh\n'" + mutool + "' \"$@\"\nrc=$?\n[ \"$1\" = convert ] && sleep 0.3\nexit $rc\n"));
    chmod(slow.c_str(), 0755);
    const std::string pdfs[2] = {kImportData + "pstoedit_sample.pdf", kImportData + "reportlab_sample.pdf"};
    // The readers named by which, started together; each one's document, or its errors.
    auto read_at_once = [&](const std::vector<int>& which) {
        std::string line;
        for (int i : which) {
            const std::string out = home + "/out" + std::to_string(i), err = home + "/err" + std::to_string(i);
            std::filesystem::remove(out);
            line += "(VORN_HOME='" + home + "' '" + std::string(VORN_DUMP_READER) + "' '" + pdfs[i] + "' >'" + out + "' 2>'" + err +
                    "' || echo failed >>'" + err + "') & ";
        }
        line += "wait";
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        std::vector<std::string> got;
        for (int i : which) {
            std::string out, err;
            vorn::read_file(home + "/out" + std::to_string(i), &out);
            vorn::read_file(home + "/err" + std::to_string(i), &err);
            got.push_back(err.find("failed") == std::string::npos ? out : "reader failed: " + err);
        }
        return got;
    };
    const std::string want[2] = {read_at_once({0})[0], read_at_once({1})[0]};
    ASSERT_EQ(want[0].rfind("reader failed", 0), std::string::npos) << want[0];
    ASSERT_EQ(want[1].rfind("reader failed", 0), std::string::npos) << want[1];
    ASSERT_FALSE(want[0].empty());
    ASSERT_NE(want[0], want[1]);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> got = read_at_once({0, 1});
        for (int i : {0, 1})
            EXPECT_TRUE(got[i] == want[i]) << pdfs[i] << " read as:\n" << got[i].substr(0, 300) << "\nnot as:\n"
                                           << want[i].substr(0, 300);
    }
    std::filesystem::remove_all(home);
}
#endif
