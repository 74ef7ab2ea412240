// Piece labels of cutter files: the size mark they draw, the size code they give the paths
// after them, and the garment size table behind the letter sizes.
#include "import/cutter_label.h"
#include "import/frame.h"
#include "import_fixture.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

std::vector<Pts> strokes(int from, int to) {
    std::vector<Pts> s;
    for (int i = from; i < to; ++i)
        for (const auto& pl : theEngine.m_pieces[i]->plines) {
            Pts p;
            for (const Cpt& pt : pl->points) p.emplace_back(pt.x, pt.y);
            s.push_back(p);
        }
    return s;
}

// What make_text draws for the text at 15 mm from (20, 30), on an empty document.
std::vector<Pts> expected_mark(const std::string& text) {
    theEngine.new_document(nullptr);
    theEngine.m_text = text;
    theEngine.m_text_height = 15;
    theEngine.m_text_angle = 0;
    theEngine.make_text(20, 30, nullptr);
    std::vector<Pts> s = strokes(0, theEngine.piece_count());
    theEngine.new_document(nullptr);
    return s;
}

uint32_t code(uint32_t letter, uint32_t second, uint32_t first) { return letter * 65536 + second * 256 + first; }

}  // namespace

class CutterLabelTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_import_encoding = 1;
        theEngine.m_text_mark_sp = 3;
        theEngine.m_gbr_m14_sp = 6;
        theEngine.m_fill_closed_outer = 0;
    }
    // A label at (20, 30) mm, then one outline; returns the outline's tag.
    static uint32_t read_label(const std::string& label) {
        std::string file = "M15*X200Y300*L " + label + "*X0Y0*M14*X1000Y0*X1000Y1000*M15*";
        EXPECT_EQ(vorn::read_nc_data(theEngine, file, 2, 1.0), 0);
        if (pieces() == 0) return 0xFFFFFFFFu;
        return static_cast<uint32_t>(pline(pieces() - 1).tag);
    }
};

TEST_F(CutterLabelTest, LabelsDrawMarksAndGiveCodes) {
    struct Case {
        const char* label;
        int show;
        const char* mark;  // "" for none
        uint32_t tag;
    };
    const Case cases[] = {
        {"PIECE1 SIZE:XL", 1, "XL", 0x60000000u},
        {"FRONT 170/92A-U", 1, "170/92A", code(101, 92, 170)},
        {"BACK 38-U", 1, "38", 38 * 256},
        {"BACK 160-U", 1, "160", 160},
        {"SIZE:70/88B", 1, "70/88B", code(102, 88, 70)},
        {"X SIZE:M", 0, "", 0x58000000u},
        {"X 160-U", 0, "", 0},
        {"XL-U", 1, "", 0x60000000u},
        {"BACK xl-u", 1, "", 0},
        {"170/9-U", 1, "170/9", code(0, 9, 170)},
        {"P SIZE:9XL", 1, "9XL", 0x80000000u},
        {"A/B-U", 1, "A/B-U", 0},            // the slash at 1: no numeric form
        {"X 999-U", 1, "999", 999 % 256},    // numbers kept in one byte
        {"S-U and XL-U", 1, "", 0x54000000u},  // the smaller size comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Pts> want = *c.mark ? expected_mark(c.mark) : std::vector<Pts>{};
        ASSERT_EQ(want.empty(), !*c.mark);
        theEngine.m_show_nc_label = c.show;
        theEngine.m_text_height = 7;
        theEngine.m_text_pen = 1;
        theEngine.m_fill_closed_outer = 0;
        EXPECT_EQ(read_label(c.label), c.tag);
        ASSERT_GE(pieces(), 1);
        std::vector<Pts> got = strokes(0, pieces() - 1);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << "stroke " << i;
            for (size_t k = 0; k < want[i].size(); ++k) {
                EXPECT_NEAR(got[i][k].first, want[i][k].first, 1e-9);
                EXPECT_NEAR(got[i][k].second, want[i][k].second, 1e-9);
            }
        }
        for (int i = 0; i + 1 < pieces(); ++i) EXPECT_EQ(theEngine.m_pieces[i]->at(0).sp, 3);
        if (*c.mark) {
            EXPECT_EQ(theEngine.m_text_height, 15);
        } else {
            EXPECT_EQ(theEngine.m_text_height, 7);
        }
        EXPECT_EQ(theEngine.m_text_pen, 1);
        EXPECT_EQ(theEngine.m_fill_closed_outer, c.tag != 0 ? 1 : 0);
        theEngine.new_document(nullptr);
    }
}

TEST_F(CutterLabelTest, EncodingOfLabelBytes) {
    theEngine.m_show_nc_label = 1;
    // GBK bytes of a piece name, then the size.
    theEngine.m_import_encoding = 0;
    EXPECT_EQ(read_label("\xC7\xB0\xC6\xAC SIZE:M"), 0x58000000u);
    theEngine.new_document(nullptr);
    EXPECT_EQ(read_label("\xC7\xB0\xC6\xAC 38-U"), 38u * 256);
    theEngine.new_document(nullptr);
    // Another setting reads no label at all.
    theEngine.m_import_encoding = 2;
    EXPECT_EQ(read_label("X SIZE:M"), 0u);
    EXPECT_EQ(pieces(), 1);
}

// A label longer than its buffer keeps its first 999 bytes, cut after a whole character; the
// rest up to its star is still label, never statements.
TEST_F(CutterLabelTest, LongLabelsAreCut) {
    theEngine.m_show_nc_label = 1;
    std::string e_acute;
    for (int i = 0; i < 600; ++i) e_acute += "\xC3\xA9";
    // "SIZE:" and 497 whole characters fill 999 bytes exactly.
    read_label("SIZE:" + e_acute + "D1X50Y0X60Y60D2M14");
    EXPECT_EQ(theEngine.m_text.size(), 994u);
    EXPECT_EQ(theEngine.m_text.substr(0, 2), "\xC3\xA9");
    theEngine.new_document(nullptr);
    // One byte further the cut falls inside a character: it goes back to the one before.
    read_label("SIZE:x" + e_acute);
    EXPECT_EQ(theEngine.m_text.size(), 993u);
    theEngine.new_document(nullptr);
    // A size past the cut is not seen; the statements after the star still are.
    theEngine.m_show_nc_label = 0;
    EXPECT_EQ(read_label(std::string(1200, 'A') + " SIZE:XL"), 0u);
    EXPECT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {100, 0}, {100, 100}});
    // GBK: pairs are never split.
    EXPECT_EQ(vorn::cut_label_bytes("a\xC7\xB0\xC6\xAC", 4, false), "a\xC7\xB0");
    EXPECT_EQ(vorn::cut_label_bytes("ab\xC7\xB0\xC6\xAC", 4, false), "ab\xC7\xB0");
    EXPECT_EQ(vorn::cut_label_bytes("abc\xC7\xB0", 4, false), "abc");
}

TEST(GarmentSizeCode, EveryPatternOfEveryRow) {
    struct Row {
        uint32_t code;
        std::vector<const char*> contained, whole;
    };
    const Row rows[] = {
        {0x40000000u, {"XXXXXS-U", "5XS-U", "5S-U", "SIZE:XXXXXS", "Name:XXXXXS"}, {"XXXXXS", "5XS"}},
        {0x44000000u, {"XXXXS-U", "4XS-U", "4S-U", "SIZE:XXXXS", "Name:XXXXS"}, {"XXXXS", "4XS"}},
        {0x48000000u, {"XXXS-U", "3XS-U", "3S-U", "SIZE:XXXS", "Name:XXXS"}, {"XXXS", "3XS"}},
        {0x4C000000u, {"XXS-U", "2XS-U", "2S-U", "SIZE:XXS", "Name:XXS"}, {"XXS", "2XS"}},
        {0x50000000u, {"XS-U", "SIZE:XS", "Name:XS"}, {"XS"}},
        {0x54000000u, {"S-U", "SIZE:S", "Name:S"}, {"S"}},
        {0x58000000u, {"M-U", "SIZE:M", "Name:M"}, {"M"}},
        {0x80000000u, {"9XL-U", "SIZE:9XL", "Name:9XL"}, {"9XL"}},
        {0x7C000000u, {"8XL-U", "SIZE:8XL", "Name:8XL"}, {"8XL"}},
        {0x78000000u, {"7XL-U", "SIZE:7XL", "Name:7XL"}, {"7XL"}},
        {0x74000000u, {"6XL-U", "SIZE:6XL", "Name:6XL"}, {"6XL"}},
        {0x70000000u, {"XXXXXL-U", "xxxxxL-U", "5XL-U", "5L-U", "SIZE:5XL", "Name:5XL"}, {"5XL"}},
        {0x6C000000u, {"XXXXL-U", "xxxxL-U", "4XL-U", "4L-U", "SIZE:4XL", "Name:4XL"}, {"XXXXL", "4XL"}},
        {0x68000000u, {"XXXL-U", "xxxL-U", "3XL-U", "3L-U", "SIZE:3XL", "Name:3XL"}, {"XXXL", "3XL"}},
        {0x64000000u, {"XXL-U", "xxL-U", "2XL-U", "2L-U", "SIZE:XXL", "SIZE:2XL", "Name:2XL"}, {"XXL", "2XL"}},
        {0x60000000u, {"XL-U", "xL-U", "SIZE:XL", "Name:XL"}, {"XL"}},
        {0x5C000000u, {"L-U", "SIZE:L", "Name:L"}, {"L"}},
    };
    for (const Row& r : rows) {
        for (const char* p : r.contained) {
            SCOPED_TRACE(p);
            EXPECT_EQ(Cengine::garment_size_code(p), r.code);
            EXPECT_EQ(Cengine::garment_size_code(std::string("FRONT ") + p + " 2"), r.code);
        }
        for (const char* p : r.whole) {
            SCOPED_TRACE(p);
            EXPECT_EQ(Cengine::garment_size_code(p), r.code);
        }
    }
    struct Trap {
        const char* text;
        uint32_t code;
    };
    const Trap traps[] = {
        {"XXXXXS-U", 0x40000000u}, {"SIZE:XXL", 0x64000000u}, {"SIZE:XXXL", 0},
        {"XXXXXL", 0},             {" M ", 0x58000000u},      {"\tM\n", 0x58000000u},
        {"m", 0},                  {"XS-U", 0x50000000u},     {"38", 0},
        {"", 0},                   {"   ", 0},               {"XXXXXL-U", 0x70000000u},
        {"xl-u", 0},               {"9XL", 0x80000000u},     {"FRONT 9XL", 0},
    };
    for (const Trap& t : traps) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(Cengine::garment_size_code(t.text), t.code);
    }
    // 9XL is the top byte 128: the sign bit of the tag.
    EXPECT_EQ(Cengine::garment_size_code("9XL") >> 24, 128u);
}
