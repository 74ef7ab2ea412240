// The JSON pattern reader: blocks and the objects that place them, curves, holes, size codes
// and labels, the byte-exact texts, and files it refuses without touching the drawing.
#include <cmath>

#include "import/frame.h"
#include "import_fixture.h"
#include "kept_state.h"
#include "platform/text.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Hands the bytes straight to the JSON reader on the shared theEngine and returns its result,
// which the tests expect to be 0 for a file read and 1 for one refused. Pieces and settings stay
// in theEngine after a call, so tests that read several inputs call new_document between them.
int read_json(std::string_view bytes, int mode = 0) { return vorn::read_json_data(theEngine, bytes, mode); }

// A block of this name and size with a square outline of 100 mm at the origin.
std::string square_block(const std::string& name, const std::string& size) {
    // The name and size are pasted in without escaping, so a caller must not pass a quote in
    // either. The ten numbers are five vertices, the last repeating the first, which is why the
    // expected outlines list their start point twice.
    return "{\"Name\":\"" + name + "\",\"Size\":\"" + size +
           "\",\"Bound\":{\"pen\":1,\"Curve\":[0,0,100,0,100,100,0,100,0,0]}}";
}

// Looks at the piece's first polyline only. The unsigned cast lets codes that fill the top bit,
// such as 199 << 24, compare equal to the unsigned values in the tables.
uint32_t tag_of(int piece) { return static_cast<uint32_t>(theEngine.m_pieces[piece]->at(0).tag); }

}  // namespace

class JsonTest : public ImportTest {
protected:
    // The base set-up has to come first so that these values are the ones in force. The bounds
    // checked for the label in RolesAreAddedInTheirOrder depend on this text height.
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_text_height = 10;
    }
};

TEST_F(JsonTest, ObjectsPlaceTheBlocksTheySelect) {
    // A bare member without braces, so that each case can put the same blocks into whichever
    // object it needs.
    const std::string blocks = "\"Blocks\":[" + square_block("A", "") + "," + square_block("B", "") + "]";
    struct Case {
        const char* name;
        std::string input;
        std::vector<Pts> outlines;  // first polyline of each piece, in order
    };
    // X and Y are added to each vertex: X 5 turns 0..100 into 5..105. The matrix gives x' = Rxx*x
    // + Rxy*y and y' = Ryx*x + Ryy*y, so (100,0) goes to (0,100) and (100,100) to (-100,100); its
    // key "R y x" also shows that blanks inside a key do not matter. Only a lower-case e continues
    // a number: 1e2 is 100, but 1E2 stops at 1.
    const Case cases[] = {
        {"one_object_without_brackets", "{" + blocks + ",\"Name\":\"B\",\"X\":5}",
         {{{5, 0}, {105, 0}, {105, 100}, {5, 100}, {5, 0}}}},
        {"array_of_objects", "[{" + blocks + "},{\"Name\":\"A\",\"Y\":7}]",
         {{{0, 7}, {100, 7}, {100, 107}, {0, 107}, {0, 7}}}},
        {"two_objects_place_twice", "[{" + blocks + ",\"Name\":\"A\",\"X\":1},{\"Name\":\"A\",\"X\":200}]",
         {{{1, 0}, {101, 0}, {101, 100}, {1, 100}, {1, 0}}, {{200, 0}, {300, 0}, {300, 100}, {200, 100}, {200, 0}}}},
        {"no_selector_with_named_blocks", "{" + blocks + "}", {}},
        {"no_selector_picks_unnamed_block",
         "{\"Blocks\":[" + square_block("A", "") + "," + square_block("", "") + "],\"X\":3}",
         {{{3, 0}, {103, 0}, {103, 100}, {3, 100}, {3, 0}}}},
        {"later_object_cannot_reach_ahead", "[{\"Name\":\"A\"},{" + blocks + "}]", {}},
        {"exponent_lower_case", "{" + blocks + ",\"Name\":\"A\",\"X\":1e2,\"Y\":-5e-1}",
         {{{100, -0.5}, {200, -0.5}, {200, 99.5}, {100, 99.5}, {100, -0.5}}}},
        {"exponent_upper_case_ends_number", "{" + blocks + ",\"Name\":\"A\",\"X\":1E2}",
         {{{1, 0}, {101, 0}, {101, 100}, {1, 100}, {1, 0}}}},
        {"matrix_turns_a_quarter", "{" + blocks + ",\"Name\":\"A\",\"Rxx\":0,\"Rxy\":-1,\"R y x\":1,\"Ryy\":0}",
         {{{0, 0}, {0, 100}, {-100, 100}, {-100, 0}, {0, 0}}}},
        {"name_given_twice_appends", "{" + blocks + ",\"Name\":\"\",\"Name\":\"A\"}",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},
        {"key_inside_unknown_member_counts", "{" + blocks + ",\"Meta\":{\"Name\":\"A\"}}",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},
        {"flip_and_rotation_skipped", "{" + blocks + ",\"Flip\":true,\"Rotate\":90,\"Name\":\"A\"}",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},
        // A "Flip" written last ends its object at the brace; the next object is its own.
        {"flip_last_ends_at_its_brace", "[{" + blocks + ",\"Name\":\"A\",\"Flip\":1},{\"Name\":\"B\",\"X\":300}]",
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, {{300, 0}, {400, 0}, {400, 100}, {300, 100}, {300, 0}}}},
        {"gbk_name_with_backslash_byte",
         "{\"Blocks\":[" + square_block("\xB2\x5C", "") + "],\"Name\":\"\xB2\x5C\",\"X\":9}",
         {{{9, 0}, {109, 0}, {109, 100}, {9, 100}, {9, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(read_json(c.input), 0);
        // An object that finds no block is no error: the read still returns 0 and shows no
        // message, even where no piece is expected.
        EXPECT_TRUE(sink.shown.empty());
        // The count is asserted before the loop because pline would otherwise be asked for pieces
        // that do not exist.
        ASSERT_EQ(pieces(), static_cast<int>(c.outlines.size()));
        for (size_t i = 0; i < c.outlines.size(); ++i) {
            expect_points(pline(static_cast<int>(i)), c.outlines[i], 1e-9);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, 1);
        }
    }
}

TEST_F(JsonTest, CurvesAndPens) {
    struct Case {
        const char* name;
        const char* curves;  // the value of InnerLine
        std::vector<Pts> lines;
        std::vector<int> pens;
    };
    // Numbers pair up as x, y and a missing last y becomes 0, so [1,2,3] gives (1,2) and (3,0). A
    // lone 5 gives (5,0) twice, so the line still has two vertices. The pen is carried from
    // element to element: it is 0 until one is given, and the 4 of the first element also holds
    // for the second. Commas are optional where blanks part the numbers.
    const Case cases[] = {
        {"odd_count_ends_at_y_0", "[{\"pen\":2,\"Curve\":[1,2,3]}]", {{{1, 2}, {3, 0}}}, {2}},
        {"empty_curve_adds_nothing", "[{\"pen\":2,\"Curve\":[]}]", {}, {}},
        {"one_number_is_a_doubled_vertex", "[{\"Curve\":[5]}]", {{{5, 0}, {5, 0}}}, {0}},
        {"minus_pen_is_positive", "[{\"pen\":-3,\"Curve\":[0,0,1,1]}]", {{{0, 0}, {1, 1}}}, {3}},
        {"pen_stays_for_later_elements", "[{\"pen\":4,\"Curve\":[0,0,1,1]},{\"Curve\":[2,2,3,3]}]",
         {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}}, {4, 4}},
        {"two_curves_in_one_object", "[{\"pen\":5,\"Curve\":[0,0,1,1],\"Curve\":[-1.5,0.25,2,.5]}]",
         {{{0, 0}, {1, 1}}, {{-1.5, 0.25}, {2, 0.5}}}, {5, 5}},
        {"blanks_and_line_breaks_between_numbers", "[ {\"pen\":1, \"Curve\":[\n  0, 0,\n  1 , 1\n ]\n} ,\n {\"Curve\":[2 2 3 3]} ]",
         {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        // The block has neither name nor size and its object gives no offset or matrix, so the
        // curve's coordinates must come out unchanged.
        std::string file = std::string("{\"Blocks\":[{\"InnerLine\":") + c.curves + "}]}";
        ASSERT_EQ(read_json(file), 0);
        if (c.lines.empty()) {
            EXPECT_EQ(pieces(), 0);
            continue;
        }
        ASSERT_EQ(pieces(), 1);
        // The curves of one InnerLine become polylines of a single piece, not a piece each.
        ASSERT_EQ(theEngine.m_pieces[0]->count(), static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            expect_points(pline(0, static_cast<int>(i)), c.lines[i], 1e-9);
            EXPECT_EQ(pline(0, static_cast<int>(i)).sp, c.pens[i]);
        }
    }
}

TEST_F(JsonTest, RolesAreAddedInTheirOrder) {
    // The members are written in reverse on purpose: hole, cutoff, inner line, bound. The pieces
    // must still come out as bound, inner line, cutoff, hole and then the label, which the pens 1,
    // 5, 6, 8, 0 show.
    const std::string file =
        "{\"Blocks\":[{\"Hole\":[{\"pen\":8,\"X\":50,\"Y\":50,\"Radius\":3}],"
        "\"Cutoff\":[{\"pen\":6,\"Curve\":[0,10,100,10]}],\"InnerLine\":[{\"pen\":5,\"Curve\":[10,0,10,100]}],"
        "\"Bound\":{\"pen\":1,\"Curve\":[0,0,100,0,100,100,0,100,0,0]},\"Size\":\"12\"}],\"Size\":\"12\"}";
    ASSERT_EQ(read_json(file), 0);
    ASSERT_EQ(pieces(), 5);
    const int pens[] = {1, 5, 6, 8, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pline(i).sp, pens[i]) << "piece " << i;
    // The size code sits in the top byte of the tag and is twice the number: 12 gives 24.
    EXPECT_EQ(tag_of(0), 24u << 24);
    // The label of the size stands about the middle of the outline.
    Cpiece& label = *theEngine.m_pieces[4];
    label.calc_box(1);
    EXPECT_GT(label.min_x, 40);
    EXPECT_LT(label.max_x, 70);
    EXPECT_GT(label.min_y, 40);
    EXPECT_LT(label.max_y, 60);
}

TEST_F(JsonTest, HolesByRadius) {
    struct Case {
        const char* name;
        const char* hole;
        int points;  // -1: a full circle of any count
        double r;
    };
    // A circle repeats its first point at the end, so sixteen steps make 17 points and eight steps
    // make 9. The order of the keys varies between the cases and must not matter.
    const Case cases[] = {
        {"radius_3_full_circle", "{\"X\":10,\"Y\":20,\"Radius\":3}", -1, 3},
        {"radius_2_sixteen", "{\"Radius\":2,\"X\":10,\"Y\":20}", 17, 2},
        {"radius_1_eight", "{\"Y\":20,\"Radius\":1,\"X\":10}", 9, 1},
        {"missing_x_is_0", "{\"Y\":20,\"Radius\":1}", 9, 1},
        {"no_radius_adds_nothing", "{\"X\":10,\"Y\":20}", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_json(std::string("{\"Blocks\":[{\"Hole\":[") + c.hole + "]}]}"), 0);
        if (c.points == 0) {
            EXPECT_EQ(pieces(), 0);
            continue;
        }
        ASSERT_EQ(pieces(), 1);
        const Cpline& pl = pline(0);
        if (c.points > 0) {
            EXPECT_EQ(pl.count(), c.points);
        }
        // The expected centre hangs on the case's name, so renaming "missing_x_is_0" here or in
        // the table alone breaks the check.
        double cx = std::string(c.name) == "missing_x_is_0" ? 0 : 10;
        for (const Cpt& p : pl.points) EXPECT_NEAR(std::hypot(p.x - cx, p.y - 20), c.r, 1e-6);
        // Together with the distance check above, this fixes the start of the circle at its
        // rightmost point.
        EXPECT_NEAR(pl.points.front().x, cx + c.r, 1e-6);
    }
}

TEST_F(JsonTest, SizeCodes) {
    struct Case {
        const char* size;
        uint32_t tag;
    };
    // A plain number is doubled, so halves stay whole: 7.5 gives 15. A trailing "t" or a bare
    // point adds the half, so 99t is 99.5 and gives 199, while "7#" counts as 7 and gives 14. A
    // second decimal or a leading zero gives no code, and the remaining texts get what
    // garment_size_code returns.
    const Case cases[] = {
        {"12", 24u << 24}, {"7.5", 15u << 24}, {"7.", 15u << 24}, {"7t", 15u << 24}, {"7#", 14u << 24},
        {"99t", 199u << 24}, {"7.55", 0}, {"07", 0}, {"7x", Cengine::garment_size_code("7x")}, {"M", Cengine::garment_size_code("M")},
    };
    // If this code were 0, the "M" case below would also pass with a reader that sets no tag at
    // all.
    ASSERT_NE(Cengine::garment_size_code("M"), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("", c.size) + "],\"Size\":\"" + c.size + "\"}"), 0);
        ASSERT_GE(pieces(), 1);
        EXPECT_EQ(tag_of(0), c.tag);
    }
}

TEST_F(JsonTest, NameModeTakesCodeAndLabelFromTheName) {
    // Name mode is reached in two ways, by the mode argument 1 or by m_special_mode 10 with
    // argument 0, and both must give the same results.
    for (int how : {0, 1}) {
        SCOPED_TRACE(how ? "special mode 10" : "mode 1");
        theEngine.new_document(nullptr);
        theEngine.m_special_mode = how ? 10 : 0;
        ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("3", "M") + "],\"Name\":\"3\",\"Size\":\"M\"}", how ? 0 : 1),
                  0);
        ASSERT_EQ(pieces(), 2);  // outline and label
        // The name 3 doubled is 6; the size M has no part in it.
        EXPECT_EQ(tag_of(0), 6u << 24);
        EXPECT_EQ(theEngine.m_text, "3");
        EXPECT_EQ(theEngine.m_text_pen, 1);
        // In name mode a letter name gives no code.
        theEngine.new_document(nullptr);
        // Name and size change places here: the size 12 would give 24, so a tag of 0 shows that it
        // was not used as a fallback.
        ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("M", "12") + "],\"Name\":\"M\",\"Size\":\"12\"}", how ? 0 : 1),
                  0);
        EXPECT_EQ(tag_of(0), 0u);
    }
}

TEST_F(JsonTest, BlockWithoutOutlineGetsNoTag) {
    // Size 12 would tag an outline with 24 << 24. Here the inner line is the first piece, and it
    // must not take the tag in the outline's place.
    ASSERT_EQ(read_json("{\"Blocks\":[{\"Size\":\"12\",\"InnerLine\":[{\"Curve\":[0,0,5,5]}]}],\"Size\":\"12\"}"), 0);
    ASSERT_EQ(pieces(), 2);  // inner line and label
    EXPECT_EQ(pline(0).tag, 0);
}

TEST_F(JsonTest, LongTextsKeepWholeCharacters) {
    // 600 two-byte characters: 999 bytes would split the 500th, so 499 are kept.
    std::string name, kept;
    for (int i = 0; i < 600; ++i) name += "\xB2\xE3";
    for (int i = 0; i < 499; ++i) kept += "\xB2\xE3";
    // The block and the object that selects it carry the same overlong name, and they must still
    // find each other although the text is cut.
    const std::string file = "{\"Blocks\":[" + square_block(name, "") + "],\"Name\":\"" + name + "\",\"X\":4}";
    ASSERT_EQ(read_json(file, 1), 0);
    ASSERT_GE(pieces(), 1);  // the outline, and the label where the font has the glyphs
    EXPECT_NEAR(pline(0).points[0].x, 4, 1e-9);
    // The 499 characters kept take 998 bytes in GBK; m_text holds them as UTF-8, hence the
    // conversion.
    EXPECT_EQ(theEngine.m_text, vorn::gbk_to_utf8(kept));
}

TEST_F(JsonTest, AppendedPiecesStandBesideTheDrawing) {
    ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("A", "") + "],\"Name\":\"A\",\"Y\":-20}"), 0);
    theEngine.m_add_file = 1;
    ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("A", "") + "],\"Name\":\"A\",\"X\":500,\"Y\":500}"), 0);
    ASSERT_EQ(pieces(), 2);
    // The file's own X and Y of 500 have no effect when appending. The first square spans 0..100
    // by -20..80, so the new one starts at x = 100 + 5 and shares its lower edge at -20.
    expect_points(pline(1), {{105, -20}, {205, -20}, {205, 80}, {105, 80}, {105, -20}}, 1e-9);
}

TEST_F(JsonTest, RefusedFilesLeaveTheDrawing) {
    ASSERT_EQ(read_json("{\"Blocks\":[" + square_block("A", "") + "],\"Name\":\"A\"}"), 0);
    // Ends the edit of the first read before expect_refused records the drawing's bytes and the
    // undo counters.
    theEngine.end_edit(1);
    const std::string good = "[{\"Blocks\":[" + square_block("A", "12") + "],\"Name\":\"A\",\"Size\":\"12\"}]";
    // Taking two characters off the good text removes its closing brace and bracket, so the object
    // is left open. In the number case 1e3 is still accepted and the 10000000000000 after it is
    // what gets refused.
    const std::vector<RefusedCase> cases = {
        {"empty", "", "no top-level object"},
        {"only_brackets", "[ ]", "no top-level object"},
        {"ends_inside_top_object", good.substr(0, good.size() - 2), "ends inside"},
        {"ends_inside_text", "{\"Name\":\"ab", "ends inside"},
        {"ends_inside_curve", "{\"Blocks\":[{\"Bound\":{\"Curve\":[0,0,1", "ends inside"},
        {"ends_inside_blocks", "{\"Blocks\":[", "ends inside"},
        {"ends_inside_flip", "{\"Flip\":tru", "ends inside"},
        {"number_beyond_any_table", "{\"Blocks\":[{\"Bound\":{\"Curve\":[0,0,1e3,10000000000000]}}]}", "out of range"},
        {"exponent_beyond_any_table", "{\"X\":1e300}", "out of range"},
    };
    // The lambda is needed because read_json's default mode is lost when the function itself is
    // passed to a template.
    expect_refused(sink, [](std::string_view b) { return read_json(b); }, cases);
}

TEST_F(JsonTest, PlacementsBeyondAnyMarkerAreRefused) {
    // A short file that places one block of 4000 vertices 1001 times.
    std::string curve;
    // The curve ends in a comma, which must not add a vertex: the limit below is met exactly only
    // with 4000 vertices.
    for (int i = 0; i < 4000; ++i) curve += std::to_string(i) + ",0,";
    std::string file = "[{\"Blocks\":[{\"Bound\":{\"Curve\":[" + curve + "]}}]}";
    std::string many = file;
    // The first object already places its block once and each {} places it again. So this file
    // makes 1000 placements, exactly 4000000 points, which is still allowed; the other makes 1001,
    // or 4004000 points.
    for (int i = 0; i < 999; ++i) file += ",{}";
    for (int i = 0; i < 1000; ++i) many += ",{}";
    ASSERT_EQ(read_json(file + "]"), 0);
    EXPECT_EQ(pieces(), 1000);
    theEngine.new_document(nullptr);
    theEngine.end_edit(1);
    // Taken from an emptied document, so that any piece left behind by the refused read would
    // show.
    KeptState before = kept_state();
    sink.shown.clear();
    EXPECT_EQ(read_json(many + "]"), 1);
    EXPECT_TRUE(kept_state() == before);
    EXPECT_TRUE(sink.saw("file data error\n\nthe placements make more than 4000000 points"));
}

TEST_F(JsonTest, EveryPrefixEndsAndTheWholeReads) {
    // Laid out over lines, with nothing between a key, its colon and its value.
    const std::string file = "[\n  {\n    \"Blocks\":[\n      {\n        \"Name\":\"\xB2\x5C\",\n"
                             "        \"Size\":\"7.5\",\n        \"Bound\":{\"pen\":2, \"Curve\":[\n"
                             "          0, 0, 50, 0,\n          50, 40, 0, 40\n        ]},\n"
                             "        \"Hole\":[ {\"X\":10, \"Y\":10, \"Radius\":2} ]\n      }\n    ],\n"
                             "    \"Name\":\"\xB2\x5C\",\n    \"Size\":\"7.5\",\n    \"X\":1e1\n  }\n]\n";
    // Cuts the file at each byte, also between the two bytes of the name. A reader that loops on a
    // cut-off text would hang here.
    for (size_t n = 0; n < file.size(); ++n) {
        theEngine.new_document(nullptr);
        int rc = read_json(file.substr(0, n));
        // A result of 0 is let through, since the prefix that lacks just the last line break still
        // holds the whole array. A refusal must return 1 and leave no piece of what was read
        // before the cut.
        if (rc != 0) {
            EXPECT_EQ(rc, 1) << n;
            EXPECT_EQ(pieces(), 0) << n;
        }
    }
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_json(file), 0);
    ASSERT_EQ(pieces(), 3);  // outline, hole, label
    // X is 1e1, so 0..50 moves to 10..60. The curve does not repeat its first point, and the
    // reader must not close it by adding one.
    expect_points(pline(0), {{10, 0}, {60, 0}, {60, 40}, {10, 40}}, 1e-9);
    EXPECT_EQ(tag_of(0), 15u << 24);
    EXPECT_EQ(pline(1).count(), 17);
}
