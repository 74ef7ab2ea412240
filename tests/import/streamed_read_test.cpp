// Files read through the reading buffer: what falls on a buffer edge reads as anywhere else;
// numbers too long to be finite refuse the file and leave the drawing as it was.
#include "import_fixture.h"
#include "platform/text_stream.h"

namespace {

constexpr size_t kBuf = vorn::TextStream::kBuffer;

std::string drawing() { return drawing_bytes(); }

}  // namespace

class StreamedReadTest : public ImportTest {};

// The tail starts at each offset from a little before the buffer's end to a little after it,
// so each of its numbers, its label, its CR LF and its command letters is cut somewhere.
TEST_F(StreamedReadTest, HpglSplitAcrossTheBufferEdge) {
    const std::string tail = "PU400,400;\r\nPD12345.5,-678;LBHELLO;SP2;PD800,0;PU;";
    for (size_t at = kBuf - tail.size() - 2; at <= kBuf + 2; ++at) {
        SCOPED_TRACE(at);
        std::string head = "IN;";
        head += std::string(at - head.size(), ';');
        ASSERT_EQ(read_hpgl_text(head + tail), 0);
        ASSERT_EQ(pieces(), 2);
        expect_points(pline(0), {{10, 10}, {308.6375, -16.95}});
        EXPECT_EQ(pline(0).sp, 1);
        expect_points(pline(1), {{308.6375, -16.95}, {20, 0}});
        EXPECT_EQ(pline(1).sp, 2);
        ASSERT_EQ(theEngine.m_remarks.size(), 1u);
        EXPECT_EQ(theEngine.m_remarks[0].text, "HELLO");
    }
}

// Numbers of 14 to 40 digits, cut by the buffer edge after each of their digits: every one
// reads as the steps x * 10 + digit in doubles give it, the long ones rounding as they did.
TEST_F(StreamedReadTest, LongHpglNumbersAcrossTheBufferEdge) {
    for (int digits : {14, 15, 16, 17, 22, 40}) {
        std::string n;
        for (int i = 0; i < digits; ++i) n.push_back(static_cast<char>('1' + (i * 7) % 9));
        double want = 0;
        for (char c : n) want = want * 10 + (c - '0');
        const std::string tail = "PU0,0;PD-" + n + "," + n + ";PU;";
        for (size_t at = kBuf - tail.size(); at <= kBuf; ++at) {
            SCOPED_TRACE(std::to_string(digits) + " digits at " + std::to_string(at));
            std::string head = "IN;";
            head += std::string(at - head.size(), ';');
            ASSERT_EQ(read_hpgl_text(head + tail), 0);
            ASSERT_EQ(pieces(), 1);
            ASSERT_EQ(pline(0).count(), 2);
            EXPECT_EQ(pline(0).points[1].x, -want * 0.025);
            EXPECT_EQ(pline(0).points[1].y, want * 0.025);
        }
    }
}

TEST_F(StreamedReadTest, DxfSplitAcrossTheBufferEdge) {
    const std::string tail = dxf({{0, "LINE"}, {8, "0"}, {62, "3"}, {10, "1.25"}, {20, "-2.5"}, {11, "1234.5"},
                                  {21, "6.75"}, {0, "ENDSEC"}, {0, "EOF"}});
    const std::string start = dxf({{0, "SECTION"}, {2, "ENTITIES"}, {999, ""}});
    for (size_t at = kBuf - tail.size() - 2; at <= kBuf + 2; ++at) {
        SCOPED_TRACE(at);
        // The comment's value line pads the tail to its offset.
        std::string head = start.substr(0, start.size() - 2) + std::string(at - start.size(), 'c') + "\r\n";
        ASSERT_EQ(read_dxf_text(head + tail), 0);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{1.25, -2.5}, {1234.5, 6.75}});
        EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(3));
    }
}

// With the optional clean-ups off, the near-point pass is the read's last change and leaves
// the boxes and extents it measured on its way: they are what a full measure gives, on the
// real files and with a drawing appended beside an old one (and in arc mode, with bulges).
// The two small drawings mix paths the reader finds clean with ones the pass still walks: a
// near point, an end snapped onto the start, circles, a label, an arc entity.
TEST_F(StreamedReadTest, ReadingAloneLeavesTheExtentsAFullMeasureGives) {
    std::vector<std::string> paths;
    for (const char* f : {"converter_page.dxf", "ezdxf_chains.dxf", "ezdxf_sample.dxf", "ezdxf_texts.dxf",
                          "notch_outline.dxf", "pstoedit_sample.hpgl"})
        paths.push_back(std::string(VORN_TEST_DATA) + "/import/" + f);
    paths.push_back(fixture("mixed.plt",
                            "IN;PU0,0;PD400,0,400,400,0,0;PU;PD1000,1000,1001,1000,2000,1000;PU;"
                            "PU0,0;PD400,0,400,400,0.001,0;PU;PA500,500;CI100;LBAB\x03;"
                            "PU-3000,3000;PD-3000,4000,5000,-800;PU;"));
    paths.push_back(fixture("mixed.dxf", dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {90, "3"},
                                              {70, "0"}, {10, "0"}, {20, "0"}, {10, "0.01"}, {20, "0"},
                                              {10, "50"}, {20, "9"}, {0, "ARC"}, {10, "5"}, {20, "5"}, {40, "30"},
                                              {50, "0"}, {51, "90"}, {0, "CIRCLE"}, {10, "3"}, {20, "4"},
                                              {40, "2"}, {0, "LINE"}, {10, "-7"}, {20, "-9"},
                                              {11, "70"}, {21, "90"}, {0, "ENDSEC"}, {0, "EOF"}})));
    Cengine& e = theEngine;
    e.m_auto_del_isolate = e.m_auto_del_near = e.m_smooth_del_mid = 0;
    for (int arc_mode : {0, 1}) {
        for (int append : {0, 1}) {
            for (const std::string& path : paths) {
                SCOPED_TRACE(path + " arc mode " + std::to_string(arc_mode) + " append " + std::to_string(append));
                e.m_arc_mode = arc_mode;
                e.m_add_file = append;
                ASSERT_EQ(path.ends_with(".dxf") ? e.read_dxf(path) : e.read_hpgl(path, 0), 0);
                ASSERT_GT(pieces(), 0);
                double ext[] = {e.m_ext_min_x, e.m_ext_min_y, e.m_ext_max_x, e.m_ext_max_y};
                int total = e.m_point_total;
                std::vector<double> boxes;
                for (const auto& p : e.m_pieces) boxes.insert(boxes.end(), {p->min_x, p->min_y, p->max_x, p->max_y});
                e.update_extents(1);
                EXPECT_EQ(e.m_ext_min_x, ext[0]);
                EXPECT_EQ(e.m_ext_min_y, ext[1]);
                EXPECT_EQ(e.m_ext_max_x, ext[2]);
                EXPECT_EQ(e.m_ext_max_y, ext[3]);
                EXPECT_EQ(e.m_point_total, total);
                for (size_t i = 0; i < e.m_pieces.size(); ++i) {
                    const Cpiece& p = *e.m_pieces[i];
                    ASSERT_EQ(p.min_x, boxes[4 * i]) << i;
                    ASSERT_EQ(p.min_y, boxes[4 * i + 1]) << i;
                    ASSERT_EQ(p.max_x, boxes[4 * i + 2]) << i;
                    ASSERT_EQ(p.max_y, boxes[4 * i + 3]) << i;
                }
                e.end_edit(1);
            }
        }
        e.new_document(nullptr);
    }
}

// A number of hundreds of digits is no finite value: the file is refused, with the format
// message, and the drawing it would have replaced or joined stays as it was.
TEST_F(StreamedReadTest, InfiniteNumbersRefuseTheFile) {
    const std::string kept = "PU0,0;PD400,0,400,400;PU;";
    for (int digits : {400, 5000}) {
        for (const char* sign : {"", "-"}) {
            const std::string n = sign + std::string(digits, '7');
            const std::string bad[] = {
                "PU0,0;PD400,0;PA" + n + ",0;PU;",
                "PU0,0;PD400,0;PU;PD40," + n + ";PU;",
                "PU0,0;PD400,0;PU;PD;AA" + n + ",40,90;PU;",
                "PU0,0;PD400,0;PU;PD;AA0,40," + n + ";PU;",
            };
            for (const std::string& file : bad) {
                for (int append : {0, 1}) {
                    SCOPED_TRACE(file.substr(0, 40) + " digits " + std::to_string(digits) + " append " +
                                 std::to_string(append));
                    theEngine.m_add_file = 0;
                    ASSERT_EQ(read_hpgl_text(kept), 0);
                    theEngine.end_edit(1);
                    std::string before = drawing();
                    theEngine.m_add_file = append;
                    sink.shown.clear();
                    EXPECT_EQ(read_hpgl_text(file), 1);
                    EXPECT_EQ(drawing(), before);
                    ASSERT_EQ(sink.shown.size(), 1u);
                    EXPECT_EQ(sink.shown[0].text, "format error!");
                    theEngine.end_edit(1);
                }
            }
        }
    }
    // The hot folder's read is silent; the keep-area step's shift is taken back too.
    theEngine.m_add_file = 0;
    ASSERT_EQ(read_hpgl_text(kept), 0);
    theEngine.end_edit(1);
    std::string before = drawing();
    theEngine.m_add_file = 1;
    theEngine.m_add_file_remain_workrect = 1;
    sink.shown.clear();
    EXPECT_EQ(read_hpgl_text("PU0,0;PD" + std::string(400, '1') + ",0;", 1), 1);
    EXPECT_EQ(drawing(), before);
    EXPECT_TRUE(sink.shown.empty());
    // 308 digits are still a finite number and read.
    theEngine.m_add_file = 0;
    EXPECT_EQ(read_hpgl_text("PU0,0;PD" + std::string(308, '1') + ",0;PU;"), 0);
}
