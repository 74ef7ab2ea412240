// The job outputs as files: the job-group file and its reader, PLT and the USB plotter text,
// the projector spool, the page-position file and the U-disk job file, each on a small
// drawing with its exact bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "page_fixture.h"
#include "geometry/cline.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "geometry/remark.h"
#include "written_files.h"

namespace {

// A failed ASSERT in a helper leaves only the helper, so after a failed write the calling test
// still runs on and its own checks fail as well.
void put(const std::string& path, const std::string& bytes) { ASSERT_TRUE(vorn::write_file_atomic(path, bytes)); }

// Eight bytes: the version, then the number of records that follow. The U-disk file starts with
// the same pair, so its test uses this helper too.
std::string header(int version, int n) {
    vorn::ByteWriter w;
    w.i32(version);
    w.i32(n);
    return w.data();
}

// One record as the file holds it (version 2), optionally with the leading int of version 1.
std::string record(int g, int kind, int pen, double x0, double y0, double x1, double y1, bool v1 = false) {
    // Three ints and four doubles make 44 bytes; with the leading int of version 1 it is 48. The
    // size checks below rest on these two numbers.
    vorn::ByteWriter w;
    // The value is arbitrary. The reader has to step over it, since no check finds it again in the
    // drawing.
    if (v1) w.i32(77);
    w.i32(g), w.i32(kind), w.i32(pen);
    w.f64(x0), w.f64(y0), w.f64(x1), w.f64(y1);
    return w.data();
}

}  // namespace

class OutputsTest : public PagingTest {};

TEST_F(OutputsTest, JobGroupFileWrittenAndReadBack) {
    // The corners are (10,20) and (30,40) and the pen is 3. The file gets one record for the move
    // from the origin to the first corner, then one for each of the four sides, each starting
    // where the one before ended.
    add_rect(10, 20, 30, 40, 3);
    const std::string path = home("square.arr");
    ASSERT_EQ(theEngine.write_arr(path), 0);
    std::string want = header(2, 5) + record(0, 0, 3, 0, 0, 10, 20) + record(1, 1, 3, 10, 20, 30, 20) +
                       record(1, 1, 3, 30, 20, 30, 40) + record(1, 1, 3, 30, 40, 10, 40) +
                       record(1, 1, 3, 10, 40, 10, 20);
    // 8 bytes of header and 5 records of 44 bytes give 228. Checking the size apart from the bytes
    // makes a layout change easier to tell from a wrong value.
    EXPECT_EQ(slurp(path).size(), 228u);
    EXPECT_EQ(slurp(path), want);

    // The drawing is emptied first, so the piece found after the read can come only from the file.
    theEngine.new_document(nullptr);
    ASSERT_EQ(theEngine.read_arr(path), 0);
    ASSERT_EQ(theEngine.piece_count(), 1);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 1);
    const Cpline& pl = theEngine.m_pieces[0]->at(0);
    EXPECT_EQ(pl.sp, 3);
    // Each record gives its end point to the polyline: the move gives (10,20) and the four sides
    // give the rest, so five records become five points and points[2] is (30,40).
    ASSERT_EQ(pl.count(), 5);
    EXPECT_EQ(pl.points[2].x, 30);
    EXPECT_EQ(pl.points[2].y, 40);
    EXPECT_EQ(theEngine.m_now_page, -1);
    EXPECT_TRUE(sink.shown.empty());

    // A version-1 file: every record has one more leading int.
    put(path, header(1, 2) + record(0, 0, 2, 0, 0, 5, 5, true) + record(1, 1, 2, 5, 5, 50, 5, true));
    // The drawing still holds the rectangle here. A count of one piece afterwards shows that a
    // read with m_add_file at 0 replaces the drawing instead of adding to it.
    ASSERT_EQ(theEngine.read_arr(path), 0);
    ASSERT_EQ(theEngine.piece_count(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, 2);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points.back().x, 50);
    // A header that announces no records is a valid file: the read succeeds, shows no message and
    // leaves an empty drawing.
    put(path, header(1, 0));
    EXPECT_EQ(theEngine.read_arr(path), 0);
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_TRUE(sink.shown.empty());
}

// Unknown versions and files shorter than their records are refused before the drawing is
// touched; a missing file shows the open failure.
TEST_F(OutputsTest, JobGroupFileRefusals) {
    const std::string path = home("bad.arr");
    const std::string good = record(0, 0, 1, 0, 0, 5, 5) + record(1, 1, 1, 5, 5, 9, 5);
    // Each case breaks one rule. The count is checked against the bytes present: three records
    // need 132 bytes and 88 are there, and two version-1 records need 96 where 88 are there. The
    // infinite value sits in the start point of the first record, so start points are checked as
    // well as the end points that become vertices.
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"version_3", header(3, 0), "version error"},
        {"no_header", std::string("\x02\x00", 2), "version error"},
        {"short_records", header(2, 3) + good, "file too short"},
        {"negative_count", header(2, -1), "file too short"},
        {"v1_records_read_as_v2_size", header(1, 2) + good, "file too short"},
        {"nan_coordinate", header(2, 2) + good.substr(0, 44) + record(1, 1, 1, 5, 5, std::nan(""), 5),
         "file data error"},
        {"infinite_coordinate", header(2, 1) + record(0, 0, 1, 0, -HUGE_VAL, 5, 5), "file data error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        // This rectangle is the drawing that has to survive the refused read; without it an
        // emptied drawing would go unnoticed.
        add_rect(0, 0, 10, 10);
        sink.shown.clear();
        put(path, c.bytes);
        EXPECT_EQ(theEngine.read_arr(path), 1);
        EXPECT_TRUE(sink.saw(c.text));
        EXPECT_EQ(theEngine.piece_count(), 1);
    }
    // A file that cannot be opened returns -1, while one opened and refused returns 1. The
    // rectangle of the last case is still the drawing, so the count stays at 1.
    EXPECT_EQ(theEngine.read_arr(home("missing.arr")), -1);
    EXPECT_TRUE(sink.saw("open file failed"));
    EXPECT_EQ(theEngine.piece_count(), 1);
}

TEST_F(OutputsTest, JobGroupFileAddedBesideTheDrawing) {
    add_rect(0, 0, 10, 10);
    const std::string path = home("add.arr");
    ASSERT_EQ(theEngine.write_arr(path), 0);
    theEngine.new_document(nullptr);
    add_rect(100, 20, 500, 80);
    // With the flag set, the read keeps the present drawing and puts the file's piece to its
    // right. The present box ends at x = 500 and the gap is 10, so the piece starts at 510 and,
    // being 10 wide, ends at 520. Its lower edge is brought from 0 to 20, level with the present
    // box.
    theEngine.m_add_file = 1;
    theEngine.m_add_file_gap = 10;
    ASSERT_EQ(theEngine.read_arr(path), 0);
    theEngine.m_add_file = 0;
    ASSERT_EQ(theEngine.piece_count(), 2);
    Cpiece& added = *theEngine.m_pieces[1];
    added.calc_box(1);
    EXPECT_DOUBLE_EQ(added.min_x, 510);
    EXPECT_DOUBLE_EQ(added.min_y, 20);
    EXPECT_DOUBLE_EQ(added.max_x, 520);
}

TEST_F(OutputsTest, PltExportAndPrint) {
    const std::string path = home("out.plt");
    // Without a path list there is nothing to export: the result is -1 and no file is created.
    EXPECT_EQ(theEngine.write_plt(path, 0), -1);
    EXPECT_FALSE(vorn::file_exists(path));

    // A move to (10,5) and a cut to (12.5,5) with pen 1, then a move back to the origin with pen
    // 4. The text is made from the end points at 40 units to the millimetre, so 12.5 becomes 500,
    // and SP is written where the pen changes.
    theEngine.m_lines = {Cline{0, 0, 1, 0, 0, 0, 10, 5}, Cline{1, 1, 1, 0, 10, 5, 12.5, 5},
                         Cline{2, 0, 4, 0, 12.5, 5, 0, 0}};
    ASSERT_EQ(theEngine.write_plt(path, 0), 0);
    EXPECT_EQ(slurp(path), "IN;\nPU;\nSP1;\nPU400,200;\nPD500,200;\nSP4;\nPU0,0;\nPU;\nSP0;\nPG;\n");
    // In this mode the same coordinates are written with two decimals; the commands and their
    // order stay the same.
    theEngine.m_special_mode = 9;
    ASSERT_EQ(theEngine.write_plt(path, 0), 0);
    theEngine.m_special_mode = 0;
    EXPECT_EQ(slurp(path),
              "IN;\nPU;\nSP1;\nPU400.00,200.00;\nPD500.00,200.00;\nSP4;\nPU0.00,0.00;\nPU;\nSP0;\nPG;\n");
    // A path that cannot be opened gives 2, distinct from the -1 of an empty path list.
    EXPECT_EQ(theEngine.write_plt(home("no/such/dir/out.plt"), 0), 2);

    // Print: remarks as labels first, then pen 1 only.
    Cremark r;
    // The remark's position is scaled like any point, giving PU40,80. DT# makes # the end mark of
    // labels, so the text goes out as LBA1# and the plotter knows where it stops.
    r.x = 1, r.y = 2, r.text = "A1";
    theEngine.m_remarks.push_back(r);
    ASSERT_EQ(theEngine.write_plt(path, 1), 0);
    EXPECT_EQ(slurp(path), "IN;\nPU;\nSP1;\nPU40,80;\nDT#;\nLBA1#\nPU400,200;\nPD500,200;\nPU;\nSP0;\nPG;\n");
    theEngine.m_remarks.clear();

    // A large machine splits the print by group: one file per piece, the last marked "e".
    theEngine.m_work_x = 6000;
    theEngine.m_work_y = 1600;
    theEngine.m_print_type = 0;
    theEngine.m_lines.clear();
    for (int g = 0; g < 3; ++g) {
        // Each group is a move to 10 * g and a cut 5 long. Group 1 therefore goes from 400 to 600
        // in plotter units, which tells the three files apart.
        theEngine.m_lines.push_back(Cline{g, 0, 1, 0, 0, 0, 10.0 * g, 0});
        theEngine.m_lines.push_back(Cline{g, 1, 1, 0, 10.0 * g, 0, 10.0 * g + 5, 0});
    }
    const std::string base = home("print.plt");
    ASSERT_EQ(theEngine.write_plt(base, 1), 0);
    EXPECT_EQ(slurp(home("print_0.plt")), "IN;\nPU;\nSP1;\nPU0,0;\nPD200,0;\nPU;\nSP0;\nPG;\n");
    EXPECT_EQ(slurp(home("print_1.plt")), "IN;\nPU;\nSP1;\nPU400,0;\nPD600,0;\nPU;\nSP0;\nPG;\n");
    EXPECT_EQ(slurp(home("print_2e.plt")), "IN;\nPU;\nSP1;\nPU800,0;\nPD1000,0;\nPU;\nSP0;\nPG;\n");
    // The name passed in serves only as a pattern: the group number goes in before the extension,
    // and the plain name itself is not written.
    EXPECT_FALSE(vorn::file_exists(base));
}

TEST_F(OutputsTest, PlotterTextOfHeadOne) {
    // A marker for the two failures below: 255 for an empty drawing and 1 for a drawing with
    // nothing to cut both leave the previous job text in place.
    theEngine.m_usb_job = "old";
    EXPECT_EQ(theEngine.build_plotter_text(1), 255);
    EXPECT_TRUE(sink.saw("the drawing is empty"));
    EXPECT_EQ(theEngine.m_usb_job, "old");
    add_lines({{0, 0, 1}});  // pen 0 only: nothing for the head
    EXPECT_EQ(theEngine.build_plotter_text(1), 1);
    EXPECT_EQ(theEngine.m_usb_job, "old");

    theEngine.new_document(nullptr);
    Cpiece p(make_pline({{0, 0}, {1, 0}}, 3));
    theEngine.add_piece(p);
    theEngine.end_edit(1);
    // The three texts differ only in their end. With the flag at 0 it is @; before VM0;, with the
    // flag at 1 it is PU0,0;@;, and with one beam both are left out although the flag is set.
    theEngine.m_vm_return_home = 0;
    ASSERT_EQ(theEngine.build_plotter_text(1), 0);
    EXPECT_EQ(theEngine.m_usb_job, "VM1;S#0;PU0,0;I40,0;PU0,0;PD0,0,60,0;S#2;PU0,0;PD0,0,40,0;@;VM0; ");
    theEngine.m_vm_return_home = 1;
    theEngine.m_beams = 1;  // one beam of two heads: no return command
    ASSERT_EQ(theEngine.build_plotter_text(1), 0);
    EXPECT_EQ(theEngine.m_usb_job, "VM1;S#0;PU0,0;I40,0;PU0,0;PD0,0,60,0;S#2;PU0,0;PD0,0,40,0;VM0; ");
    theEngine.m_beams = 0;
    ASSERT_EQ(theEngine.build_plotter_text(1), 0);
    EXPECT_EQ(theEngine.m_usb_job, "VM1;S#0;PU0,0;I40,0;PU0,0;PD0,0,60,0;S#2;PU0,0;PD0,0,40,0;PU0,0;@;VM0; ");
}

TEST_F(OutputsTest, ProjectorSpool) {
    auto& e = theEngine;
    for (const char* d : {"1", "2"}) ASSERT_TRUE(vorn::make_dir(vorn::join_path(e.m_projector_dir, d)));
    e.m_projector_count = 2;
    // Projectors and their zones are numbered from 1, as are the directories. The two zones lie
    // side by side and meet at x = 1000.
    e.m_zone_x1[1] = 0, e.m_zone_x2[1] = 1000, e.m_zone_y1[1] = 0, e.m_zone_y2[1] = 1500;
    e.m_zone_x1[2] = 1000, e.m_zone_x2[2] = 2000, e.m_zone_y1[2] = 0, e.m_zone_y2[2] = 1500;
    add_rect(1250, 10, 1300, 60, 2);
    // The counter is advanced before the name is made, so 0 leads to prf001.
    e.m_spool_counter = 0;
    ASSERT_EQ(e.write_spool_arr(), 0);
    // Zone 1 holds nothing of the drawing; zone 2 has it relative to its corner.
    EXPECT_EQ(slurp(e.m_projector_dir + "1/prf001.arr"), header(2, 0));
    std::string z2 = slurp(e.m_projector_dir + "2/prf001.arr");
    ASSERT_EQ(z2.size(), 8u + 5 * 44);
    vorn::ByteReader r(z2);
    // This lands on the end x of the move to the first corner. The corner at 1250 less the zone's
    // left edge at 1000 gives 250.
    r.skip(8 + 12 + 16);  // header, first record's ints and its start
    double x = 0;
    r.f64(&x);
    EXPECT_DOUBLE_EQ(x, 250);

    // The counter wraps after 99, so the next file is prf000 and the stored counter is 0 again.
    e.m_spool_counter = 99;
    ASSERT_EQ(e.write_spool_arr(), 0);
    EXPECT_TRUE(vorn::file_exists(e.m_projector_dir + "2/prf000.arr"));
    EXPECT_EQ(e.m_spool_counter, 0);

    e.m_cursor_counter = 4;
    e.m_cursor_pt[0] = 1500, e.m_cursor_pt[1] = 30;
    e.m_cursor_kind = 2;
    e.m_cursor_pt2[0] = 1600, e.m_cursor_pt2[1] = 40;
    ASSERT_EQ(e.write_spool_cursor(), 0);
    vorn::ByteWriter w;
    // Both cursor points are relative to the zone, as the drawing is: 1500 becomes 500 and 1600
    // becomes 600, while y stays since the zone starts at 0. The size is two ints and four
    // doubles, 40 bytes.
    w.i32(1), w.f64(500), w.f64(30), w.i32(2), w.f64(600), w.f64(40);
    EXPECT_EQ(slurp(e.m_projector_dir + "2/cursor005.cur"), w.data());
    EXPECT_EQ(w.data().size(), 40u);
    e.m_projector_count = 0;
}

TEST_F(OutputsTest, PagePositionFile) {
    auto& e = theEngine;
    e.m_now_page = 2, e.m_page_step = 1234.5, e.m_prev_page_end = 1000, e.m_split_done = 1, e.m_page_count = 3;
    // The index 299 is the last page slot, so the round trip also covers the far end of the array.
    e.m_page_pos[1] = 77.5, e.m_page_plines[2] = 9, e.m_beam_plines[3][299] = 4;
    ASSERT_EQ(e.write_pagepos(), 0);
    const std::string path = e.m_log_dir + "pagepos.dat";
    const std::string good = slurp(path);
    // 32 bytes of single fields, 300 page positions of 8 bytes, and 6000 bytes for the polyline
    // counts.
    ASSERT_EQ(good.size(), 8432u);
    e.reset_page_state();
    // These entries are cleared by hand so that the values checked after the read must have come
    // from the file.
    e.m_page_pos[1] = 0, e.m_page_plines[2] = 0, e.m_beam_plines[3][299] = 0;
    ASSERT_EQ(e.read_pagepos(), 0);
    EXPECT_EQ(e.m_now_page, 2);
    EXPECT_EQ(e.m_page_step, 1234.5);
    EXPECT_EQ(e.m_prev_page_end, 1000);
    EXPECT_EQ(e.m_split_done, 1);
    EXPECT_EQ(e.m_page_count, 3);
    EXPECT_EQ(e.m_page_pos[1], 77.5);
    EXPECT_EQ(e.m_page_plines[2], 9);
    EXPECT_EQ(e.m_beam_plines[3][299], 4);

    // A damaged file changes nothing of the paging state.
    auto with_int = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    // The same for doubles: the page step is at 8, the previous page end at 16 and the page
    // positions start at 32. The case at 32 + 8 * 299 damages the last position although the file
    // counts only 3 pages, so the whole array is checked.
    auto with_double = [&](size_t at, double v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 8);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", good.substr(0, 8000)},
        {"long", good + "x"},
        {"version_2", with_int(0, 2)},
        {"page_300", with_int(4, 300)},
        {"page_minus_2", with_int(4, -2)},
        {"count_301", with_int(28, 301)},
        {"step_nan", with_double(8, std::nan(""))},
        {"prev_end_infinite", with_double(16, HUGE_VAL)},
        {"page_pos_nan", with_double(32 + 8 * 299, -std::nan(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.reset_page_state();
        // A page number that none of the files holds. If it is still 5 after the read, nothing was
        // taken over before the refusal.
        e.m_now_page = 5;
        sink.shown.clear();
        put(path, c.bytes);
        EXPECT_EQ(e.read_pagepos(), 2);
        EXPECT_EQ(e.m_now_page, 5);
        EXPECT_EQ(e.m_page_count, 0);
        EXPECT_FALSE(sink.shown.empty());
    }
    // A missing file gives 1 and a damaged one 2, and both keep the paging state.
    std::remove(path.c_str());
    EXPECT_EQ(e.read_pagepos(), 1);
    EXPECT_EQ(e.m_now_page, 5);
}

namespace {

// One point record of the U-disk file.
std::string ufl_point(int down, int pen, double x, double y) {
    // Four bytes of flags and four floats of 4 bytes make 20 bytes a point. Coordinates are
    // narrowed to float here, so the drawings compared use values a float holds exactly.
    vorn::ByteWriter w;
    w.u8(static_cast<uint8_t>(down)), w.u8(static_cast<uint8_t>(pen)), w.u16(0);
    w.f32(static_cast<float>(x)), w.f32(static_cast<float>(y)), w.f32(0), w.f32(1);
    return w.data();
}

// The closing block after the last point: two doubles and two ints, 24 bytes.
std::string ufl_tail(double split, int m) {
    vorn::ByteWriter w;
    w.f64(split), w.f64(0), w.i32(0), w.i32(m);
    return w.data();
}

}  // namespace

TEST_F(OutputsTest, UdiskJobFile) {
    auto& e = theEngine;
    e.m_usb_dir = e.m_exe_dir;
    EXPECT_EQ(e.write_ufl(0, 1, 3), -1);
    EXPECT_TRUE(sink.saw("the drawing is empty"));
    add_rect(10, 20, 30, 40, 1);
    add_lines({{0, 50, 60}});  // pen 0: no record
    // The beam count must not change the file. The size is 8 for the header, 5 points of 20 and 24
    // for the tail, 132 in all; the count of 5 in the header shows that the pen 0 line is left out
    // there too.
    for (int beams : {1, 4}) {
        SCOPED_TRACE(beams);
        e.m_beams = beams;
        ASSERT_EQ(e.write_ufl(0, 1, 3), 0);
        std::string want = header(1, 5) + ufl_point(0, 1, 10, 20) + ufl_point(1, 1, 30, 20) +
                           ufl_point(1, 1, 30, 40) + ufl_point(1, 1, 10, 40) + ufl_point(1, 1, 10, 20) +
                           ufl_tail(0, 0);
        std::string got = slurp(e.m_usb_dir + "ufile_3.ufl");
        EXPECT_EQ(got.size(), 132u);
        EXPECT_EQ(got, want);
    }
    e.m_beams = 0;
    e.m_usb_dir = e.m_exe_dir + "no/such/";
    EXPECT_EQ(e.write_ufl(0, 1, 3), 2);
}

TEST_F(OutputsTest, UdiskJobFilePointLimit) {
    auto& e = theEngine;
    e.m_usb_dir = e.m_exe_dir;
    // The two sides of the limit: 799999 points are still written, 800000 are refused.
    for (int n : {799999, 800000}) {
        SCOPED_TRACE(n);
        e.new_document(nullptr);
        sink.shown.clear();
        Cpline pl;
        pl.sp = 1;
        pl.points.reserve(static_cast<size_t>(n));
        // Rows of 1000 points, 0.5 apart, keep the drawing within about 500 by 400 however many
        // points it has, so the point count is what decides.
        for (int i = 0; i < n; ++i) pl.points.emplace_back(10 + (i % 1000) * 0.5, 10 + (i / 1000) * 0.5);
        pl.calc_box(1);
        Cpiece p(pl);
        e.add_piece(p);
        e.end_edit(1);
        // The first round leaves a file of this name, which would make the check for no file in
        // the second round fail.
        std::remove((e.m_usb_dir + "ufile_0.ufl").c_str());
        if (n < 800000) {
            ASSERT_EQ(e.write_ufl(0, 1, 0), 0);
            EXPECT_EQ(slurp(e.m_usb_dir + "ufile_0.ufl").size(), 8u + 20u * n + 24u);
        } else {
            EXPECT_EQ(e.write_ufl(0, 1, 0), 1);
            EXPECT_TRUE(sink.saw("too much points > 800000"));
            EXPECT_FALSE(vorn::file_exists(e.m_usb_dir + "ufile_0.ufl"));
        }
    }
}

// Version 2 of the drawing file: bulges but no password, tags or remarks.
TEST_F(OutputsTest, DrawingFileVersionTwo) {
    // The middle vertex carries a bulge and the remark below has a text. The first must appear in
    // the file and the second must not.
    Cpiece p(make_pline({{0, 0}, {10, 0, 0.5}, {10, 10}}, 4));
    theEngine.add_piece(p);
    theEngine.end_edit(1);
    theEngine.m_remarks.push_back(Cremark{0, 1, 2, 10, 0, "abc"});
    const std::string path = home("v2.pce");
    ASSERT_EQ(theEngine.write_pce(path, 2, 0), 0);
    vorn::ByteWriter w;
    w.i32(2), w.i32(1);                  // version, pieces
    w.i32(1), w.i32(0), w.i32(1);        // piece record version, outer first, polylines
    w.i32(2), w.i32(4), w.i32(3);        // polyline record version, pen, points
    // Each vertex is x, y and bulge, with the bulge written even where it is 0. The file ends
    // after the last vertex.
    w.f64(0), w.f64(0), w.f64(0);
    w.f64(10), w.f64(0), w.f64(0.5);
    w.f64(10), w.f64(10), w.f64(0);
    EXPECT_EQ(slurp(path), w.data());
}

// A vertex or remark that is no number (an operation's overflow, an old build's read) is refused
// by every writer of the drawing before it writes anything: no file appears, and the message is
// the one the DXF save always gave.
TEST_F(OutputsTest, NonFiniteDrawingIsNeverWritten) {
    auto& e = theEngine;
    ASSERT_TRUE(vorn::make_dir(vorn::join_path(e.m_projector_dir, "1")));
    e.m_projector_count = 1;
    e.m_zone_x1[1] = 0, e.m_zone_x2[1] = 2400, e.m_zone_y1[1] = 0, e.m_zone_y2[1] = 1500;
    e.m_usb_dir = e.m_exe_dir;
    // The name is what the lists of damages refer to, and the file is the path that must stay
    // absent. The function is a plain pointer, so the lambdas capture nothing and reach the engine
    // through theEngine rather than e.
    struct Writer {
        const char* name;
        std::string file;
        int (*write)(const std::string&);
    };
    const Writer writers[] = {
        {"pce 4", home("a.pce"), [](const std::string& p) { return theEngine.write_pce(p, 4, 0); }},
        {"pce 2", home("a.pce"), [](const std::string& p) { return theEngine.write_pce(p, 2, 0); }},
        {"old pce", home("a.pce"), [](const std::string& p) { return theEngine.write_pce(p, 1, 0); }},
        {"arr", home("a.arr"), [](const std::string& p) { return theEngine.write_arr(p); }},
        {"plt", home("a.plt"), [](const std::string& p) {
             // write_plt works from the path list, not from the pieces, so the list has to be
             // rebuilt from the damaged drawing first.
             theEngine.build_path_list(0, 0);
             return theEngine.write_plt(p, 0);
         }},
        {"print plt", home("a.plt"), [](const std::string& p) {
             theEngine.build_path_list(0, 0);
             return theEngine.write_plt(p, 1);
         }},
        {"dxf", home("a.dxf"), [](const std::string& p) { return theEngine.write_dxf(p); }},
        {"spool", e.m_projector_dir + "1/prf001.arr", [](const std::string&) { return theEngine.write_spool_arr(); }},
        {"u-disk", home("ufile_3.ufl"), [](const std::string&) { return theEngine.write_ufl(0, 1, 3); }},
    };
    // Each damage, and the writers that hold what it damages (a path list has no remark).
    struct Bad {
        const char* name;
        void (*make)();
        std::vector<std::string> writers;
    };
    const std::vector<std::string> all = {"pce 4", "pce 2", "old pce", "arr", "plt", "print plt", "dxf", "spool", "u-disk"};
    // A bulge is no part of the job-group records, the plotter lines or the spool, so those
    // writers are not expected to refuse it. The remark concerns the print but not the plain PLT
    // export, because only the print writes labels. The indexes fit the five points of the
    // rectangle.
    const Bad bads[] = {
        {"x nan", [] { theEngine.m_pieces[0]->at(0).points[2].x = std::nan(""); }, all},
        {"y inf", [] { theEngine.m_pieces[0]->at(0).points[1].y = -HUGE_VAL; }, all},
        {"bulge nan", [] { theEngine.m_pieces[0]->at(0).points[3].bulge = std::nan(""); },
         {"pce 4", "pce 2", "old pce", "dxf", "u-disk"}},
        {"remark", [] {
             Cremark r;
             r.x = HUGE_VAL;
             r.text = "A";
             theEngine.m_remarks.push_back(r);
         },
         {"pce 4", "pce 2", "old pce", "print plt", "dxf", "u-disk"}},
    };
    for (const Bad& bad : bads) {
        for (const Writer& w : writers) {
            if (std::find(bad.writers.begin(), bad.writers.end(), w.name) == bad.writers.end()) continue;
            SCOPED_TRACE(std::string(bad.name) + " / " + w.name);
            e.new_document(nullptr);
            add_rect(10, 20, 30, 40, 1);
            bad.make();
            // Several writers share a file name, and one left from before would look like a
            // refused drawing being written.
            std::remove(w.file.c_str());
            // The spool chooses its own file name from this counter; at 0 it is prf001, the name
            // the check looks for.
            e.m_spool_counter = 0;
            sink.shown.clear();
            EXPECT_NE(w.write(w.file), 0);
            EXPECT_FALSE(vorn::file_exists(w.file));
            EXPECT_TRUE(sink.saw("graph data error"));
        }
    }
    // The same drawing, whole, is written by each of them.
    e.new_document(nullptr);
    // This shows that the refusals above come from the damage and not from the setup, such as a
    // missing directory or zone.
    add_rect(10, 20, 30, 40, 1);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        e.m_spool_counter = 0;
        EXPECT_EQ(w.write(w.file), 0);
        EXPECT_TRUE(vorn::file_exists(w.file));
    }
}
