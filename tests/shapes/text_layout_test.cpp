// Text as cutting paths: the built-in stroke font, the layout of characters and lines in each
// font, font failures, size texts and the clean-up of multi-line DXF text codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine_fixture.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/status.h"
#include "shapes/missing_glyphs.h"
#include "shapes/shxfont.h"
#include "shx_writer.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

Pts pts(const Cpline& pl) {
    Pts out;
    for (const Cpt& p : pl.points) out.emplace_back(p.x, p.y);
    return out;
}

void expect_near(const Pts& got, const Pts& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << what << " point " << i;
    }
}

// Box of the polylines of a piece from index `from` on.
struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
Box box_of(const Cpiece& p, size_t from = 0) {
    Box b;
    for (size_t i = from; i < p.plines.size(); ++i)
        for (const Cpt& q : p.plines[i]->points) {
            b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
            b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
        }
    return b;
}

class TextLayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_exe_dir = vorn::program_dir();
        theEngine.m_big_font.clear();
        theEngine.m_ascii_font.clear();
        theEngine.m_big_font_choice = theEngine.m_ascii_font_choice = 0;
        theEngine.m_big_font_offset = theEngine.m_ascii_font_offset = 0;
        theEngine.m_text_height = 10;
        theEngine.m_text_angle = 0;
        theEngine.m_text_pen = 1;
    }
    void TearDown() override {
        theEngine.m_big_font.clear();
        theEngine.m_ascii_font.clear();
        EngineTest::TearDown();
    }
    static void put_font(const std::string& name, const shxw::Font& f, shxw::Form form) {
        ASSERT_TRUE(vorn::write_file_atomic(theEngine.m_exe_dir + name, shxw::write(f, form)));
    }
    static int text(const std::string& t, double x = 0, double y = 0, Cpiece* target = nullptr) {
        theEngine.m_text = t;
        return theEngine.make_text(x, y, target);
    }
};

// A big font of more than 3000 slots: filler glyphs and the glyph of one GBK character,
// a single stroke from (0, 0) to (10, 20) in font units.
shxw::Font big_font(int fillers) {
    shxw::Font f;
    f.glyphs.push_back({0xD0D6, "", {1, 8, 10, 20, 2, 0}});  // GBK D6 D0 (the text's byte order)
    for (int i = 0; i < fillers; ++i) f.glyphs.push_back({0x8100 + i, "", {2, 0}});
    return f;
}

// An ASCII font where every printable character is one stroke 2 wide and 4 high.
shxw::Font ascii_font() {
    shxw::Font f;
    for (int c = 33; c < 127; ++c) f.glyphs.push_back({c, "", {1, 8, 2, 4, 2, 0}});
    return f;
}

}  // namespace

TEST_F(TextLayoutTest, BuiltInFontGlyphs) {
    struct Given {
        char c;
        std::vector<Pts> strokes;
    };
    const Given given[] = {
        {'!', {{{21, 90}, {21, 45}}, {{18, 20}, {23, 20}}}},
        {'+', {{{39, 78}, {39, 24}, {39, 51}, {65, 51}, {13, 51}}}},
        {'-', {{{16, 51}, {64, 51}}}},
        {'.', {{{37, 22}, {45, 22}}}},
        {':', {{{38, 60}, {47, 60}}, {{38, 22}, {47, 22}}}},
        {'0', {{{6, 60}, {6, 72}, {9, 84}, {14, 92}, {21, 96}, {33, 96}, {40, 91}, {45, 81}, {47, 70}, {47, 50},
                {45, 39}, {40, 29}, {34, 24}, {20, 24}, {12, 32}, {6, 46}, {6, 60}}}},
        {'A', {{{12, 31}, {39, 95}, {66, 30}, {56, 54}, {22, 54}}}},
        {'I', {{{35, 96}, {45, 96}, {40, 96}, {40, 30}, {29, 30}, {52, 30}}}},
        {'_', {{{14, 1}, {78, 1}}}},
        {'g', {{{55, 70}, {55, 41}, {48, 32}, {39, 27}, {30, 26}, {20, 28}, {12, 36}, {8, 46}, {9, 55}, {14, 65},
                {23, 71}, {34, 72}, {44, 69}, {51, 62}, {55, 56}, {55, 16}, {52, 9}, {46, 4}, {39, 1}, {22, 1}}}},
    };
    theEngine.m_text_pen = 4;
    for (const Given& g : given) {
        Cpiece p;
        ASSERT_TRUE(p.AddChar(g.c, 0, 0));
        ASSERT_EQ(p.plines.size(), g.strokes.size()) << g.c;
        for (size_t i = 0; i < g.strokes.size(); ++i) EXPECT_EQ(pts(p.at(static_cast<int>(i))), g.strokes[i]) << g.c;
    }
    int total = 0;
    for (int c = 33; c <= 126; ++c) {
        Cpiece p;
        ASSERT_TRUE(p.AddChar(c, 100, -50)) << c;
        EXPECT_GE(p.count(), 1) << c;
        EXPECT_LE(p.count(), 3) << c;
        for (const auto& pl : p.plines) {
            EXPECT_EQ(pl->sp, 4);
            EXPECT_GE(pl->count(), 2) << c;
            total += pl->count();
            for (const Cpt& q : pl->points) {
                EXPECT_TRUE(q.x >= 100 && q.x <= 200 && q.y >= -50 && q.y <= 50) << c << " " << q.x << "," << q.y;
            }
        }
    }
    EXPECT_GT(total, 700);
    EXPECT_LT(total, 1100);
    Cpiece p;
    EXPECT_TRUE(p.AddChar(' ', 0, 0));
    EXPECT_FALSE(p.AddChar(31, 0, 0));
    EXPECT_FALSE(p.AddChar(127, 0, 0));
    EXPECT_FALSE(p.AddChar(0x4E2D, 0, 0));
    EXPECT_EQ(p.count(), 0);
}

// Past ASCII the font holds the signs of dimensions and the Latin-1 letters. Each accented
// letter is its plain letter where the plain one stands, with the accent beside it (the dot of
// an i gives way to it), so a word keeps its line.
TEST_F(TextLayoutTest, BuiltInFontSignsAndLatin1Letters) {
    struct Family {
        const char* accented;  // UTF-8
        char plain;
    };
    const Family families[] = {{"ÀÁÂÃÄÅ", 'A'}, {"Ç", 'C'},    {"ÈÉÊË", 'E'},   {"ÌÍÎÏ", 'I'}, {"Ñ", 'N'},
                               {"ÒÓÔÕÖØ", 'O'}, {"ÙÚÛÜ", 'U'}, {"Ý", 'Y'},      {"àáâãäå", 'a'}, {"ç", 'c'},
                               {"èéêë", 'e'},   {"ìíîï", 'i'}, {"ñ", 'n'},      {"òóôõöø", 'o'}, {"ùúûü", 'u'},
                               {"ýÿ", 'y'}};
    const char* signs[] = {"\u2300", "°", "±", "µ", "×", "÷", "ß"};
    auto code_of = [](const std::string& one) {
        int c = static_cast<unsigned char>(one[0]) & (one.size() == 2 ? 0x1F : 0x0F);
        for (size_t i = 1; i < one.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(one[i]) & 0x3F);
        return c;
    };
    auto chars_of = [](const std::string& utf8) {
        std::vector<std::string> out;
        for (size_t i = 0; i < utf8.size();) {
            const size_t n = static_cast<unsigned char>(utf8[i]) < 0xE0 ? 2 : 3;
            out.push_back(utf8.substr(i, n));
            i += n;
        }
        return out;
    };
    theEngine.m_text_pen = 4;
    std::vector<std::string> all(std::begin(signs), std::end(signs));
    for (const Family& f : families)
        for (const std::string& one : chars_of(f.accented)) all.push_back(one);
    for (const std::string& one : all) {
        Cpiece p;
        ASSERT_TRUE(p.AddChar(code_of(one), 0, 0)) << one;
        EXPECT_GE(p.count(), 1) << one;
        EXPECT_LE(p.count(), 5) << one;
        for (const auto& pl : p.plines) {
            EXPECT_EQ(pl->sp, 4);
            EXPECT_GE(pl->count(), 2) << one;
            for (const Cpt& q : pl->points) EXPECT_TRUE(q.x >= 0 && q.x <= 100 && q.y >= 0 && q.y <= 120) << one;
        }
        // Laid out, every one of them draws and nothing is named.
        theEngine.new_document(nullptr);
        vorn::reset_missing_glyphs();
        ASSERT_EQ(text(one), 1);
        EXPECT_EQ(theEngine.m_pieces.size(), 1u) << one;
        EXPECT_EQ(vorn::missing_glyphs().count, 0) << one;
    }
    for (const Family& f : families) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(text(std::string(1, f.plain), 3, 4), 1);
        const Cpiece plain(*theEngine.m_pieces[0]);
        for (const std::string& one : chars_of(f.accented)) {
            SCOPED_TRACE(one);
            theEngine.new_document(nullptr);
            ASSERT_EQ(text(one, 3, 4), 1);
            const Cpiece& accented = *theEngine.m_pieces[0];
            int found = 0;
            for (const auto& stroke : plain.plines)
                for (const auto& other : accented.plines)
                    if (other->count() == stroke->count() &&
                        std::equal(stroke->points.begin(), stroke->points.end(), other->points.begin(),
                                   [](const Cpt& a, const Cpt& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; })) {
                        ++found;
                        break;
                    }
            EXPECT_EQ(found, plain.count() - (f.plain == 'i' ? 1 : 0));
            EXPECT_GT(accented.count(), found);
            // And it advances as the plain letter does.
            ASSERT_EQ(text(one + "H", 3, 4), 1);
            const double after_accented = box_of(*theEngine.m_pieces.back()).x0;
            theEngine.new_document(nullptr);
            ASSERT_EQ(text(std::string(1, f.plain) + "H", 3, 4), 1);
            EXPECT_NEAR(after_accented, box_of(*theEngine.m_pieces.back()).x0, 1e-9);
        }
    }
    // What the font leaves out stays out.
    Cpiece none;
    for (int c : {0xC6, 0xD0, 0xDE, 0xE6, 0xF0, 0xFE, 0xA0, 0x20AC}) EXPECT_FALSE(none.AddChar(c, 0, 0)) << c;
    EXPECT_EQ(none.count(), 0);
}

// A character no font has is counted and named once, each different one once, and takes no room;
// a sign the big font lacks comes from the built-in font.
TEST_F(TextLayoutTest, CharactersWithoutAGlyphAreCountedAndNamed) {
    vorn::reset_missing_glyphs();
    ASSERT_EQ(text("\u2300\u00b0\u00b1 \u4e2d\u00c6\u4e2d"), 1);
    EXPECT_EQ(theEngine.m_pieces.size(), 3u);
    const vorn::MissingGlyphs& m = vorn::missing_glyphs();
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.kind(2), "characters without a glyph: \u4e2d \u00c6");
    EXPECT_EQ(m.kind(0), "个字符没有字形: \u4e2d \u00c6");
    vorn::RecordingStatus lines;
    vorn::StatusSink* before = vorn::set_status_sink(&lines);
    vorn::report_missing_glyphs(2);
    vorn::set_status_sink(before);
    ASSERT_FALSE(lines.panes().empty());
    EXPECT_EQ(lines.panes().back().text.substr(lines.panes().back().text.find("] ") + 2),
              "3 characters without a glyph: \u4e2d \u00c6");
    EXPECT_TRUE(sink.shown.empty());  // a line, not a message box
    EXPECT_EQ(vorn::missing_glyphs().count, 0);
    // Past twenty different ones the list ends in an ellipsis; the count holds them all.
    std::string many;
    for (int i = 0; i < 25; ++i) many += vorn::gbk_to_utf8(std::string{'\xB0', static_cast<char>(0xA1 + i)});
    ASSERT_EQ(text(many), 1);
    EXPECT_EQ(vorn::missing_glyphs().count, 25);
    EXPECT_EQ(vorn::missing_glyphs().chars.size(), 20u);
    EXPECT_EQ(vorn::missing_glyphs().kind(2).substr(vorn::missing_glyphs().kind(2).size() - 4), " \u2026");
    vorn::reset_missing_glyphs();

    // The euro sign is one byte in code page 936 (0x80): it is named, and the A after it drawn.
    theEngine.new_document(nullptr);
    ASSERT_EQ(text("\u20acA"), 1);
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);
    EXPECT_EQ(vorn::missing_glyphs().kind(2), "characters without a glyph: \u20ac");
    vorn::reset_missing_glyphs();

    // With a big font of one glyph: 中 from it, the degree sign (GBK A1E3) from the built-in font.
    put_font("GBCBIG.SHX", big_font(3000), shxw::Form::bigfont);
    theEngine.new_document(nullptr);
    theEngine.m_big_font_choice = 1;
    ASSERT_EQ(text("\u4e2d\u00b0\u6587"), 1);
    EXPECT_EQ(theEngine.m_pieces.size(), 2u);
    EXPECT_EQ(vorn::missing_glyphs().kind(2), "characters without a glyph: \u6587");
    vorn::reset_missing_glyphs();
}

// "A!" at height 10: each glyph's box corner on the pen position, the second 2 to the right of
// the first, everything raised by 12 at the end.
TEST_F(TextLayoutTest, BuiltInLayoutGolden) {
    theEngine.m_paging_mode = 1;
    ASSERT_EQ(text("A!"), 1);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    const Cpiece& a = *theEngine.m_pieces[0];
    const Cpiece& bang = *theEngine.m_pieces[1];
    ASSERT_EQ(a.count(), 1);
    expect_near(pts(a.at(0)),
                {{0, 5.469388}, {2.755102, 12}, {5.510204, 5.367347}, {4.489796, 7.816327}, {1.020408, 7.816327}}, "A");
    ASSERT_EQ(bang.count(), 2);  // the dot is cut first
    expect_near(pts(bang.at(0)), {{7.510204, 4.857143}, {8.020408, 4.857143}}, "dot");
    expect_near(pts(bang.at(1)), {{7.816327, 12}, {7.816327, 7.408163}}, "bar");
    EXPECT_EQ(a.at(0).sp, 1);
    const Pts a_pts = pts(a.at(0));

    // Into a target piece: the same strokes after the piece's own.
    theEngine.new_document(nullptr);
    Cpiece target(make_pline({{0, 0}, {1, 1}}, 5));
    ASSERT_EQ(text("A!", 0, 0, &target), 1);
    ASSERT_EQ(target.count(), 4);
    EXPECT_EQ(target.at(0).sp, 5);
    expect_near(pts(target.at(1)), a_pts, "A in target");
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_EQ(text(""), 0);
}

TEST_F(TextLayoutTest, DropsOfEachFont) {
    put_font("simplex8.shx", ascii_font(), shxw::Form::shapes10);
    put_font("TXT.SHX", ascii_font(), shxw::Form::text);
    struct Row {
        char c;
        double drop[3];  // built-in, SIMPLEX8, txt
    };
    const Row rows[] = {{'a', {-32.666666666666664, -7, -2}},   {'z', {-32.666666666666664, -7, -2}},
                        {'b', {0, 0, 0}},                         {'A', {0, 0, 0}},
                        {';', {-32.666666666666664, -10.5, -2}}, {'+', {-16.333333333333332, -7, -1}},
                        {'<', {-16.333333333333332, -7, 0}},     {'*', {-16.333333333333332, -4.2, -1}},
                        {'7', {0, -4.2, 0}},                      {'@', {0, -4.2, 0}},
                        {'-', {-49, -15.75, -3}},                 {',', {-81.66666666666667, -23.1, -5}},
                        {'_', {-114.33333333333333, -26.25, -7}}};
    const double unit[3] = {98, 21, 6};
    for (int font = 0; font < 3; ++font)
        for (const Row& r : rows) {
            theEngine.new_document(nullptr);
            theEngine.m_ascii_font_choice = font;
            ASSERT_EQ(text(std::string(1, r.c), 3, 4), 1) << font << r.c;
            ASSERT_EQ(theEngine.m_ascii_font_choice, font);
            ASSERT_EQ(theEngine.m_pieces.size(), 1u) << font << r.c;
            Box b = box_of(*theEngine.m_pieces[0]);
            EXPECT_NEAR(b.x0, 3, 1e-9) << font << r.c;
            EXPECT_NEAR(b.y1, 4 + 12 + r.drop[font] * 10 / unit[font], 1e-9) << font << " " << r.c;
        }
    // Vertical offsets in percent of the font unit.
    theEngine.new_document(nullptr);
    theEngine.m_ascii_font_choice = 1;
    theEngine.m_ascii_font_offset = 50;
    ASSERT_EQ(text("A"), 1);
    EXPECT_NEAR(box_of(*theEngine.m_pieces[0]).y1, 12 + 5, 1e-9);
}

TEST_F(TextLayoutTest, AdvancesAndSpaces) {
    put_font("SIMPLEX8.SHX", ascii_font(), shxw::Form::unifont);
    put_font("txt.shx", ascii_font(), shxw::Form::shapes11);
    struct Row {
        int font;
        const char* text;
        double second_x;  // left edge of the second drawn character
    };
    const double w1 = 2 * 10 / 21.0, w2 = 2 * 10 / 6.0;
    const Row rows[] = {
        {1, "AB", w1 + 5.9 * 10 / 20},
        {1, "A B", w1 + 5.9 * 10 / 20},  // a font without a space glyph neither draws nor advances
        {2, "AB", w2 + 6.666 * 10 / 20},
        {2, "A B", w2 + 6.666 * 10 / 20},
        {0, "II", 23 * 10 / 98.0 + 2},
        {0, "I I", 23 * 10 / 98.0 + 2 + 3},
    };
    for (const Row& r : rows) {
        theEngine.new_document(nullptr);
        theEngine.m_ascii_font_choice = r.font;
        ASSERT_EQ(text(r.text), 1);
        ASSERT_EQ(theEngine.m_pieces.size(), 2u) << r.text;
        EXPECT_NEAR(box_of(*theEngine.m_pieces[1]).x0, r.second_x, 1e-9) << r.font << " " << r.text;
    }
}

// Every line after the first lies one line below the one before it.
TEST_F(TextLayoutTest, LinesAndRotation) {
    ASSERT_EQ(text("I\nI\nI"), 1);
    ASSERT_EQ(theEngine.m_pieces.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        Box b = box_of(*theEngine.m_pieces[k]);
        EXPECT_NEAR(b.x0, 0, 1e-9);
        EXPECT_NEAR(b.y1, 12 - k * 0.9 * 10 * 100 / 98, 1e-9) << k;
    }
    // Turned about the insertion point.
    theEngine.new_document(nullptr);
    ASSERT_EQ(text("AI", 10, 20), 1);
    std::vector<Pts> flat;
    for (const auto& p : theEngine.m_pieces) flat.push_back(pts(p->at(0)));
    theEngine.new_document(nullptr);
    theEngine.m_text_angle = 90;
    ASSERT_EQ(text("AI", 10, 20), 1);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        Pts want;
        for (auto [px, py] : flat[k]) want.emplace_back(10 - (py - 20), 20 + (px - 10));
        expect_near(pts(theEngine.m_pieces[k]->at(0)), want, "turned");
    }
}

TEST_F(TextLayoutTest, BigFontChoices) {
    put_font("GBCBIG.SHX", big_font(3000), shxw::Form::bigfont);
    put_font("htj_s.shx", big_font(3000), shxw::Form::bigfont);
    put_font("HMKXHT.SHX", big_font(3000), shxw::Form::bigfont);
    put_font("HZXY.shx", big_font(3000), shxw::Form::bigfont);
    struct Row {
        int choice;
        double unit, lift, ex, ey, advance;
    };
    const Row rows[] = {{1, 91, -95.55, 0, 0, 0.725}, {2, 100, -98, 0, 0, 1}, {3, 120, 4.8, 0.5, -0.05, 1.2},
                        {4, 120, -117.6, 0, -0.02, 1.2}};
    const std::string zhong = "\xE4\xB8\xAD";  // UTF-8 of the character GBK writes D6 D0
    for (const Row& r : rows) {
        theEngine.new_document(nullptr);
        theEngine.m_big_font.clear();
        theEngine.m_big_font_choice = r.choice;
        const double h = 10, s = h / r.unit;
        ASSERT_EQ(text(zhong + "A" + zhong, 1, 2), 1) << r.choice;
        ASSERT_EQ(theEngine.m_big_font_choice, r.choice);
        ASSERT_EQ(theEngine.m_pieces.size(), 3u) << r.choice;
        // The glyph mirrored, lifted, scaled about the pen position, moved by the extra move.
        auto want = [&](double px) {
            return Pts{{px + r.ex * h, 2 + r.lift * s + r.ey * h + 12},
                       {px + 10 * s + r.ex * h, 2 + (20 + r.lift) * s + r.ey * h + 12}};
        };
        expect_near(pts(theEngine.m_pieces[0]->at(0)), want(1), "first");
        // Between them an A of the built-in font advances by its width and the gap.
        double a_width = 54 * h / 98 + 4 * h / 20;
        EXPECT_NEAR(box_of(*theEngine.m_pieces[1]).x0, 1 + r.advance * h, 1e-9);
        expect_near(pts(theEngine.m_pieces[2]->at(0)), want(1 + r.advance * h + a_width), "second");
    }
    // Without a big font double-byte characters draw nothing and take no room.
    theEngine.new_document(nullptr);
    theEngine.m_big_font_choice = 0;
    ASSERT_EQ(text(zhong + "A"), 1);
    ASSERT_EQ(theEngine.m_pieces.size(), 1u);
    EXPECT_NEAR(box_of(*theEngine.m_pieces[0]).x0, 0, 1e-9);
}

TEST_F(TextLayoutTest, FontFailures) {
    theEngine.m_big_font_choice = 1;
    EXPECT_EQ(text("A"), 0);
    EXPECT_TRUE(sink.saw(theEngine.m_exe_dir + "gbcbig.shx  error"));
    EXPECT_EQ(theEngine.m_big_font_choice, 0);
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_EQ(text("A"), 1);  // the next text goes on without the big font

    put_font("HTJ_S.SHX", big_font(100), shxw::Form::bigfont);
    theEngine.new_document(nullptr);
    theEngine.m_big_font_choice = 2;
    EXPECT_EQ(text("A"), 0);
    EXPECT_TRUE(sink.saw("shx gbk count error"));
    EXPECT_EQ(theEngine.m_big_font_choice, 0);
    EXPECT_TRUE(theEngine.m_pieces.empty());

    theEngine.m_ascii_font_choice = 2;
    EXPECT_EQ(text("A"), 0);
    EXPECT_TRUE(sink.saw("asci shx  error"));
    EXPECT_EQ(theEngine.m_ascii_font_choice, 0);
    EXPECT_TRUE(theEngine.m_pieces.empty());
}

TEST_F(TextLayoutTest, SizeTexts) {
    struct Row {
        double placement;
        double x, y;  // where the text's first character box starts: left and top - 1.2 h
    };
    const double h = 5;
    const Row rows[] = {{0, 10 + 0.5, 20 + 6}, {1, 10 + 60.2 - 6 * h * 0.85 / 2, 20 + 6}, {2, 10 + 0.5, 20 + 40.3 + 3},
                        {3, 10 + 60.2 - 12.75, 20 + 43.3}};
    for (const Row& r : rows) {
        theEngine.new_document(nullptr);
        Cpline rect = make_pline({{10, 20}, {130.4, 20}, {130.4, 100.6}, {10, 100.6}, {10, 20}}, 2);
        theEngine.add_pline(rect);
        theEngine.m_text_height = h;
        ASSERT_EQ(theEngine.add_size_text(h, 0, 0, r.placement), 0);
        EXPECT_EQ(theEngine.m_text, "120-81");
        ASSERT_EQ(theEngine.m_pieces.size(), 1u);
        const Cpiece& p = *theEngine.m_pieces[0];
        ASSERT_GT(p.count(), 6);
        Box b = box_of(p, 1);
        EXPECT_NEAR(b.x0, r.x, 1e-9) << r.placement;
        EXPECT_NEAR(b.y1, r.y + 1.2 * h, 1e-9) << r.placement;
    }
}

TEST_F(TextLayoutTest, MultiLineCodesStripped) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"{\\fArial|b0|i0;Line1}\\PLine2", "Line1\nLine2"},
        {"{\\H2.5x;ABC}", "ABC"},
        {"{\\H2}x;ABC", "ABC"},  // the brace inside the code: no letter behind it is lost
        {"\\A1;Text", "Text"},
        {"a\\Pb\\c", "a\nb"},  // a colour code cut off by the end takes no letter
        {"{\\fA;x}{\\fB;y}", "xy"},
        {"plain", "plain"},
    };
    for (const Row& r : rows) {
        theEngine.m_text = r.in;
        EXPECT_EQ(theEngine.strip_mtext_codes(), 0);
        EXPECT_EQ(theEngine.m_text, r.out) << r.in;
    }
}

// Texts put together from random codes whose plain text is known, so codes meet, nest in
// braces and follow each other in every order: the text comes out as the pieces' plain texts
// in order, whatever surrounds them.
TEST_F(TextLayoutTest, MultiLineCodesStrippedInAnyOrder) {
    struct Piece {
        const char* in;
        const char* out;
    };
    const Piece pieces[] = {
        {"a", "a"},       {"P", "P"},         {";", ";"},         {"{", ""},          {"}", ""},
        {"\\P", "\n"},   {"\\N", "\n"},     {"\\fA|b0;", ""},   {"\\H2.5x;", ""},   {"\\C1;", ""},
        {"\\L", ""},      {"\\o", ""},        {"\\~", " "},       {"\\\\", "\\"},     {"\\{", "{"},
        {"\\}", "}"},     {"\\S1/2;", "1/2"}, {"\\S3^ 4;", "3/4"}, {"\\pxqc;", ""},     {"\\A1;", ""},
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        std::string in, want;
        const size_t n = next() % 12;
        for (size_t i = 0; i < n; ++i) {
            const Piece& p = pieces[(next() >> 8) % (sizeof pieces / sizeof pieces[0])];
            in += p.in;
            want += p.out;
        }
        theEngine.m_text = in;
        theEngine.strip_mtext_codes();
        ASSERT_EQ(theEngine.m_text, want) << in << " (seed 12345, round " << round << ")";
    }
}

// A real font: the roman simplex glyphs of the jhf data as a compiled font and as a shape
// text, used as the first ASCII font choice.
TEST_F(TextLayoutTest, HersheySimplexFont) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/shapes/";
    Cshxfont shx, shp;
    ASSERT_TRUE(shx_load(shx, dir + "hershey_simplex.shx"));
    ASSERT_TRUE(shx_load(shp, dir + "hershey_simplex.shp"));
    EXPECT_EQ(shx.name, "Hershey roman simplex");
    EXPECT_EQ(shp.name, shx.name);
    EXPECT_EQ(shx.above, 21);
    EXPECT_EQ(shp.below, 7);
    for (int c = 32; c <= 126; ++c) {
        ASSERT_NE(shx_find_char(shx, static_cast<uint16_t>(c)), nullptr) << c;
        ASSERT_NE(shx_find_char(shp, static_cast<uint16_t>(c)), nullptr) << c;
        EXPECT_EQ(shx_find_char(shx, static_cast<uint16_t>(c))->bytes, shx_find_char(shp, static_cast<uint16_t>(c))->bytes) << c;
    }

    std::string font;
    ASSERT_EQ(vorn::read_file(dir + "hershey_simplex.shx", &font), vorn::ReadResult::ok);
    ASSERT_TRUE(vorn::write_file_atomic(theEngine.m_exe_dir + "SIMPLEX8.SHX", font));
    theEngine.m_ascii_font_choice = 1;
    theEngine.m_text_height = 21;  // one font unit a millimetre
    ASSERT_EQ(text("HI"), 1);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    // The jhf strokes of H ("KFK[ RYFY[ RKPYP"): stems 14 apart, the bar 11 above the baseline.
    const Cpiece& h = *theEngine.m_pieces[0];
    ASSERT_EQ(h.count(), 3);
    expect_near(pts(h.at(0)), {{0, 25.2}, {0, 4.2}}, "H left");
    expect_near(pts(h.at(1)), {{14, 25.2}, {14, 4.2}}, "H right");
    expect_near(pts(h.at(2)), {{0, 15.2}, {14, 15.2}}, "H bar");
    const double second = 14 + 5.9 * 21 / 20;
    expect_near(pts(theEngine.m_pieces[1]->at(0)), {{second, 25.2}, {second, 4.2}}, "I");
}
