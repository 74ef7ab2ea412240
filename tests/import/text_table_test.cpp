// The typed table of sheet sizes: its columns and separators, rows made into rectangles in a
// row right of the drawing with their notes, and tables it refuses whole.
#include "import_fixture.h"
#include "kept_state.h"

namespace {

// Tests the engine's import of a typed size table by comparing the resulting pieces, remarks and
// messages with values worked out by hand. A row has six columns: two pairs of metres, each added
// up to give a width and a height, then a count and a note. Every test works on the shared engine
// that the fixture's SetUp prepares, and loops start a new document per case because an import
// places its rectangles beside what is already there. The rectangle is a piece's first polyline,
// and any drawn note strokes follow it, which is what lets the box helper measure sheets alone.
struct Rect {
    double x0, y0, x1, y1;
};

// The box of each piece's first polyline (the rectangle), in order.
std::vector<Rect> rectangles() {
    std::vector<Rect> out;
    for (const auto& p : theEngine.m_pieces) {
        const Cpline& pl = p->at(0);
        // The box starts inside out so that the first vertex sets all four sides, including for a
        // box lying wholly at negative coordinates.
        Rect r{1e18, 1e18, -1e18, -1e18};
        for (const Cpt& v : pl.points) {
            r.x0 = std::min(r.x0, v.x), r.y0 = std::min(r.y0, v.y);
            r.x1 = std::max(r.x1, v.x), r.y1 = std::max(r.y1, v.y);
        }
        out.push_back(r);
    }
    return out;
}

}  // namespace

class TextTableTest : public ImportTest {
protected:
    // The expected numbers rest on these settings: the work width of 1500 decides which sheets are
    // turned, and the text height of 50 gives the note offsets of 10 and 110.
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_import_text_mode = 2;  // notes as remarks: easy to look at
        theEngine.m_text_height = 50;
        theEngine.m_text_angle = 0;
        theEngine.m_work_y = 1500;
        theEngine.m_paging_mode = 0;
    }
};

TEST_F(TextTableTest, RowsMakeRectanglesInARow) {
    // Holds one table and what it must give: a box per rectangle in drawing order and a note per
    // rectangle, so a row's note is repeated as often as its count.
    struct Case {
        const char* name;
        std::string table;
        std::vector<Rect> rects;
        std::vector<std::string> notes;
    };
    // In the first row 2 + 0.5 m and 1 + 0.5 m make 2500 by 1500, and each copy starts where the
    // one before it ends. A height of 2000 exceeds the work width of 1500, so that sheet is laid
    // as 2000 by 1000, while 1200 stays upright. A count of zero or less makes nothing but is no
    // error.
    const Case cases[] = {
        {"three_of_a_row", "2 0.5 1 0.5 3 A1\n",
         {{0, 0, 2500, 1500}, {2500, 0, 5000, 1500}, {5000, 0, 7500, 1500}}, {"A1", "A1", "A1"}},
        {"count_2_8_is_3", "1 0 1 0 2.8 a\n", {{0, 0, 1000, 1000}, {1000, 0, 2000, 1000}, {2000, 0, 3000, 1000}},
         {"a", "a", "a"}},
        {"count_2_7_is_2", "1 0 1 0 2.7 a\n", {{0, 0, 1000, 1000}, {1000, 0, 2000, 1000}}, {"a", "a"}},
        {"count_0_skips", "1 0 1 0 0 a\n1 0 1 0 -3 b\n", {}, {}},
        {"turned_when_higher_than_the_work_width", "1 0 2 0 1 S\n", {{0, 0, 2000, 1000}}, {"S"}},
        {"not_turned_within_the_work_width", "1 0 1.2 0 1 S\n", {{0, 0, 1000, 1200}}, {"S"}},
        {"blank_after_count_is_an_empty_note", "1 0 1 0 1 \n", {{0, 0, 1000, 1000}}, {""}},
        {"last_row_without_line_feed", "1 0 1 0 1 AB", {{0, 0, 1000, 1000}}, {"AB"}},
        {"blank_lines_and_note_only_rows", "\n\nnote\r\n1,0,1,0,1,'x'\r\n\n", {{0, 0, 1000, 1000}}, {"x"}},
        {"separators", "1\t0,\"1\" '0' 1 z\n", {{0, 0, 1000, 1000}}, {"z"}},
        {"lone_point_continues_the_number", "1 . 5 1 0 1 q\n", {{0, 0, 1500, 1000}}, {"q"}},
        {"chinese_note", "1 0 1 0 1 面料A\n", {{0, 0, 1000, 1000}}, {"面料A"}},
        {"note_takes_digits", "1 0 1 0 1 A-1.5\n", {{0, 0, 1000, 1000}}, {"A-1.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh document the next case would start right of this one's rectangles, not
        // at 0.
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(theEngine.import_text_table(c.table, 0), 0);
        EXPECT_TRUE(sink.shown.empty());
        std::vector<Rect> got = rectangles();
        // The sizes must agree before the loop indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.rects.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, c.rects[i].x0, 1e-6) << i;
            EXPECT_NEAR(got[i].y0, c.rects[i].y0, 1e-6) << i;
            EXPECT_NEAR(got[i].x1, c.rects[i].x1, 1e-6) << i;
            EXPECT_NEAR(got[i].y1, c.rects[i].y1, 1e-6) << i;
            EXPECT_EQ(pline(static_cast<int>(i)).sp, 4);
        }
        ASSERT_EQ(theEngine.m_remarks.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            const Cremark& r = theEngine.m_remarks[i];
            EXPECT_EQ(r.text, c.notes[i]);
            // 1/5 of the height right of the corner, 2.2 heights above it.
            EXPECT_NEAR(r.x, c.rects[i].x0 + 10, 1e-9);
            EXPECT_NEAR(r.y, c.rects[i].y0 + 110, 1e-9);
            EXPECT_NEAR(r.size, 50, 1e-12);
        }
    }
}

// The line's box runs from (-100, -20) to (300, 40), so the first sheet's lower left corner
// belongs at its right edge and bottom, (300, -20), and the second follows 1000 further on.
TEST_F(TextTableTest, PlacedRightOfTheDrawingAndPagingOff) {
    Cpline line;
    line.add_point(-100, -20);
    line.add_point(300, 40);
    theEngine.add_pline(line);
    theEngine.m_paging_mode = 1;
    ASSERT_EQ(theEngine.import_text_table("1 0 1 0 2 a\n", 0), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    std::vector<Rect> got = rectangles();
    // The line drawn beforehand is piece 0, so the sheets are at 1 and 2.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[1].x0, 300, 1e-9);
    EXPECT_NEAR(got[1].y0, -20, 1e-9);
    EXPECT_NEAR(got[2].x0, 1300, 1e-9);
    EXPECT_NEAR(got[2].y0, -20, 1e-9);
}

TEST_F(TextTableTest, NotesDrawnIntoTheirRectangles) {
    theEngine.m_import_text_mode = 0;
    // What the note's strokes are when drawn at the second rectangle's reference point.
    Cpiece want;
    theEngine.m_text = "AB";
    // The second sheet starts at x = 1000, so its note's reference point is (1010, 110). The
    // strokes go into a piece of the test's own, leaving the document empty for the import.
    theEngine.make_text(1000 + 10, 110, &want);
    ASSERT_GT(want.count(), 0);
    ASSERT_EQ(theEngine.import_text_table("1 0 1 0 2 AB\n", 0), 0);
    ASSERT_EQ(pieces(), 2);
    Cpiece& second = *theEngine.m_pieces[1];
    ASSERT_EQ(second.count(), want.count() + 1);
    for (int k = 0; k < want.count(); ++k) {
        // The index is shifted by one because polyline 0 of the imported piece is the rectangle.
        ASSERT_EQ(second.at(k + 1).count(), want.at(k).count());
        for (int i = 0; i < want.at(k).count(); ++i) {
            EXPECT_NEAR(second.at(k + 1).points[i].x, want.at(k).points[i].x, 1e-9);
            EXPECT_NEAR(second.at(k + 1).points[i].y, want.at(k).points[i].y, 1e-9);
        }
    }
    EXPECT_TRUE(theEngine.m_remarks.empty());
    for (int i = 0; i < 2; ++i) {
        Cpiece& p = *theEngine.m_pieces[i];
        EXPECT_GT(p.count(), 1) << "the note's strokes join the rectangle";
        // The second rectangle starts right of the first one's note as well.
        for (int k = 1; k < p.count(); ++k)
            for (const Cpt& v : p.at(k).points) {
                // The note is placed 10 right of its sheet's left edge, and the bound of 9 leaves
                // 1 to spare: x must exceed 9 for the first sheet and 1009 for the second.
                EXPECT_GT(v.x, 1000.0 * i + 9);
                EXPECT_GT(v.y, 50);
            }
    }
}

// A line is drawn first so that there is a state to preserve. A bad row must undo nothing because
// good rows before it may not have been added, and the limit of 10000 rectangles holds for the
// whole table: 6000 + 6000 is refused at row 2.
TEST_F(TextTableTest, RefusedTablesMakeNothing) {
    Cpline line;
    line.add_point(0, 0);
    line.add_point(10, 0);
    theEngine.add_pline(line);
    struct Case {
        const char* name;
        std::string table;
        const char* message;
    };
    const Case cases[] = {
        {"count_without_separator", "1 0 1 0 2\n", "txt error,col 5 != 6"},
        {"short_row_after_good_ones", "1 0 1 0 1 a\n1 0 1\n", "txt error,col 3 != 6"},
        {"one_field", "7 x\n", "txt error,col 2 != 6"},
        {"count_beyond_any_table", "1 0 1 0 1 a\n1 0 1 0 1000000000 b\n", "row 2: more than 10000 rectangles"},
        {"counts_beyond_any_table_together", "1 0 1 0 6000 a\n1 0 1 0 6000 b\n", "row 2: more than 10000 rectangles"},
        {"size_beyond_any_sheet", "1000000 0 1 0 1 a\n", "row 1: a size above 100000 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, just before the import, so that a difference can only come
        // from that table.
        KeptState before = kept_state();
        sink.shown.clear();
        EXPECT_EQ(theEngine.import_text_table(c.table, 0), -1);
        EXPECT_TRUE(kept_state() == before);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.message);
    }
    // In Chinese the column message explains the separators.
    theEngine.m_language = 0;
    sink.shown.clear();
    EXPECT_EQ(theEngine.import_text_table("1 0 1 0 2\n", 0), -1);
    ASSERT_EQ(sink.shown.size(), 1u);
    // Finding the text at position 0 checks only the start of the message, leaving the explanation
    // after it free.
    EXPECT_EQ(sink.shown[0].text.rfind("格式错误,列数不对,5 != 6,", 0), 0u);
    sink.shown.clear();
    EXPECT_EQ(theEngine.import_text_table("1 0 1 0 20000 b\n", 0), -1);
    EXPECT_TRUE(sink.saw("第1行: 矩形超过10000个"));
}

// Rows past the thousandth are dropped without refusing the table: 1001 rows named r0 to r1000
// return 0, and r999 is the last one kept.
TEST_F(TextTableTest, AtMostAThousandRows) {
    std::string table;
    // Sheets of 1 mm with a count of 1 keep the table far below the size and rectangle limits, so
    // only the row limit can act.
    for (int i = 0; i < 1001; ++i) table += "0.001 0 0.001 0 1 r" + std::to_string(i) + "\n";
    ASSERT_EQ(theEngine.import_text_table(table, 0), 0);
    EXPECT_EQ(pieces(), 1000);
    EXPECT_EQ(theEngine.m_remarks.back().text, "r999");
}
