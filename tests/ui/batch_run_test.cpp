// The unattended run of the real program, headless, against the loopback machine: its exit
// status says what happened to the job, a signal or a newer start stops it without sending
// more, two runs at one machine never both claim a job only one delivered, and the hot folder
// names every file it does not send.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/label_server.h"
#include "machine_sim.h"
#include "program_run.h"
#include "platform/ini.h"
#include "plt_fixture.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "settings/settings_file.h"

namespace fs = std::filesystem;

namespace {

// HPGL: one polyline of n points zigzagging along x, no three of them on a line, so no
// clean-up of the chain takes one away.
std::string zigzag_plt(int n) {
    std::string s = "IN;SP1;PU0,0;PD";
    for (int i = 1; i < n; ++i) s += std::to_string(i * 40) + "," + std::to_string((i % 2) * 400) + (i + 1 < n ? "," : ";");
    return s;
}

// ---- exit status by case ----
TEST(BatchRun, ExitStatusTellsWhatHappened) {
    const uint32_t ip = machine_ip(1), nobody = machine_ip(2);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = test_home() + "drawings/";
    const std::string drawing = write(dir + "demo.plt", zigzag_plt(5));
    const std::string empty = write(dir + "empty.plt", "IN;SP1;");
    const std::string pen0 = write(dir + "pen0.plt", "IN;SP0;PU0,0;PD400,0,400,400;");
    // 40 units a millimetre: 100 m up is far beyond any work area (a drawing wholly beyond it
    // is moved into it after the read, so the one that cannot go is one taller than it).
    const std::string beyond = write(dir + "beyond.plt", "IN;SP1;PU0,0;PD400,4000000,0,4000000;");
    const std::string half = write(dir + "half.plt", "IN;SP1;PU0,0;PD400,0,400,400;SP2;PU0,4000000;PD400,4000000,400,4000400;");
    const std::string no_ext = write(dir + "noext", polyline_plt(5));
    const std::string locked = write(dir + "locked.plt", polyline_plt(5));
    ::chmod(locked.c_str(), 0);
    const bool root = ::geteuid() == 0;  // reads any file
    // An SVG outside the reader's subset is drawn by the SVG library: its stroked path is sent,
    // and its rect, filled without an outline, is cut along its outline. With the library failing
    // (a stand-in in the program folder's pdf folder) nothing is sent and the reason is named.
    const std::string shapes = write(dir + "shapes.svg", "<svg width=\"100mm\" height=\"100mm\"><rect width=\"5\" height=\"5\"/>"
                                                         "<path stroke=\"#ff0000\" d=\"M 0 0 L 10 0 L 10 10\"/></svg>");
    // ezdxf's drawing beside a HATCH, a DIMENSION, a SOLID, a TRACE and a 3DFACE: likewise.
    const std::string skipped_dxf = std::string(VORN_TEST_DATA) + "/import/ezdxf_skipped_r2000.dxf";
    struct Case {
        const char* name;
        uint32_t ip;
        std::vector<std::string> args;
        vorn_test::JobFault fault;
        int status;
        int completes;       // the machine holds one more whole job of this many points afterwards, 0 none
        std::string output;  // a text standard output or error must hold
    } cases[] = {
        {"sent", ip, {"/m", "/f", drawing, "/q"}, vorn_test::JobFault::none, 0, 5, "send to net finish"},
        {"no machine", nobody, {"/m", "/f", drawing, "/q"}, vorn_test::JobFault::none, 1, 0,
         "] send failed: error 001: connect error, please try again after 120 seconds\n"},
        {"refused handshake", ip, {"/m", "/f", drawing, "/q"}, vorn_test::JobFault::bad_handshake, 1, 0,
         "error 015"},
        {"missing", ip, {"/m", "/f", dir + "missing.plt", "/q"}, vorn_test::JobFault::none, 3, 0,
         "Failed to open document " + dir + "missing.plt: no such file"},
        {"missing without /q", ip, {dir + "missing.plt"}, vorn_test::JobFault::none, 3, 0,
         "Failed to open document " + dir + "missing.plt: no such file"},
        {"a folder", ip, {"/m", "/f", test_home(), "/q"}, vorn_test::JobFault::none, 3, 0, ": is a folder"},
        {"no extension", ip, {"/m", "/f", no_ext, "/q"}, vorn_test::JobFault::none, 3, 0, "unknown file type: noext"},
        {"empty", ip, {"/m", "/f", empty, "/q"}, vorn_test::JobFault::none, 3, 0, "no graph in file: empty.plt"},
        {"pen 0 only", ip, {"/m", "/f", pen0, "/q"}, vorn_test::JobFault::none, 3, 0, "pen0.plt"},
        {"wholly outside", ip, {"/m", "/f", beyond, "/q"}, vorn_test::JobFault::none, 3, 0, "beyond.plt"},
        {"sent in part", ip, {"/m", "/f", half, "/q"}, vorn_test::JobFault::none, 4, 3,
         "sent in part, left out: 1 polyline (3 points) outside the work area"},
        {"second file", ip, {"/m", "/f", drawing, pen0, "/q"}, vorn_test::JobFault::none, 0, 5,
         "ignored argument: " + pen0},
        {"version after a job", ip, {"/m", "/f", drawing, "/q", "--version"}, vorn_test::JobFault::none, 2, 0,
         "--version cannot go with a file"},
        {"usage", ip, {"-x"}, vorn_test::JobFault::none, 2, 0, "unknown option -x"},
        {"help", ip, {"--help"}, vorn_test::JobFault::none, 0, 0, "Exit status:\n  0 sent"},
        {"permission denied", ip, {"/m", "/f", locked, "/q"}, vorn_test::JobFault::none, 3, 0,
         "locked.plt: permission denied"},
        {"elements not read", ip, {"/m", "/f", shapes, "/q"}, vorn_test::JobFault::none, 0, 8,
         "drawn by rsvg-convert: the svg holds what the svg reader does not read"},
        {"svg converter fails", ip, {"/m", "/f", shapes, "/q"}, vorn_test::JobFault::none, 3, 0,
         "the svg converter could not draw shapes.svg: no drawing today"},
        // Its four polylines, the two circles in chords: 189 points.
        {"DXF elements not read", ip, {"/m", "/f", skipped_dxf, "/q"}, vorn_test::JobFault::none, 4, 189,
         "sent in part, left out: not read: 3 HATCH, 1 DIMENSION, 1 SOLID, 1 TRACE, 1 3DFACE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && std::string(c.name) == "permission denied") continue;
        const std::string home = test_home() + "home" + std::to_string(++n);
        write_settings(home, c.ip);
        if (std::string(c.name) == "svg converter fails") {
            const std::string rsvg = write(home + "/pdf/rsvg-convert", "#!/bin/sh\necho 'no drawing today' >&2\nexit 1\n");
            ::chmod(rsvg.c_str(), 0755);
        }
        const size_t before = sim.completed_jobs(1).size();
        if (c.fault != vorn_test::JobFault::none) sim.set_job_fault(sim.job_messages(), c.fault);
        ProgramRun run;
        start(&run, home, c.args);
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), c.status) << out;
        const std::vector<int> jobs = sim.completed_jobs(1);
        ASSERT_EQ(jobs.size(), before + (c.completes ? 1 : 0)) << out;
        if (c.completes) {
            EXPECT_EQ(jobs.back(), c.completes) << out;
        }
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
        const OwnLines own(out);
        EXPECT_TRUE(own.untidy.empty()) << testing::PrintToString(own.untidy) << "\n" << out;
        EXPECT_LE(own.count("send failed"), 1) << out;
        // The offscreen platform's two notices say nothing about the run.
        EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos) << out;
        EXPECT_EQ(out.find("systemTrayWindowChanged"), std::string::npos) << out;
    }
}

// Text is cut whole when the fonts have every character, the signs of dimensions and accented
// letters included; a character no font has is named, and the run ends as sent in part.
TEST(BatchRun, TextWithoutAGlyphEndsInPart) {
    const uint32_t ip = machine_ip(43);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = test_home() + "drawings/";
    auto text_dxf = [&](const std::string& name, const std::string& text) {
        return write(dir + name, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                 "0\nTEXT\n8\n0\n62\n1\n10\n10\n20\n10\n40\n5\n1\n" + text +
                                 "\n0\nENDSEC\n0\nEOF\n");
    };
    struct Case {
        std::string file;
        int status;
        std::string output;  // a text standard error must hold, "" none
    } cases[] = {
        {text_dxf("signs.dxf", "%%c10 45%%d %%p0.1 \u00c4\u00f6\u00df\u00e9 5\u00b5m"), 0, ""},
        {text_dxf("hanzi.dxf", "%%c10 \u5207\u5272"), 4,
         "sent in part, left out: not read: 2 characters without a glyph: \u5207 \u5272"},
        {std::string(VORN_TEST_DATA) + "/import/hp2xx_plot.nc", 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string home = test_home() + "glyphs" + std::to_string(++n);
        write_settings(home, ip);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", c.file, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), c.status) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), before + 1) << out;
        EXPECT_NE(out.find(c.output.empty() ? "send to net finish" : c.output), std::string::npos) << out;
        if (c.output.empty()) {
            EXPECT_EQ(out.find("without a glyph"), std::string::npos) << out;
        }
    }
}

// An unattended run's read line says how the SVG reader scaled the drawing by its viewBox, and
// the not-read line what it left out as hidden; both reach standard error, and the drawing is sent.
TEST(BatchRun, SvgReadLineSaysTheScaleAndWhatWasHidden) {
    const uint32_t ip = machine_ip(41);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    } cases[] = {
        {"svgwrite_viewbox_in.svg",
         {"read: 1 polyline, 5 points, x 10.16 to 91.44, y 5.08 to 45.72; viewBox 0 0 384 192 applied: a unit is "
          "0.264583 mm, moved 0.00, 0.00 mm"}},
        {"svgwrite_hidden.svg", {"read: 3 polylines, 6 points, x 10.00 to 90.00, y 50.00 to 80.00\n", "not read: 3 hidden"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string home = test_home() + "svg_lines" + std::to_string(++n);
        write_settings(home, ip);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", dir + c.file, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), before + 1) << out;
    }
}

// Drawings of real tools (make_read_losses.py, make_svgwrite_fills.py, make_pstoedit_hpgl.sh)
// that a read leaves partly uncut. Before, ten squares in ten colours went out as five with
// status 0 and no word, lines on a layer the file did not list ended 3 without saying why (they
// are cut in CAD's colour 7 now), svgwrite's
// shapes outside the SVG subset went out as two paths with status 0, an inch drawing was cut 25.4 times too small in silence, and HPGL
// instructions passed over went out as a drawing that is not the file's with status 0. Now the
// read line names each, and a job without them ends 4 ("sent in part") with the count and the
// reason; the inch drawing, read as its numbers, names its unit and ends 4 too, for it is not
// cut at its size.
// What a converter drew, judged as geometry: a converter's version or another version of a font
// moves a point count by one (the SVG library's text), never the shapes. Sizes in mm.
struct DrawnJob {
    int polylines = 0;
    int closed = 0;
    double length = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

DrawnJob drawn_job(const vorn_test::SimJob& job) {
    DrawnJob d;
    d.polylines = static_cast<int>(job.plines.size());
    d.x0 = d.y0 = 1e300;
    d.x1 = d.y1 = -1e300;
    for (const vorn_test::SimPolyline& pl : job.plines) {
        const auto& p = pl.pts;
        d.closed += p.size() > 2 && std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) < 0.01;
        for (size_t i = 0; i < p.size(); ++i) {
            if (i) d.length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
            d.x0 = std::min(d.x0, p[i].x), d.y0 = std::min(d.y0, p[i].y);
            d.x1 = std::max(d.x1, p[i].x), d.y1 = std::max(d.y1, p[i].y);
        }
    }
    return d;
}

TEST(BatchRun, ReadThatLeavesDrawingOutEndsInPart) {
    const uint32_t ip = machine_ip(18);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string data = std::string(VORN_TEST_DATA) + "/import/";
    const std::string colours =
        "pen 0, not cut: 5 polylines in 5 colours beyond the pen table (#ff00ff, #808080, #00ff80, #0080ff, ...); "
        "'other colours one pen' cuts them with pen 4";
    // A job drawn by a converter: its points are not counted but its shapes judged (drawn).
    constexpr int kDrawn = -1;
    struct Case {
        const char* name;
        const char* file;
        int status;
        int points;                         // of the job the machine holds afterwards, 0 none
        std::vector<std::string> output;    // texts standard error must hold
        std::vector<std::string> not_said;  // and must not
        DrawnJob drawn = {};                // the job's shapes where points is kDrawn
    } cases[] = {
        {"ten colours, SVG", "svgwrite_ten_colours.svg", 4, 25,
         {"read: 10 polylines, 50 points", "; " + colours, "sent in part, left out: " + colours}, {}},
        {"ten true colours, DXF", "ezdxf_ten_colours.dxf", 4, 25,
         {"read: 10 polylines, 50 points", "; " + colours, "sent in part, left out: " + colours}, {"units:"}},
        // Lines on a layer the R12 table does not list: once pen 0 and named, now CAD's colour 7
        // with its pen, and cut.
        {"a layer not listed", "ezdxf_bare_layer.dxf", 0, 14, {"read: 7 polylines, 14 points"},
         {"pen 0", "sent in part"}},
        {"only a layer not listed", "ezdxf_only_bare_layer.dxf", 0, 6, {"read: 3 polylines, 6 points"},
         {"pen 0", "send failed"}},
        // A grey triangle filled without a stroke beside a square filled and stroked, and one
        // filled and outlined apart: once left out in silence, then on pen 0 and named (status
        // 4, or 3 alone); now cut along its outline, each square once.
        {"a fill without an outline, SVG", "svgwrite_fills.svg", 0, 14, {"read: 4 polylines, 19 points"},
         {"pen 0", "sent in part"}},
        {"only a fill without an outline, SVG", "svgwrite_only_fills.svg", 0, 4, {"read: 1 polyline, 4 points"},
         {"pen 0", "send failed"}},
        // svgwrite's shapes outside the SVG reader's subset beside two paths: once sent as the two
        // paths with status 0, then named as not read; now the SVG library draws them all, the
        // word "svg" in five outlines of the default serif (185 points in Liberation Serif 1, 186
        // in 2: judged as shapes).
        {"shapes drawn by the SVG library", "svgwrite_shapes.svg", 0, kDrawn,
         {"drawn by rsvg-convert: the svg holds what the svg reader does not read"}, {"not read:", "sent in part"},
         {16, 10, 99.79, 0, 0, 22.49, 17.20}},
        // pstoedit's HPGL of a fill in polygon mode and a label holding "PR SC": once named as
        // not read, now read whole, the fill cut along its outline; its plain plot names nothing.
        {"HPGL polygon fill read whole", "pstoedit_fill_label.hpgl", 0, 64, {"read: "}, {"not read", "sent in part"}},
        {"HPGL instruction not read", "handwritten_window.hpgl", 4, 11,
         {"not read: 2 IW (drawing outside the window, not cut)\n",
          "sent in part, left out: not read: 2 IW (drawing outside the window, not cut)"},
         {}},
        {"HPGL read whole", "pstoedit_sample.hpgl", 0, 11, {"read: 3 polylines"}, {"not read", "sent in part"}},
        {"inches", "ezdxf_inches.dxf", 4, 5,
         {"read: 1 polyline, 5 points, x 0.00 to 230.00, y 0.00 to 110.00; units: inches ($INSUNITS 1) not applied; "
          "the dxf rate setting scales",
          "sent in part, left out: units: inches ($INSUNITS 1) not applied; the dxf rate setting scales"},
         {"pen 0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = test_home() + "losses" + std::to_string(++n);
        write_settings(home, ip);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", data + c.file, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), c.status) << out;
        const std::vector<int> jobs = sim.completed_jobs(1);
        ASSERT_EQ(jobs.size(), before + (c.points ? 1 : 0)) << out;
        if (c.points == kDrawn) {
            // The letters' outlines may move by a fraction of a stroke and their length by a
            // fraction of a percent between fonts; a lost or added shape moves far more.
            const DrawnJob d = drawn_job(sim.job(1));
            EXPECT_EQ(d.polylines, c.drawn.polylines) << out;
            EXPECT_EQ(d.closed, c.drawn.closed) << out;
            EXPECT_NEAR(d.length, c.drawn.length, c.drawn.length * 0.01) << out;
            for (auto [got, want] : {std::pair{d.x0, c.drawn.x0}, {d.y0, c.drawn.y0}, {d.x1, c.drawn.x1},
                                     {d.y1, c.drawn.y1}})
                EXPECT_NEAR(got, want, 0.2) << out;
        } else if (c.points) {
            EXPECT_EQ(jobs.back(), c.points) << out;
        }
        for (const std::string& t : c.output) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
        for (const std::string& t : c.not_said) EXPECT_EQ(out.find(t), std::string::npos) << t << "\n" << out;
    }
}

// A board too old for the binary form: nothing is sent, the run says so in both languages'
// sense and fails; the setting is now text, and the next run sends.
TEST(BatchRun, BoardTooOldForBinarySendsNothingThenTextNextTime) {
    const uint32_t ip = machine_ip(3);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimStatus st;
    st.registers[121] = 0;
    sim.set_status(1, st);
    const std::string home = test_home() + "old_board";
    write_settings(home, ip, 1);
    const std::string drawing = write(test_home() + "drawings/old.plt", polyline_plt(4));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        if (pass == 0) {
            EXPECT_EQ(run.code(), 1) << out;
            EXPECT_NE(out.find("nothing was sent"), std::string::npos) << out;
            EXPECT_NE(out.find("send again"), std::string::npos) << out;
            EXPECT_TRUE(sim.completed_jobs(1).empty());
        } else {
            EXPECT_EQ(run.code(), 0) << out;
            EXPECT_EQ(sim.completed_jobs(1).size(), 1u) << out;
        }
    }
}

// A hidden run needs no font, icon or picture format for its job: none is loaded before the
// job is sent. The libraries say what they load (fontconfig's config trace, Qt's plugin
// trace); a run that shows its window loads all three, which shows the check can see them.
TEST(BatchRun, HiddenRunLoadsNoFontIconOrPictureFormat) {
    const uint32_t ip = machine_ip(11);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string drawing = write(test_home() + "drawings/quiet.plt", polyline_plt(5));
    const std::vector<std::pair<std::string, std::string>> traces = {{"FC_DEBUG", "1024"}, {"QT_DEBUG_PLUGINS", "1"}};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool loads;
    } cases[] = {
        {"hidden", {"/m", "/f", drawing, "/q"}, false},
        {"shown", {"/f", drawing, "/q"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = test_home() + "quiet" + std::to_string(++n);
        write_settings(home, ip);
        ProgramRun run;
        start(&run, home, c.args, traces);
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), 0) << out;
        const size_t sent = out.find("send to net finish");
        ASSERT_NE(sent, std::string::npos) << out;
        const std::string job = out.substr(0, sent);
        for (const char* loaded : {"Loading config file", "plugins/imageformats", "plugins/iconengines"})
            EXPECT_EQ(job.find(loaded) != std::string::npos, c.loads) << loaded;
    }
}
// ---- end exit status by case ----

// ---- signals ----
// Sends the signal and waits: the run must end with 128 + the signal, within 2 s. A loaded
// machine stretches the wall clock but not the work: the bound holds when either the time to
// the end or the processor time the program spent after the signal is within it. Both figures
// are reported.
void signal_and_wait(ProgramRun* run, int sig) {
    const double cpu_at_signal = run->cpu_now();
    ::kill(run->pid, sig);
    const uint32_t t_sig = vorn::ticks_ms();
    ASSERT_TRUE(run->wait(kRunMs)) << run->output();
    const double wall = (run->ended_at - t_sig) / 1000.0, cpu = run->cpu_s - cpu_at_signal;
    const std::string figures = vorn::c_format("ended %.2f s after the signal, %.2f s of processor time", wall, cpu);
    std::printf("signal %d: %s\n", sig, figures.c_str());
    testing::Test::RecordProperty("stop_after_signal", figures);
    EXPECT_TRUE(wall <= 2.0 || cpu <= 2.0) << figures << "\n" << run->output();
    EXPECT_EQ(run->code(), 128 + sig) << run->output();
}

// A signal mid-read or mid-transfer ends the run within 2 s with 128 + the signal; the
// machine holds no whole job and nothing is logged as sent.
TEST(BatchRun, SignalStopsReadAndTransfer) {
    const uint32_t ip = machine_ip(4);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string dir = test_home() + "drawings/";
    const std::string big = write(dir + "big.plt", large_plt(1500000));
    const std::string many = write(dir + "many.plt", large_plt(3000));
    int n = 0;
    for (bool mid_read : {true, false}) {
        for (int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(mid_read ? "mid-read " : "mid-transfer ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
            const std::string home = test_home() + "signal" + std::to_string(++n);
            write_settings(home, ip);
            const int first = sim.job_messages();
            // Every echo of this run comes late, so that the transfer takes minutes.
            if (!mid_read)
                for (int m = first + 1; m < first + 400; ++m) sim.set_job_fault(m, vorn_test::JobFault::late_echo, 150);
            ProgramRun run;
            start(&run, home, {"/m", "/f", mid_read ? big : many, "/q"});
            bool busy = false;
            for (uint32_t t0 = vorn::ticks_ms(); !busy && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0);) {
                busy = mid_read ? run.has_open(big) : sim.job_messages() >= first + 4;
                if (!busy) vorn::sleep_ms(20);
            }
            ASSERT_TRUE(busy) << run.output();
            if (mid_read) {
                EXPECT_EQ(sim.job_messages(), first);
            }
            const int at_signal = sim.job_messages();
            signal_and_wait(&run, sig);
            const std::string out = run.output();
            // Nothing after the stop but the packet that was on its way.
            EXPECT_LE(sim.job_messages(), at_signal + 1) << out;
            EXPECT_TRUE(sim.completed_jobs(1).empty()) << out;
            EXPECT_EQ(out.find("send to net finish"), std::string::npos) << out;
            const std::string log = send_log(home);
            EXPECT_EQ(log.find("1#1"), std::string::npos) << log;
        }
    }
}

// The moment each of these texts first appeared in the run's output, 0 for those that did not;
// the run is watched until it ends or stop(moments) says so.
std::vector<uint32_t> watch_output(ProgramRun* run, const std::vector<std::string>& texts,
                                   const std::function<bool(const std::vector<uint32_t>&)>& stop) {
    std::vector<uint32_t> at(texts.size(), 0);
    for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, kRunMs) && !run->wait(0) && !stop(at);) {
        const std::string out = run->output();
        for (size_t i = 0; i < texts.size(); ++i)
            if (at[i] == 0 && out.find(texts[i]) != std::string::npos) at[i] = vorn::ticks_ms();
        vorn::sleep_ms(20);
    }
    return at;
}

// A signal while the after-open chain runs ends the run at the chain's next step, within 2 s of
// the signal, with 128 + the signal; nothing is sent and the run leaves no file half written.
// The chain waits before its third step until the signal has come (a hold only the tests ask
// for), so the signal lands in its middle however fast the build is.
TEST(BatchRun, SignalStopsTheAfterOpenChain) {
    const uint32_t ip = machine_ip(7);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string drawing = write(test_home() + "drawings/chain.plt", large_plt(2000));
    auto chain_settings = [](Csettings& s) {
        s.m_auto_del_near = 1;
        s.m_smooth_del_mid = 1;
        s.m_auto_mean_smooth = 1;
        s.m_smooth_passes = 5;
        s.m_auto_insert_smooth = 1;
    };
    constexpr int kHeldStep = 3;
    auto hold_at = [](int step) {
        return std::vector<std::pair<std::string, std::string>>{{"VORN_TEST_HOLD_AFTER_OPEN", std::to_string(step)}};
    };
    // Unstopped, with a hold past its end, the chain runs all its steps and the job is sent.
    int steps = 0;
    {
        const std::string home = test_home() + "chain0";
        write_settings(home, ip, 1, chain_settings);
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"}, hold_at(1000));
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), 0) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), before + 1) << out;
        EXPECT_EQ(out.find("held before"), std::string::npos) << out;
        const size_t ran = out.find("after-open processing ran ");
        ASSERT_NE(ran, std::string::npos) << out;
        int of = 0;
        ASSERT_EQ(std::sscanf(out.c_str() + ran, "after-open processing ran %d of %d steps", &steps, &of), 2) << out;
        EXPECT_EQ(steps, of) << out;
        ASSERT_GT(steps, kHeldStep) << "the chain has no steps after the held one";
    }
    const size_t whole = sim.completed_jobs(1).size();
    const std::string held = vorn::c_format("after-open processing held before step %d of %d", kHeldStep, steps);
    const std::string stopped = vorn::c_format("after-open processing ran %d of %d steps", kHeldStep - 1, steps);
    int n = 0;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        const std::string home = test_home() + "chain" + std::to_string(++n);
        write_settings(home, ip, 1, chain_settings);
        const int messages = sim.job_messages();
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"}, hold_at(kHeldStep));
        const std::vector<uint32_t> at =
            watch_output(&run, {held, "start send"}, [](const std::vector<uint32_t>& a) { return a[0] != 0; });
        ASSERT_NE(at[0], 0u) << run.output();
        ASSERT_EQ(at[1], 0u) << run.output();
        signal_and_wait(&run, sig);
        const std::string out = run.output();
        // The held step and those after it never ran.
        EXPECT_NE(out.find(stopped), std::string::npos) << out;
        EXPECT_EQ(sim.job_messages(), messages) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), whole) << out;
        EXPECT_EQ(out.find("start send"), std::string::npos) << out;
        const std::string log = send_log(home);
        EXPECT_EQ(log.find("1#1"), std::string::npos) << log;
        for (const auto& f : fs::recursive_directory_iterator(home))
            EXPECT_EQ(f.path().filename().string().find(".tmp~"), std::string::npos) << f.path();
    }
}
// A signal inside the steps that a crowded drawing once held for minutes or that a dense sheet
// of parts keeps busy for seconds: linking strokes that all start at one point, deleting one
// square repeated over and over; and on a sheet of outlines that overlap, each holding a hole and
// a cut line, the read, the snapshot for undo that making pieces takes, deleting mid points and
// both passes that settle which outline owns what; the clean-up that ends a DXF read, after
// which a drawing is announced as opened; and the directional sort of pieces that all start at
// one point, in two of its modes. Each step holds at its first look at a stop
// inside its work, and the signal comes once it holds. The run ends with 128 + the signal, no
// step begins after it and nothing reaches the machine. The drawings are no larger than that
// needs: a sanitized build frees every piece on its way out, and that time counts against the
// bound too.
TEST(BatchRun, SignalStopsTheCrowdedSteps) {
    const uint32_t ip = machine_ip(38);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string dir = test_home() + "drawings/";
    auto repeated = [](const std::string& unit, int times) {
        std::string s = "IN;SP1;";
        s.reserve(s.size() + unit.size() * static_cast<size_t>(times));
        for (int i = 0; i < times; ++i) s += unit;
        return s;
    };
    // 20 x 20 outlines 36 mm across, 30 mm apart: each overlaps its neighbours' boxes, so the
    // owners' passes have several outlines to ask for most polylines, and more than the 256
    // polylines between two looks at a stop.
    std::string sheet = "IN;SP1;";
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            const int x = i * 1200, y = j * 1200, h = 320;
            sheet += vorn::c_format("PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;", x, y, x + 1440, y, x + 1440, y + 1440, x,
                                    y + 1440, x, y);
            sheet += vorn::c_format("PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;", x + h, y + h, x + 2 * h, y + h, x + 2 * h,
                                    y + 2 * h, x + h, y + 2 * h, x + h, y + h);
            sheet += vorn::c_format("PU%d,%d;PD%d,%d,%d,%d;", x + 3 * h, y + h, x + 3 * h + 100, y + h + 3, x + 4 * h,
                                    y + 3 * h);
        }
    }
    const std::string outlines = write(dir + "outlines.plt", sheet);
    auto pieces_made = [](Csettings& s) { s.m_auto_make_piece = s.m_smooth_del_mid = 1; };
    auto merged = [](Csettings& s) { s.m_auto_del_repeat = s.m_auto_merge_near = 1; };
    // A run that goes on after its job: a "/q" run of instance mode 2 ends with it and so takes
    // no undo snapshot.
    auto pieces_made_kept = [&](Csettings& s) {
        pieces_made(s);
        s.m_instance_mode = 1;
    };
    const std::string dxf = std::string(VORN_TEST_DATA) + "/import/ezdxf_r2000.dxf";
    // A polyline that keeps returning to one point, cut at each return: some two thousand pieces
    // that start at that point, over the 256 links the sort takes between two looks at a stop.
    const std::string make = "python3 " + std::string(VORN_TEST_DATA) + "/import/make_hostile_files.py '" + dir +
                             "' --small --only returns_1m.plt > /dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    const std::string returns = dir + "returns_1m.plt";
    // The pieces as read, sorted by their right edges or, the second, from the drawing's corner.
    auto by_edges = [](Csettings& s) { s.m_auto_make_piece = 0; };
    auto from_corner = [](Csettings& s) {
        s.m_auto_make_piece = 0;
        s.m_sort_prior = 4;
    };
    const struct Case {
        const char* step;
        const char* within;  // the after-open step the hold lies in; none for the read
        std::string drawing;
        std::function<void(Csettings&)> settings;
        int sig;
        const char* read_says = nullptr;  // a read stopped before its end says so
    } cases[] = {
        // Two fans of strokes 0.05 mm apart: ends that meet to the bit are grouped at once, so
        // the ends near but not on one another keep the linking's search busy.
        {"link_gaps_all", "link_gaps_all", write(dir + "strokes.plt", repeated("PU0,0;PD9,9;PU2,0;PD9,9;", 100000)),
         merged, SIGINT},
        {"del_repeat_plines", "del_repeat_plines",
         write(dir + "squares.plt", repeated("PU0,0;PD400,0,400,400,0,400,0,0;", 100000)), merged, SIGTERM},
        {"read", nullptr, outlines, pieces_made, SIGTERM, "reading stopped"},
        {"del_mid_points", "del_mid_points", outlines, pieces_made, SIGINT},
        {"del_mid_points", nullptr, dxf, pieces_made, SIGTERM},
        // Nothing before making pieces changes this sheet: its first change takes the snapshot.
        {"undo_snapshot", "make_piece", outlines, pieces_made_kept, SIGTERM},
        {"settle_owners/outlines", "make_piece", outlines, pieces_made, SIGINT},
        {"settle_owners/pieces", "make_piece", outlines, pieces_made, SIGTERM},
        {"sort_pieces_directional", "sort_pieces_directional", returns, by_edges, SIGINT},
        {"sort_pieces_directional", "sort_pieces_directional", returns, from_corner, SIGTERM},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " in " + fs::path(c.drawing).filename().string());
        const std::string home = test_home() + "crowded" + std::to_string(++n);
        write_settings(home, ip, 1, c.settings);
        const int messages = sim.job_messages();
        ProgramRun run;
        // A hold past the chain's end: the chain names its steps and never waits.
        // The step holds at its first look at a stop until the signal comes, however fast it is.
        start(&run, home, {"/m", "/f", c.drawing, "/q"},
              {{"VORN_TEST_HOLD_AFTER_OPEN", "1000"}, {"VORN_TEST_HOLD_IN", c.step}});
        const std::string held = std::string("held in ") + c.step;
        // The signal goes once the step holds, so it always lands inside the step's work.
        const std::vector<uint32_t> at =
            watch_output(&run, {held}, [](const std::vector<uint32_t>& a) { return a[0] != 0; });
        ASSERT_NE(at[0], 0u) << run.output();
        signal_and_wait(&run, c.sig);
        const std::string out = run.output();
        EXPECT_EQ(out.find(" began: ", out.find(held)), std::string::npos) << out;
        if (c.within) {
            int step = 0, total = 0;
            const size_t line = out.rfind("after-open step ", out.find(std::string(" began: ") + c.within));
            ASSERT_NE(line, std::string::npos) << out;
            ASSERT_LT(line, out.find(held)) << out;
            ASSERT_EQ(std::sscanf(out.c_str() + line, "after-open step %d of %d", &step, &total), 2) << out;
            EXPECT_EQ(out.find(vorn::c_format("after-open step %d of", step + 1)), std::string::npos) << out;
            EXPECT_NE(out.find(vorn::c_format("after-open processing ran %d of %d steps", step, total)),
                      std::string::npos)
                << out;
        } else {
            // Stopped before the read was over: the drawing is neither announced nor processed.
            if (c.read_says) {
                EXPECT_NE(out.find(c.read_says), std::string::npos) << out;
            }
            EXPECT_EQ(out.find("\"(dX="), std::string::npos) << out;
            EXPECT_EQ(out.find("] read: "), std::string::npos) << out;  // the read's summary
            EXPECT_EQ(out.find("after-open"), std::string::npos) << out;
        }
        EXPECT_EQ(sim.job_messages(), messages) << out;
        EXPECT_EQ(out.find("start send"), std::string::npos) << out;
        const std::string log = send_log(home);
        EXPECT_EQ(log.find("1#1"), std::string::npos) << log;
    }
}

// A signal in the middle of the two steps that cut one thing into many: the after-open chain
// breaking a drawing of labels at its pen-ups, and the read cutting a path at each return to
// its start (once the whole file was taken in). Each ends the run with 128 + the signal and
// nothing reaches the machine. The time from the signal to the end is reported, with the
// processor time it took, not judged: a loaded machine stretches it.
TEST(BatchRun, SignalStopsTheStepsThatCutIntoMany) {
    const uint32_t ip = machine_ip(17);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string dir = test_home() + "drawings/";
    // As many labels as a file of this size may draw: more strokes are refused as too large.
    const std::string labels = write(dir + "labels.plt", labels_plt(600));
    const std::string returns = write(dir + "returns.plt", path_plt(2000000, true));
    uint32_t summary_at = 0;  // when the read's summary appeared
    bool opened = false;      // the program has held the path's file open
    struct Case {
        const char* name;
        std::string drawing;
        std::function<void(Csettings&)> settings;
        std::function<bool(const ProgramRun&)> under_way;  // the step runs
        const char* after;                                  // the text that follows the step
    } cases[] = {
        {"labels cut at their pen-ups", labels,
         [](Csettings& s) {
             s.m_import_text_mode = 0;
             s.m_auto_del_repeat = 1;
         },
         // The chain follows the read's summary.
         [&summary_at](const ProgramRun& r) {
             if (summary_at == 0 && r.output().find("read: ") != std::string::npos) summary_at = vorn::ticks_ms();
             return summary_at != 0 && vorn::ticks_passed(summary_at, 300);
         },
         "start send"},
        {"path cut at its returns", returns, [](Csettings& s) { s.m_auto_del_near = 1; },
         // The cuts follow the parse, which has then taken in the whole file (and may have
         // closed it).
         [&returns, &opened](const ProgramRun& r) {
             const long at = r.read_position(returns);
             opened = opened || at >= 0;
             return at == static_cast<long>(fs::file_size(returns)) || (opened && at < 0);
         },
         "read: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t whole = sim.completed_jobs(1).size();
        const std::string home = test_home() + "cut" + std::to_string(++n);
        write_settings(home, ip, 1, c.settings);
        const int messages = sim.job_messages();
        ProgramRun run;
        start(&run, home, {"/m", "/f", c.drawing, "/q"});
        bool busy = false;
        for (uint32_t t0 = vorn::ticks_ms(); !busy && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0);) {
            busy = c.under_way(run);
            if (!busy) vorn::sleep_ms(10);
        }
        ASSERT_TRUE(busy) << run.output();
        const double cpu_at_signal = run.cpu_now();
        ::kill(run.pid, SIGTERM);
        const uint32_t t_sig = vorn::ticks_ms();
        ASSERT_EQ(run.output().find(c.after), std::string::npos) << "the step ended before the signal\n" << run.output();
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        std::printf("%s: ended %.2f s after the signal, %.2f s of processor time\n", c.name,
                    (run.ended_at - t_sig) / 1000.0, run.cpu_s - cpu_at_signal);
        EXPECT_EQ(run.code(), 128 + SIGTERM) << out;
        EXPECT_EQ(sim.job_messages(), messages) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), whole) << out;
        EXPECT_EQ(out.find("start send"), std::string::npos) << out;
    }
}
// A signal inside the break at page lines, once it has cut the first of a spline's thousands of
// crossings (the step waits there for the signal, a hold only the tests ask for): the run ends
// with 128 + the signal and nothing reaches the machine. A step that never looked at the stop
// would never hold, and would send the job.
TEST(BatchRun, SignalInsideTheBreakAtPageLines) {
    const uint32_t ip = machine_ip(43);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string dir = test_home() + "drawings/";
    fs::create_directories(dir);
    const std::string cmd = "python3 " + std::string(VORN_TEST_DATA) + "/import/make_hostile_files.py '" + dir +
                            "' --small --only spline_page_lines.dxf > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string drawing = dir + "spline_page_lines.dxf";
    auto break_long_only = [](Csettings& s) { s.m_auto_break_long = 1; };
    int n = 0;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        const std::string home = test_home() + "pagelines" + std::to_string(++n);
        write_settings(home, ip, 1, break_long_only);
        const int messages = sim.job_messages();
        const size_t whole = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"}, {{"VORN_TEST_HOLD_IN", "break_long"}});
        const std::vector<uint32_t> at = watch_output(&run, {"vorn: held in break_long", "start send"},
                                                      [](const std::vector<uint32_t>& a) { return a[0] != 0; });
        ASSERT_NE(at[0], 0u) << run.output();
        ASSERT_EQ(at[1], 0u) << run.output();
        signal_and_wait(&run, sig);
        const std::string out = run.output();
        EXPECT_EQ(sim.job_messages(), messages) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), whole) << out;
        EXPECT_EQ(out.find("start send"), std::string::npos) << out;
    }
}
// A start file that is a FIFO with no writer blocks its open; a signal must still end the run
// with 128 + the signal, not resume the open and wait forever. A program that refuses the FIFO
// before opening it ends at once by itself: nothing to signal then.
TEST(BatchRun, SignalEndsABlockedOpen) {
    const std::string dir = test_home() + "drawings/";
    fs::create_directories(dir);
    const std::string fifo = dir + "pipe.plt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    int n = 0;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        const std::string home = test_home() + "fifo" + std::to_string(++n);
        write_settings(home, machine_ip(8));
        ProgramRun run;
        start(&run, home, {"/m", "/f", fifo, "/q"});
        // Its open of the FIFO is under way once the main thread waits for the FIFO's writer. Where
        // the kernel hides that wait, an open under way counts only once the program catches the
        // signal: the loader's opens of its libraries come before that, and a signal then is the
        // system's to act on, not the program's.
        auto in_open = [&run, sig] {
            const std::string proc = "/proc/" + std::to_string(run.pid) + "/";
            std::string call, wchan, status;
            vorn::read_file(proc + "syscall", &call, 4096);
            vorn::read_file(proc + "wchan", &wchan, 4096);
            vorn::read_file(proc + "status", &status, 8192);
            const size_t at = status.find("SigCgt:");
            const unsigned long long caught = at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 7, nullptr, 16);
            return wchan == "wait_for_partner" || (call.rfind("257 ", 0) == 0 && (caught >> (sig - 1) & 1));
        };
        bool blocked = false;
        for (uint32_t t0 = vorn::ticks_ms(); !blocked && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0);) {
            blocked = in_open();
            if (!blocked) vorn::sleep_ms(20);
        }
        if (!blocked) {
            ASSERT_TRUE(run.ended) << run.output();
            EXPECT_EQ(run.code(), 3) << run.output();
            continue;
        }
        ::kill(run.pid, sig);
        const uint32_t t_sig = vorn::ticks_ms();
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        std::printf("signal %d to end of the blocked run: %u ms\n", sig, run.ended_at - t_sig);
        EXPECT_EQ(run.code(), 128 + sig) << run.output();
    }
}
// ---- end signals ----

// ---- two runs ----
// A newer start on the same program folder closes the running one, which stops mid-transfer
// and ends with 143; only the newer one's job is whole at the machine, and only it exits 0.
TEST(BatchRun, NewerStartClosesTheRunningOne) {
    const uint32_t ip = machine_ip(5);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string home = test_home() + "shared";
    write_settings(home, ip);
    const std::string dir = test_home() + "drawings/";
    const std::string slow = write(dir + "slow.plt", large_plt(20000));
    const std::string quick = write(dir + "quick.plt", polyline_plt(7));
    // Every echo comes late: the older job would take most of a minute.
    for (int m = 1; m < 2000; ++m) sim.set_job_fault(m, vorn_test::JobFault::late_echo, 150);
    ProgramRun older, newer;
    start(&older, home, {"/m", "/f", slow, "/q"});
    for (uint32_t t0 = vorn::ticks_ms(); sim.job_messages() < 4 && !vorn::ticks_passed(t0, kRunMs) && !older.wait(0);)
        vorn::sleep_ms(20);
    ASSERT_GE(sim.job_messages(), 4) << older.output();
    start(&newer, home, {"/m", "/f", quick, "/q"});
    ASSERT_TRUE(older.wait(kRunMs)) << older.output();
    ASSERT_TRUE(newer.wait(kRunMs)) << newer.output();
    EXPECT_EQ(older.code(), 143) << older.output();
    EXPECT_EQ(newer.code(), 0) << newer.output();
    const std::vector<int> whole = sim.completed_jobs(1);
    ASSERT_EQ(whole.size(), 1u) << newer.output();
}

// The older run's job is whole at the machine before the newer start closes it: the older run
// ends with 0, since a caller that retried on its failure would cut the job twice.
TEST(BatchRun, NewerStartAfterTheOlderJobCompletedLeavesItsStatusZero) {
    const uint32_t ip = machine_ip(12);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "done_then_closed";
    write_settings(home, ip);
    const std::string dir = test_home() + "drawings/";
    const std::string first = write(dir + "first.plt", zigzag_plt(6));
    const std::string second = write(dir + "second.plt", zigzag_plt(7));
    // Without "/q" the older run stays after its job, as one still quitting would.
    ProgramRun older, newer;
    start(&older, home, {"/m", "/f", first});
    for (uint32_t t0 = vorn::ticks_ms(); sim.completed_jobs(1).empty() && !vorn::ticks_passed(t0, kRunMs) && !older.wait(0);)
        vorn::sleep_ms(20);
    ASSERT_EQ(sim.completed_jobs(1).size(), 1u) << older.output();
    start(&newer, home, {"/m", "/f", second, "/q"});
    ASSERT_TRUE(older.wait(kRunMs)) << older.output();
    ASSERT_TRUE(newer.wait(kRunMs)) << newer.output();
    EXPECT_EQ(older.code(), 0) << older.output();
    EXPECT_EQ(newer.code(), 0) << newer.output();
    EXPECT_EQ(sim.completed_jobs(1), (std::vector<int>{6, 7}));
}

// Two program folders aimed at one machine: each run ends within its deadline, and the runs
// that exit 0 are exactly as many as the whole jobs the machine holds.
TEST(BatchRun, TwoFoldersOneMachineNeverBothClaimOneJob) {
    // Two runs that start their transfers at the same moment: the machine takes one job at a
    // time, so one of them is refused with its numbered error and only a run whose job the
    // machine kept whole exits 0.
    const uint32_t ip = machine_ip(6);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string dir = test_home() + "drawings/";
    const std::string a = write(dir + "a.plt", large_plt(400));
    const std::string b = write(dir + "b.plt", large_plt(500));
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const size_t before = sim.completed_jobs(1).size();
        const std::string h1 = test_home() + "one" + std::to_string(attempt), h2 = test_home() + "two" + std::to_string(attempt);
        write_settings(h1, ip);
        write_settings(h2, ip);
        ProgramRun r1, r2;
        start(&r1, h1, {"/m", "/f", a, "/q"});
        start(&r2, h2, {"/m", "/f", b, "/q"});
        ASSERT_TRUE(r1.wait(kRunMs)) << r1.output();
        ASSERT_TRUE(r2.wait(kRunMs)) << r2.output();
        const size_t ok = (r1.code() == 0 ? 1 : 0) + (r2.code() == 0 ? 1 : 0);
        EXPECT_EQ(sim.completed_jobs(1).size() - before, ok) << r1.output() << "\n----\n" << r2.output();
        EXPECT_GE(ok, 1u) << r1.output() << "\n----\n" << r2.output();
        for (const ProgramRun* r : {&r1, &r2}) {
            EXPECT_TRUE(r->code() == 0 || r->code() == 1) << r->output();
            if (r->code() != 0) {
                EXPECT_NE(r->output().find("error 0"), std::string::npos) << r->output();
            }
        }
    }
}
// ---- end two runs ----

// ---- hot folder ----
namespace hot {

// Names in the program's output after a marker, up to the line's end (or the closing quote).
std::set<std::string> named(const std::string& out, const std::string& marker, char end = '\n') {
    std::set<std::string> names;
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
        size_t from = at + marker.size();
        size_t to = out.find(end, from);
        names.insert(out.substr(from, to == std::string::npos ? std::string::npos : to - from));
    }
    return names;
}

// Starts the hot-folder mode and waits until its first scan has seen the empty folder; more
// changes the settings, env and nofile are start()'s.
void start_watching(ProgramRun* run, const std::string& home, uint32_t ip,
                    const std::function<void(Csettings&)>& more = {},
                    const std::vector<std::pair<std::string, std::string>>& env = {}, rlim_t nofile = 0) {
    write_settings(home, ip, 1, more);
    fs::create_directories(home + "/file/old");
    start(run, home, {"/m"}, env, nofile);
    const std::string lock = home + "/vorninstance" + std::to_string((ip >> 8) & 255) + ".lock";
    long holder = 0;
    for (uint32_t t0 = vorn::ticks_ms(); holder != run->pid && !vorn::ticks_passed(t0, kRunMs) && !run->wait(0);) {
        std::string id;
        if (vorn::read_file(lock, &id) == vorn::ReadResult::ok) holder = std::atol(id.c_str());
        vorn::sleep_ms(50);
    }
    ASSERT_EQ(holder, run->pid) << run->output();
    vorn::sleep_ms(3000);  // the first ticks, 300 ms apart
}

// Writes a file in place, as a copy does (no rename): the scan may see it being written.
void drop(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

struct Outcome {
    std::set<std::string> read, unread, failed;
};

// The files whose send failed: the subject each failure's one line is written under
// ("vorn: NAME: [12:00:00] send failed: CAUSE").
std::set<std::string> failed_sends(const std::string& out) {
    std::set<std::string> names;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("vorn: ", 0) != 0 || l.find("] send failed: ") == std::string::npos) continue;
        const size_t end = l.find(": [", 6);
        if (end != std::string::npos) names.insert(l.substr(6, end - 6));
    }
    return names;
}

// Waits until every one of names is either read or named as not read and the last send has
// ended (at least a few ticks, at most limit_ms), and ends the run.
Outcome settle(ProgramRun* run, const std::string& dir, const std::vector<std::string>& names, uint32_t limit_ms) {
    Outcome o;
    for (uint32_t t0 = vorn::ticks_ms();;) {
        vorn::sleep_ms(200);
        const std::string out = run->output();
        o.read = named(out, "monitor\"" + dir, '"');
        o.unread = named(out, "not read, moved to old: ");
        o.failed = failed_sends(out);
        size_t known = 0;
        for (const std::string& n : names) known += o.read.count(n) + o.unread.count(n);
        auto last = [&out](const char* m) {
            size_t p = out.rfind(m);
            return p == std::string::npos ? -1L : static_cast<long>(p);
        };
        const bool sends_done =
            o.read.empty() || last("monitor\"") < std::max(last("send to net finish"), last("send failed: "));
        if ((known >= names.size() && sends_done && vorn::ticks_passed(t0, 2000)) || vorn::ticks_passed(t0, limit_ms))
            break;
    }
    ::kill(run->pid, SIGTERM);
    EXPECT_TRUE(run->wait(kRunMs));
    EXPECT_EQ(run->code(), 143) << run->output();
    return o;
}

// Writes bytes into path in chunks, the file held open throughout, pausing pause_ms between
// chunks (longer than a tick): as a program that writes straight into the folder does.
void write_slowly(const std::string& path, const std::string& bytes, int chunks, uint32_t pause_ms) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const size_t step = bytes.size() / static_cast<size_t>(chunks) + 1;
    for (size_t at = 0; at < bytes.size(); at += step) {
        const size_t n = std::min(step, bytes.size() - at);
        ASSERT_EQ(::write(fd, bytes.data() + at, n), static_cast<ssize_t>(n));
        if (at + n < bytes.size()) vorn::sleep_ms(pause_ms);
    }
    ::close(fd);
}

}  // namespace hot

// Twenty drawings dropped at once: each is either sent (a whole job at the machine) or named
// as not read, in an output line and the send log; none is both, none is neither.
TEST(BatchRun, HotFolderBurstNamesEveryFileItDoesNotSend) {
    const uint32_t ip = machine_ip(10);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "burst";
    ProgramRun run;
    hot::start_watching(&run, home, ip);
    const std::string dir = home + "/file/";
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(vorn::c_format("b%02d.plt", i));
        hot::drop(dir + names.back(), polyline_plt(3 + i));
    }
    hot::Outcome o = hot::settle(&run, dir, names, kRunMs);
    const std::string log = send_log(home);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(o.read.count(n) + o.unread.count(n), 1u) << run.output();
        if (o.unread.count(n) || o.failed.count(n)) {
            EXPECT_NE(log.find(n), std::string::npos) << log;
        }
        if (o.unread.count(n)) {
            EXPECT_TRUE(fs::exists(dir + "old/" + n));
        }
    }
    EXPECT_EQ(sim.completed_jobs(1).size(), o.read.size() - o.failed.size()) << run.output();
    EXPECT_FALSE(o.read.empty());
}

// With the machine off, every file that arrives is named: sent it cannot be.
TEST(BatchRun, HotFolderWithMachineOffNamesEveryFile) {
    const uint32_t nobody = machine_ip(8);
    const std::string home = test_home() + "off";
    ProgramRun run;
    hot::start_watching(&run, home, nobody);
    const std::string dir = home + "/file/";
    std::vector<std::string> names = {"m0.plt", "m1.plt", "m2.plt"};
    for (size_t i = 0; i < names.size(); ++i) hot::drop(dir + names[i], polyline_plt(4 + static_cast<int>(i)));
    hot::Outcome o = hot::settle(&run, dir, names, kRunMs);
    const std::string log = send_log(home);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(o.failed.count(n) + o.unread.count(n), 1u) << run.output();
        EXPECT_NE(log.find(n), std::string::npos) << log;
    }
}

// A DXF written in chunks with pauses, its first chunk ending inside ENTITIES: the refused
// partial file is left for a later scan, and the whole drawing goes out once.
TEST(BatchRun, HotFolderSlowDxfGoesOutOnceWhole) {
    const uint32_t ip = machine_ip(9);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "slow";
    ProgramRun run;
    hot::start_watching(&run, home, ip);
    const std::string path = home + "/file/slow.dxf";
    std::string vertices;
    for (int i = 0; i < 6; ++i)
        vertices += vorn::c_format("0\nVERTEX\n8\n1\n10\n%d\n20\n%d\n", 10 + i * 10, 10 + (i % 2) * 20);
    const std::string head = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n1\n66\n1\n70\n0\n";
    const std::string tail = "0\nSEQEND\n8\n1\n0\nENDSEC\n0\nEOF\n";
    const size_t cut1 = head.size() + vertices.size() / 3, cut2 = head.size() + vertices.size();
    const std::string whole = head + vertices + tail;
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        size_t at = 0;
        for (size_t cut : {cut1, cut2, whole.size()}) {
            ASSERT_EQ(::write(fd, whole.data() + at, cut - at), static_cast<ssize_t>(cut - at));
            at = cut;
            if (cut != whole.size()) vorn::sleep_ms(900);  // three ticks with the file cut short
        }
        ::close(fd);
    }
    hot::Outcome o = hot::settle(&run, home + "/file/", {"slow.dxf"}, kRunMs);
    EXPECT_EQ(o.unread.count("slow.dxf"), 0u) << run.output();
    const std::vector<int> jobs = sim.completed_jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << run.output();
    const vorn_test::SimJob job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u) << run.output();
    EXPECT_EQ(job.plines[0].pts.size(), 6u) << run.output();
}
// Drawings written slowly into the folder, HPGL and DXF, each in chunks with pauses longer
// than a tick: each reaches the machine exactly once and whole, and none is named unsent.
TEST(BatchRun, HotFolderSlowWritersEachFileGoesOutOnceWhole) {
    const uint32_t ip = machine_ip(13);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "slow_writers";
    ProgramRun run;
    hot::start_watching(&run, home, ip);
    const std::string dir = home + "/file/";
    std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n1\n66\n1\n70\n0\n";
    for (int i = 0; i < 9; ++i) dxf += vorn::c_format("0\nVERTEX\n8\n1\n10\n%d\n20\n%d\n", 10 + i * 10, 10 + (i % 2) * 20);
    dxf += "0\nSEQEND\n8\n1\n0\nENDSEC\n0\nEOF\n";
    struct File {
        std::string name, bytes;
        int points;
    } files[] = {{"w1.plt", zigzag_plt(40), 40}, {"w2.dxf", dxf, 9}, {"w3.plt", zigzag_plt(25), 25}};
    std::vector<std::string> names;
    for (const File& f : files) {
        hot::write_slowly(dir + f.name, f.bytes, 3, 1000);
        names.push_back(f.name);
    }
    hot::Outcome o = hot::settle(&run, dir, names, kRunMs);
    const std::string out = run.output();
    std::vector<int> want;
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(o.read.count(f.name), 1u) << out;
        EXPECT_EQ(o.unread.count(f.name), 0u) << out;
        want.push_back(f.points);
    }
    EXPECT_EQ(out.find("changed after it was sent"), std::string::npos) << out;
    EXPECT_EQ(sim.completed_jobs(1), want) << out;
}

// Files the readers refuse, dropped alone into the folder: each is named once with the
// reader's reason, moved into "old" and logged once; a DXF cut short among them.
TEST(BatchRun, HotFolderNamesEachRefusedFileOnce) {
    const uint32_t ip = machine_ip(14);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "refused";
    ProgramRun run;
    hot::start_watching(&run, home, ip);
    const std::string dir = home + "/file/";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"garbage.plt", std::string("\x01\x02\xff\xfe\x00garbage", 12)},
        {"letter.plt", "Dear operator,\nthis is a letter, not a drawing.\n"},
        {"nan.plt", "IN;SP1;PU0,0;PDnan,nan,nan,nan;"},
        // Its EOF written, yet it ends inside its section: refused (one without its EOF is left
        // as still being written).
        {"short.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n30\n0\nEOF\n"},
    };
    for (const auto& [name, bytes] : files) {
        hot::drop(dir + name, bytes);
        // Each alone: named within seconds (2 s still, a tick, the reader).
        std::string out;
        for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, kRunMs);) {
            out = run.output();
            if (out.find("refused, moved to old: " + name) != std::string::npos) break;
            vorn::sleep_ms(100);
        }
        ASSERT_NE(out.find("refused, moved to old: " + name), std::string::npos) << out;
    }
    vorn::sleep_ms(3000);  // ten ticks more: nothing is named again
    ::kill(run.pid, SIGTERM);
    ASSERT_TRUE(run.wait(kRunMs));
    const std::string out = run.output(), log = send_log(home);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        size_t lines = 0;
        for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, out.find('\n', at)))
            ++lines;
        EXPECT_EQ(lines, 1u) << out;
        EXPECT_TRUE(fs::exists(dir + "old/" + name));
        EXPECT_FALSE(fs::exists(dir + name));
        ASSERT_NE(log.find(dir + name), std::string::npos) << log;
        EXPECT_EQ(log.find(dir + name), log.rfind(dir + name)) << log;
    }
    EXPECT_TRUE(sim.completed_jobs(1).empty());
}
// ---- end hot folder ----

// ---- folder faults ----
// The hot folder when the folder itself misbehaves, the real program against the machine: each
// row drops its files and breaks the folder its own way; afterwards the machine has taken each
// good file exactly once and whole, and every other file is named exactly once with its reason.
// The rows wait for the program's scans (VORN_TEST_HOT_TRACE), never for time.
namespace faults {

size_t count_found(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A DXF polyline of n vertices, with or without its closing EOF.
std::string dxf(int n, bool end = true) {
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n1\n66\n1\n70\n0\n";
    for (int i = 0; i < n; ++i) s += vorn::c_format("0\nVERTEX\n8\n1\n10\n%d\n20\n%d\n", 10 + i * 10, 10 + (i % 2) * 20);
    return s + "0\nSEQEND\n8\n1\n0\nENDSEC\n" + (end ? "0\nEOF\n" : "");
}

// The program's monitor folder made read-only for it alone: a read-only bind mount in a mount
// namespace of its own (root ignores permissions, and the test must still write there).
bool bind_read_only(const std::string& dir) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool can_bind_read_only(const std::string& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(bind_read_only(dir) ? 0 : 1);
    int status = 1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct World {
    ProgramRun run;
    std::string home, dir;
    const vorn_test::MachineSim* sim = nullptr;
    std::vector<int> want;              // the point counts of the jobs the machine must take
    std::vector<std::string> named;     // lines that must be there exactly once
    std::vector<std::string> at_most_once;  // lines that may be there, never twice
    bool chmod_read_only = false;       // no bind mount: the folder is made read-only after the drops

    int scans() const { return static_cast<int>(count_found(run.output(), "vorn: hot folder scan ")); }
    // Waits until done() holds; false when the run ended or the ceiling passed first.
    bool until(const std::function<bool()>& done) {
        for (uint32_t t0 = vorn::ticks_ms(); !done();) {
            if (run.wait(0) || vorn::ticks_passed(t0, kRunMs)) return false;
            vorn::sleep_ms(50);
        }
        return true;
    }
    void after_scans(int n) {
        const int to = scans() + n;
        EXPECT_TRUE(until([&] { return scans() >= to; })) << run.output();
    }
    void until_jobs(size_t n) {
        EXPECT_TRUE(until([&] { return sim->completed_jobs(1).size() >= n; })) << run.output();
    }
    void drop(const std::string& name, const std::string& bytes, int points = 0) {
        hot::drop(dir + name, bytes);
        if (points) want.push_back(points);
    }
    // Drops one good file and waits until the machine has taken it.
    void drop_and_cut(const std::string& name, const std::string& bytes, int points) {
        drop(name, bytes, points);
        until_jobs(want.size());
    }
    // Writes bytes in parts, closing the file after each; the next part is appended once the
    // program has scanned the part before at least twice (a pause of 0.6 s or more).
    void write_closing(const std::string& name, const std::string& bytes, const std::vector<size_t>& cuts, int scans_between) {
        size_t at = 0;
        for (size_t i = 0; i <= cuts.size(); ++i) {
            const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
            const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.data() + at, to - at), static_cast<ssize_t>(to - at));
            ::close(fd);
            at = to;
            if (i < cuts.size()) after_scans(scans_between);
        }
    }
};

struct Fault {
    const char* name;
    void (*act)(World&);
};

const Fault kFaults[] = {
    {"old_removed",
     [](World& w) {
         ASSERT_TRUE(fs::remove(w.dir + "old"));
         w.drop_and_cut("a.dxf", dxf(5), 5);
         w.drop_and_cut("b.dxf", dxf(6), 6);  // a.dxf now goes into an "old" made again
         w.drop_and_cut("c.plt", zigzag_plt(30), 30);
         w.drop_and_cut("d.plt", zigzag_plt(31), 31);
         w.after_scans(3);
         for (const char* n : {"a.dxf", "b.dxf", "c.plt"}) EXPECT_TRUE(fs::exists(w.dir + "old/" + n)) << n;
     }},
    {"monitor_folder_made_again",
     [](World& w) {
         w.drop_and_cut("a.plt", zigzag_plt(20), 20);
         fs::remove_all(w.dir);
         w.after_scans(2);
         ASSERT_TRUE(fs::create_directory(w.dir));  // without its "old"
         w.drop_and_cut("b.dxf", dxf(7), 7);
         w.drop_and_cut("c.dxf", dxf(8), 8);
         w.after_scans(3);
         EXPECT_TRUE(fs::exists(w.dir + "old/b.dxf"));
     }},
    {"monitor_folder_read_only",
     [](World& w) {
         w.drop("a.dxf", dxf(5), 5);
         w.drop("b.dxf", dxf(6), 6);
         w.drop("c.dxf", dxf(7), 7);
         if (w.chmod_read_only) {
             ASSERT_EQ(::chmod(w.dir.c_str(), 0555), 0);
         }
         w.until_jobs(3);
         for (const char* n : {"a.dxf", "b.dxf", "c.dxf"})
             w.at_most_once.push_back(std::string("cannot move ") + n + " into old/: ");
         // The two files read before the last one stay, and each says why, once.
         EXPECT_TRUE(w.until([&] { return count_found(w.run.output(), "cannot move ") >= 2; })) << w.run.output();
     }},
    {"name_of_255_bytes_twice",
     [](World& w) {
         const std::string longest = std::string(251, 'n') + ".plt";
         w.drop_and_cut(longest, zigzag_plt(40), 40);
         w.drop_and_cut("x.plt", zigzag_plt(41), 41);  // the long one goes into "old"
         w.drop_and_cut(longest, zigzag_plt(42), 42);
         w.drop_and_cut("y.plt", zigzag_plt(43), 43);  // and again, under a retry name
         w.after_scans(3);
         int long_ones = 0;
         for (const auto& f : fs::directory_iterator(w.dir + "old")) {
             const std::string n = f.path().filename().string();
             EXPECT_LE(n.size(), 255u);
             long_ones += n.rfind("nnnnnnnn", 0) == 0 && vorn::iends_with(n, ".plt");
         }
         EXPECT_EQ(long_ones, 2);
     }},
    {"writer_closes_between_appends",
     [](World& w) {
         const std::string plt = zigzag_plt(50);
         std::vector<size_t> cuts;
         for (size_t k = 1; k < 8; ++k) cuts.push_back(plt.size() * k / 8);
         w.want.push_back(50);
         w.write_closing("parts.plt", plt, cuts, 2);
         // A DXF whole but for its EOF, which comes long after the 2 s a file must stand still.
         const std::string d = dxf(9);
         w.want.push_back(9);
         w.write_closing("parts.dxf", d, {d.size() - 4}, 12);
         w.until_jobs(2);
         w.at_most_once.push_back("incomplete, left in the folder: parts.dxf");
         EXPECT_EQ(w.run.output().find("changed after it was sent"), std::string::npos) << w.run.output();
     }},
    {"dxf_never_finished",
     [](World& w) {
         w.drop("open.dxf", dxf(6, false));
         w.named.push_back("incomplete, left in the folder: open.dxf");
         EXPECT_TRUE(w.until([&] { return count_found(w.run.output(), w.named.back()) > 0; })) << w.run.output();
         w.after_scans(5);
         EXPECT_TRUE(fs::exists(w.dir + "open.dxf"));
     }},
    {"refused_before_reading",
     [](World& w) {
         w.drop("empty1.plt", "");
         w.drop("empty2.dxf", "");
         w.drop("nan.plt", "IN;SP1;PU0,0;PDnan,nan,nan,nan;");
         const int fd = ::open((w.dir + "big.plt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);  // sparse: 2 GB that take no disk
         ::close(fd);
         const std::pair<const char*, const char*> reasons[] = {
             {"empty1.plt", "empty file"}, {"empty2.dxf", "empty file"}, {"nan.plt", "format error!"}, {"big.plt", "file too large"}};
         for (const auto& [n, why] : reasons) w.named.push_back(std::string("refused, moved to old: ") + n + ": " + why);
         EXPECT_TRUE(w.until([&] {
             for (const std::string& l : w.named)
                 if (count_found(w.run.output(), l) == 0) return false;
             return true;
         })) << w.run.output();
         w.after_scans(5);
         // The command line says the same of the same file.
         const std::string other = w.home + "_command_line";
         write_settings(other, machine_ip(49));
         for (const auto& [n, why] : reasons) {
             SCOPED_TRACE(n);
             EXPECT_TRUE(fs::exists(w.dir + "old/" + n));
             ProgramRun once;
             start(&once, other, {"/m", "/f", w.dir + "old/" + n, "/q"});
             ASSERT_TRUE(once.wait(kRunMs)) << once.output();
             EXPECT_EQ(once.code(), 3) << once.output();
             EXPECT_NE(once.output().find(why), std::string::npos) << once.output();
         }
     }},
    {"links",
     [](World& w) {
         const std::string outside = w.home + "/outside.plt";
         hot::drop(outside, zigzag_plt(60));
         const std::pair<const char*, std::string> links[] = {
             {"to_drawing.plt", outside}, {"dangling.dxf", w.home + "/nowhere.dxf"}, {"to_zero.plt", "/dev/zero"}};
         for (const auto& [n, to] : links) {
             ASSERT_EQ(::symlink(to.c_str(), (w.dir + n).c_str()), 0) << n;
             w.named.push_back(std::string("not a regular file: ") + n + " (a link)");
         }
         w.drop_and_cut("beside.plt", zigzag_plt(21), 21);
         w.after_scans(5);
         for (const auto& [n, to] : links) EXPECT_TRUE(fs::is_symlink(w.dir + n)) << n;
     }},
};

class HotFolderFaults : public testing::TestWithParam<size_t> {};

TEST_P(HotFolderFaults, EachGoodFileCutOnceEveryOtherNamedOnce) {
    const size_t row = GetParam();
    const Fault& f = kFaults[row];
    const uint32_t ip = machine_ip(40 + static_cast<int>(row));
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    World w;
    w.sim = &sim;
    w.home = test_home() + "fault_" + f.name;
    w.dir = w.home + "/file/";
    write_settings(w.home, ip);
    fs::create_directories(w.dir + "old");
    std::function<bool()> before_exec;
    if (std::string(f.name) == "monitor_folder_read_only") {
        if (can_bind_read_only(w.dir)) before_exec = [dir = w.dir] { return bind_read_only(dir); };
        else if (::geteuid() != 0) w.chmod_read_only = true;
        else GTEST_SKIP() << "neither a mount namespace nor an unprivileged user to make the folder read-only";
    }
    start(&w.run, w.home, {"/m"}, {{"VORN_TEST_HOT_TRACE", "1"}, {"VORN_TEST_HOT_INCOMPLETE_MS", "4000"}}, 0, before_exec);
    ASSERT_TRUE(w.until([&] { return w.scans() >= 1; })) << w.run.output();
    f.act(w);
    // Time for a file cut twice to show: ten more scans, past the 2 s a file must stand still.
    w.after_scans(10);
    if (w.chmod_read_only) ::chmod(w.dir.c_str(), 0755);
    ::kill(w.run.pid, SIGTERM);
    ASSERT_TRUE(w.run.wait(kRunMs));
    const std::string out = w.run.output();
    std::vector<int> jobs = sim.completed_jobs(1), want = w.want;
    std::sort(jobs.begin(), jobs.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(jobs, want) << out;
    for (const std::string& l : w.named) EXPECT_EQ(count_found(out, l), 1u) << l << "\n" << out;
    for (const std::string& l : w.at_most_once) EXPECT_LE(count_found(out, l), 1u) << l << "\n" << out;
    // Nothing left the folder unnamed, nor was anything named but what the row expects.
    EXPECT_EQ(out.find("not read, moved to old"), std::string::npos) << out;
    EXPECT_EQ(out.find("MoveFileEx"), std::string::npos) << out;
    // Each line of the send log is one the program said: a file refused or left behind.
    const std::string log = send_log(w.home);
    EXPECT_EQ(count_found(log, "cannot move into old/"), count_found(out, "cannot move ")) << log;
}

INSTANTIATE_TEST_SUITE_P(Folder, HotFolderFaults, testing::Range<size_t>(0, std::size(kFaults)),
                         [](const testing::TestParamInfo<size_t>& i) { return std::string(kFaults[i.param].name); });

}  // namespace faults
// ---- end folder faults ----

// ---- label port ----
namespace label_port {

struct TcpSocket {
    vorn::NetAddr local, remote;
    bool listening = false;
};

// The TCP sockets the process holds, from the kernel's table matched by the socket inodes of
// its descriptors: what it listens on and whom it is connected to, whatever it prints.
std::vector<TcpSocket> tcp_sockets(pid_t pid) {
    std::set<std::string> inodes;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr) {
        char buf[128];
        const ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), buf, sizeof buf - 1);
        const std::string link(buf, n > 0 ? static_cast<size_t>(n) : 0);
        if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
    }
    if (d) ::closedir(d);
    std::string table;
    vorn::read_file("/proc/" + std::to_string(pid) + "/net/tcp", &table);
    // "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...", addresses as HEX:HEX with
    // the address in network order.
    auto addr = [](const std::string& f) {
        const size_t colon = f.find(':');
        const auto raw = static_cast<uint32_t>(std::strtoul(f.substr(0, colon).c_str(), nullptr, 16));
        return vorn::NetAddr{ntohl(raw), static_cast<int>(std::strtol(f.c_str() + colon + 1, nullptr, 16))};
    };
    std::vector<TcpSocket> out;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(f >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) continue;
        if (!inodes.count(inode)) continue;
        out.push_back({addr(local), addr(remote), state == "0A"});
    }
    return out;
}

bool holds_connection_to(pid_t pid, vorn::NetAddr peer) {
    for (const TcpSocket& t : tcp_sockets(pid))
        if (!t.listening && t.remote == peer) return true;
    return false;
}

int descriptors(pid_t pid) {
    int n = 0;
    std::error_code gone;  // the process ended
    for (fs::directory_iterator f("/proc/" + std::to_string(pid) + "/fd", gone), end; !gone && f != end; f.increment(gone))
        ++n;
    return n;
}

// Connections to one address, opened and held; those the server turns away are counted as
// they end (closed by it, or refused).
class Flood {
public:
    explicit Flood(vorn::NetAddr to) : m_to(to) {}
    // n more; false when this process has no descriptor left for them.
    bool open(int n) {
        for (int i = 0; i < n; ++i) {
            const vorn::Socket s = vorn::net_socket(vorn::NetKind::tcp);
            if (s == vorn::kNoSocket) return false;
            vorn::net_connect(s, m_to);
            m_open.push_back({s, POLLIN, 0});
            ++m_opened;
        }
        return true;
    }
    ~Flood() {
        for (const pollfd& p : m_open) vorn::net_close(p.fd);
        for (int s : m_ended) vorn::net_close(s);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;
    int opened() const { return m_opened; }
    int ended() const { return static_cast<int>(m_ended.size()); }
    // Waits at most ms for more of them to end; the count ended so far.
    int watch(int ms) {
        if (::poll(m_open.data(), m_open.size(), ms) <= 0) return ended();
        std::vector<pollfd> still;
        for (const pollfd& p : m_open) {
            char c;
            const ssize_t got = p.revents != 0 ? ::recv(p.fd, &c, 1, MSG_DONTWAIT) : 1;
            const bool gone = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            if (gone) m_ended.push_back(p.fd);
            else still.push_back({p.fd, POLLIN, 0});
        }
        m_open.swap(still);
        return ended();
    }

private:
    vorn::NetAddr m_to;
    std::vector<pollfd> m_open;
    std::vector<int> m_ended;
    int m_opened = 0;
};

}  // namespace label_port

// A label machine's program limited to 1,024 descriptors, its label port bound to one address
// by the setting, against 2,000 connections opened and held: the label head that came first
// keeps its connection, a drawing dropped into the hot folder meanwhile is read, every
// connection past the few the port holds is turned away, no accept fails for want of a
// descriptor, and a head that reconnects is taken. Nothing listens on any other address.
TEST(BatchRun, LabelPortFloodLeavesTheHeadAndTheHotFolder) {
    constexpr int kFlood = 2000;
    constexpr rlim_t kProgramLimit = 1024;
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < kFlood + 200) GTEST_SKIP() << "this process may not hold " << kFlood << " connections";
    if (own.rlim_cur < kFlood + 200) {
        rlimit raised = own;
        raised.rlim_cur = kFlood + 200;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    }
    const uint32_t ip = machine_ip(16), label_ip = ip + 1;
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "label_flood";
    fs::create_directories(home);
    ASSERT_TRUE(vorn::ini_write_string(home + "/vorn.ini", "label", "listen_address", vorn::ipv4_text(label_ip)));
    ProgramRun run;
    hot::start_watching(&run, home, ip, [](Csettings& s) { s.m_special_mode = 18; }, {{"VORN_LABEL_PORT", "0"}},
                        kProgramLimit);
    // The port it took, and that it listens there only.
    std::vector<label_port::TcpSocket> listening;
    for (uint32_t t0 = vorn::ticks_ms(); listening.empty() && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0);) {
        for (const auto& t : label_port::tcp_sockets(run.pid))
            if (t.listening) listening.push_back(t);
        if (listening.empty()) vorn::sleep_ms(50);
    }
    ASSERT_EQ(listening.size(), 1u) << run.output();
    const vorn::NetAddr port = listening[0].local;
    ASSERT_EQ(port.ip, label_ip) << vorn::ipv4_text(port.ip);

    auto connect_head = [&](vorn::Socket* s) {
        *s = vorn::net_socket(vorn::NetKind::tcp);
        ASSERT_NE(*s, vorn::kNoSocket);
        ASSERT_NE(vorn::net_connect(*s, port), vorn::NetConnect::failed);
        ASSERT_TRUE(vorn::net_wait_writable(*s, vorn_test::kLoopbackWaitMs));
        const vorn::NetAddr me = vorn::net_local_of(*s);
        bool held = false;
        for (uint32_t t0 = vorn::ticks_ms(); !held && !vorn::ticks_passed(t0, kRunMs);) {
            held = label_port::holds_connection_to(run.pid, me);
            if (!held) vorn::sleep_ms(50);
        }
        ASSERT_TRUE(held) << run.output();
    };
    vorn::Socket head = vorn::kNoSocket;
    connect_head(&head);

    // The connections come in bursts of 50, each let settle (all but the few held turned away)
    // before the next: a larger burst overflows the kernel's queue of the port, and what the
    // kernel drops never reaches the program. The drawing is dropped into the hot folder as the
    // flood begins.
    const std::string dir = home + "/file/";
    const std::string read_line = "read: 1 polyline, 6 points";
    label_port::Flood flood(port);
    uint32_t t_drop = 0, read_at = 0;
    int most_descriptors = 0;
    const uint32_t t_flood = vorn::ticks_ms();
    for (int burst = 0; burst < kFlood / 50; ++burst) {
        ASSERT_TRUE(flood.open(50));
        if (burst == 0) {
            hot::drop(dir + "during.plt", polyline_plt(6));
            t_drop = vorn::ticks_ms();
        }
        for (uint32_t t0 = vorn::ticks_ms(); flood.watch(20) < flood.opened() - kLabelExtraMax && !vorn::ticks_passed(t0, kRunMs);)
            most_descriptors = std::max(most_descriptors, label_port::descriptors(run.pid));
        ASSERT_GE(flood.ended(), flood.opened() - kLabelExtraMax) << run.output();
        if (read_at == 0 && run.output().find(read_line) != std::string::npos) read_at = vorn::ticks_ms();
    }
    const uint32_t flood_ms = vorn::ticks_ms() - t_flood;
    for (uint32_t t0 = vorn::ticks_ms(); read_at == 0 && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0); vorn::sleep_ms(20))
        if (run.output().find(read_line) != std::string::npos) read_at = vorn::ticks_ms();
    const std::string out = run.output();
    std::printf("flood of %d: %d turned away in %.2f s; the dropped drawing read %.2f s after it was dropped; "
                "the program held at most %d descriptors\n",
                kFlood, flood.ended(), flood_ms / 1000.0, read_at ? (read_at - t_drop) / 1000.0 : -1.0, most_descriptors);
    EXPECT_NE(read_at, 0u) << out;
    EXPECT_NE(out.find("during.plt"), std::string::npos) << out;
    EXPECT_EQ(flood.ended(), kFlood - kLabelExtraMax) << out;
    // The flood never reached the limit: room stays for the program's own files and links.
    EXPECT_LT(most_descriptors, static_cast<int>(kProgramLimit) / 2);
    EXPECT_EQ(out.find("accept error"), std::string::npos) << out;
    // The first head is still the program's: connected, and not closed by it.
    char c;
    EXPECT_EQ(::recv(head, &c, 1, MSG_DONTWAIT), -1);
    EXPECT_TRUE(label_port::holds_connection_to(run.pid, vorn::net_local_of(head))) << out;

    // The head goes and comes back while the flood is still held open: it is taken again.
    const vorn::NetAddr first = vorn::net_local_of(head);
    vorn::net_close(head);
    for (uint32_t t0 = vorn::ticks_ms(); label_port::holds_connection_to(run.pid, first) && !vorn::ticks_passed(t0, kRunMs);)
        vorn::sleep_ms(50);
    connect_head(&head);

    // Nothing listens on the machine's own address, another loopback address of this test.
    vorn::Socket elsewhere = vorn::net_socket(vorn::NetKind::tcp);
    vorn::net_connect(elsewhere, {ip, port.port});
    ASSERT_TRUE(vorn::net_wait_readable(elsewhere, vorn_test::kLoopbackWaitMs));
    EXPECT_LE(::recv(elsewhere, &c, 1, MSG_DONTWAIT), 0);
    vorn::net_close(elsewhere);

    ::kill(run.pid, SIGTERM);
    ASSERT_TRUE(run.wait(kRunMs));
    EXPECT_EQ(run.code(), 143) << run.output();
    vorn::net_close(head);
}
// ---- end label port ----

// ---- progress ----
// The read's and the transfer's progress reach a terminal, at most once a second, and never a
// file: the same run under a pseudo-terminal and with its standard error in a file.
TEST(BatchRun, ProgressLinesOnlyOnATerminal) {
    const uint32_t ip = machine_ip(15);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.log_requests(false);
    const std::string drawing = write(test_home() + "drawings/progress.plt", large_plt(3000));
    for (bool tty : {true, false}) {
        SCOPED_TRACE(tty ? "terminal" : "file");
        const std::string home = test_home() + (tty ? "progress_tty" : "progress_file");
        write_settings(home, ip);
        // Late echoes stretch the transfer over a few seconds.
        const int first = sim.job_messages();
        for (int m = first + 1; m < first + 30; ++m) sim.set_job_fault(m, vorn_test::JobFault::late_echo, 150);
        std::string out;
        int code = -1;
        if (tty) {
            int master = -1;
            pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::setenv("VORN_HOME", home.c_str(), 1);
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
                ::unsetenv("DISPLAY");
                ::unsetenv("WAYLAND_DISPLAY");
                ::execl(VORN_BINARY, VORN_BINARY, "/m", "/f", drawing.c_str(), "/q", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            char buf[4096];
            for (;;) {
                const ssize_t n = ::read(master, buf, sizeof buf);  // EIO once the child has gone
                if (n > 0) out.append(buf, static_cast<size_t>(n));
                else if (!(n < 0 && errno == EINTR)) break;
            }
            ::close(master);
            int status = 0;
            ::waitpid(pid, &status, 0);
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            ProgramRun run;
            start(&run, home, {"/m", "/f", drawing, "/q"});
            ASSERT_TRUE(run.wait(kRunMs)) << run.output();
            out = run.output();
            code = run.code();
        }
        EXPECT_EQ(code, 0) << out;
        const bool progress = out.find("vorn: send to head 1: ") != std::string::npos;
        EXPECT_EQ(progress, tty) << out;
    }
}
// ---- end progress ----

}  // namespace
