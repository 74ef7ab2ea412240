// SHX fonts: the four compiled forms and the shape text read to the same glyphs, damaged
// files load what stands before the damage, and the glyph interpreter's codes one by one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "platform/files.h"
#include "shapes/shxfont.h"
#include "shx_writer.h"

namespace {

using Strokes = std::vector<std::vector<std::pair<double, double>>>;

Strokes strokes_of(const Cpiece& p) {
    Strokes out;
    for (const auto& pl : p.plines) {
        out.emplace_back();
        for (const Cpt& q : pl->points) out.back().emplace_back(q.x, q.y);
    }
    return out;
}

Strokes draw(const Cshxfont& f, uint16_t code, double x0 = 0, double y0 = 0) {
    Cpiece p;
    shx_draw_char(f, p, 3, code, x0, y0, 1, 1);
    for (const auto& pl : p.plines) EXPECT_EQ(pl->sp, 3);
    return strokes_of(p);
}

// A font held in memory: glyph 65 is the program under test, more glyphs as given.
void set_glyph(Cshxfont& f, int code, std::vector<uint8_t> bytes) {
    if (f.glyphs.size() < 256) f.glyphs.resize(256);
    auto g = std::make_unique<fontchrlink>();
    g->code = static_cast<int16_t>(code);
    g->bytes = std::move(bytes);
    if (code >= 1 && code <= 255) f.glyphs[code] = std::move(g);
    else f.glyphs.push_back(std::move(g));
}

Strokes run(std::vector<uint8_t> bytes, int kind = 0) {
    Cshxfont f;
    f.kind = static_cast<uint8_t>(kind);
    set_glyph(f, 65, std::move(bytes));
    set_glyph(f, 66, {1, 0x10, 2});
    return draw(f, 65);
}

shxw::Font sample_font() {
    shxw::Font f;
    f.glyphs = {
        {65, "capA", {2, 8, 1, 2, 1, 8, 3, 0xFC, 2, 0}},
        {66, "", {1, 0x14, 0x10, 2, 0x20, 1, 10, 2, 0xC3, 0}},
        {300, "wide", {1, 9, 1, 2, 3, 0xFF, 0, 0, 0x8C, 0}},
        {0x8141, "hanzi", {2, 0x40, 1, 12, 4, 0, 127, 0x08, 2, 0}},
    };
    return f;
}

using shxw::Form;
const Form kForms[] = {Form::shapes10, Form::shapes11, Form::unifont, Form::bigfont, Form::text};

}  // namespace

class ShxFontTest : public EngineTest {};

TEST_F(ShxFontTest, EveryFormLoadsTheSameGlyphsAndRecord) {
    shxw::Font font = sample_font();
    struct Want {
        Form form;
        int kind;
        int encoding;
    };
    font.encoding = 3;
    font.kind = 4;
    const Want wants[] = {{Form::shapes10, 0, 0}, {Form::shapes11, 1, 0}, {Form::unifont, 2, 3},
                          {Form::bigfont, 3, 0},  {Form::text, 4, 3}};
    Cshxfont first;
    ASSERT_TRUE(shx_load_bytes(first, shxw::write(font, Form::shapes10)));
    for (const Want& w : wants) {
        SCOPED_TRACE(static_cast<int>(w.form));
        Cshxfont f;
        ASSERT_TRUE(shx_load_bytes(f, shxw::write(font, w.form)));
        EXPECT_EQ(f.name, "Demo");
        EXPECT_EQ(f.above, 21);
        EXPECT_EQ(f.below, 7);
        EXPECT_EQ(f.modes, 2);
        EXPECT_EQ(f.encoding, w.encoding);
        EXPECT_EQ(f.kind, w.kind);
        for (const auto& g : font.glyphs) {
            const fontchrlink* got = shx_find_char(f, static_cast<uint16_t>(g.code));
            ASSERT_NE(got, nullptr) << g.code;
            EXPECT_EQ(got->bytes, g.bytes) << g.code;
            EXPECT_FALSE(draw(f, static_cast<uint16_t>(g.code)).empty());
            EXPECT_EQ(draw(f, static_cast<uint16_t>(g.code)), draw(first, static_cast<uint16_t>(g.code)));
        }
        EXPECT_EQ(shx_find_char(f, 67), nullptr);
        EXPECT_EQ(shx_find_char(f, 301), nullptr);
    }
    // Codes 1 to 255 sit in their own slots, the others follow in file order.
    EXPECT_EQ(first.glyphs[65]->code, 65);
    ASSERT_EQ(first.glyph_count(), 258);
    EXPECT_EQ(first.glyphs[256]->code, 300);
    EXPECT_EQ(static_cast<uint16_t>(first.glyphs[257]->code), 0x8141);
    EXPECT_EQ(first.glyphs[65]->name, "capA");
}

TEST_F(ShxFontTest, ShapesFileRecordAndGlyphNames) {
    shxw::Font font;
    font.record = false;
    font.glyphs = {{65, "a name to pass 40 bytes", {1, 0x10, 0}}};
    Cshxfont f;
    ASSERT_TRUE(shx_load_bytes(f, shxw::write(font, Form::shapes10)));
    EXPECT_EQ(f.name, "Shape Definition");
    EXPECT_EQ(f.above, 1);
    ASSERT_NE(shx_find_char(f, 65), nullptr);

    // A glyph name may end in 0xFF instead of 0; an over-long one stops the load with what
    // was read before it kept.
    std::string s = shxw::write(sample_font(), Form::shapes10);
    size_t at = s.find("capA");
    s[at + 4] = '\xFF';
    ASSERT_TRUE(shx_load_bytes(f, s));
    EXPECT_EQ(shx_find_char(f, 65)->name, "capA");
    EXPECT_EQ(shx_find_char(f, 65)->bytes, sample_font().glyphs[0].bytes);

    shxw::Font longname = sample_font();
    longname.glyphs[1].name = std::string(300, 'n');
    ASSERT_TRUE(shx_load_bytes(f, shxw::write(longname, Form::shapes10)));
    EXPECT_NE(shx_find_char(f, 65), nullptr);
    EXPECT_EQ(shx_find_char(f, 66), nullptr);
    EXPECT_EQ(shx_find_char(f, 300), nullptr);

    shxw::Font longfont = sample_font();
    longfont.name = std::string(600, 'f');
    for (Form form : {Form::shapes10, Form::unifont, Form::bigfont}) {
        ASSERT_TRUE(shx_load_bytes(f, shxw::write(longfont, form)));
        EXPECT_EQ(shx_find_char(f, 65), nullptr);
        EXPECT_EQ(f.glyph_count(), 256);
    }
}

TEST_F(ShxFontTest, UnifontAndBigFontDetails) {
    // A repeated direct code replaces the first glyph.
    shxw::Font font;
    font.glyphs = {{65, "first", {1, 0x10, 0}}, {65, "", {1, 0x20, 0}}};
    Cshxfont f;
    ASSERT_TRUE(shx_load_bytes(f, shxw::write(font, Form::unifont)));
    EXPECT_EQ(shx_find_char(f, 65)->bytes, (std::vector<uint8_t>{1, 0x20, 0}));
    EXPECT_EQ(f.glyph_count(), 256);

    // A unifont glyph whose only zero is its last byte has no name: all bytes are shape bytes.
    std::string u = shxw::unifont(shxw::Font{});
    shxw::put16(u, 66);
    shxw::put16(u, 3);
    u += std::string("\x01\x10\x00", 3);
    ASSERT_TRUE(shx_load_bytes(f, u));
    EXPECT_EQ(shx_find_char(f, 66)->bytes, (std::vector<uint8_t>{1, 0x10, 0}));

    // Big-font index bytes A1 B0 are the glyph the text bytes B0 A1 form (first + 256 second).
    font.glyphs = {{0xA1B0, "", {1, 0x10, 0}}, {0x0041, "", {1, 0x20, 0}}};
    ASSERT_TRUE(shx_load_bytes(f, shxw::write(font, Form::bigfont)));
    std::string s = shxw::write(font, Form::bigfont);
    EXPECT_EQ(static_cast<uint8_t>(s[35 + 8]), 0xA1);
    EXPECT_EQ(static_cast<uint8_t>(s[35 + 9]), 0xB0);
    const uint16_t text_code = 0xB0 + 256 * 0xA1;
    ASSERT_NE(shx_find_char(f, text_code), nullptr);
    EXPECT_EQ(shx_find_char(f, text_code)->bytes, (std::vector<uint8_t>{1, 0x10, 0}));
    EXPECT_NE(shx_find_char(f, 0x41), nullptr);
    EXPECT_EQ(f.range_count, 1);
    EXPECT_EQ(f.ranges, (std::vector<uint8_t>{0x81, 0xFE}));
}

TEST_F(ShxFontTest, DamagedFilesStopTheLoadInsideTheFile) {
    Cshxfont f;
    shxw::Font font = sample_font();
    // Big font: an entry pointing past the end, or before the start, ends the load there.
    for (int64_t bad : {int64_t(100000), int64_t(-5)}) {
        std::string s = shxw::write(font, Form::bigfont);
        size_t entry = 35 + 8 * 2;  // the second glyph's index entry
        std::string off;
        shxw::put32(off, bad);
        s.replace(entry + 4, 4, off);
        ASSERT_TRUE(shx_load_bytes(f, s));
        EXPECT_NE(shx_find_char(f, 65), nullptr);
        EXPECT_EQ(shx_find_char(f, 66), nullptr);
        EXPECT_EQ(shx_find_char(f, 300), nullptr);
    }
    // The font record too.
    std::string s = shxw::write(font, Form::bigfont);
    s[35 + 7] = '\x7F';
    ASSERT_TRUE(shx_load_bytes(f, s));
    EXPECT_EQ(f.glyph_count(), 256);

    // Shapes font record of 3 bytes, unifont record under 6: no name size below zero.
    s = shxw::write(font, Form::shapes10);
    s[32] = 3;
    s[33] = 0;
    ASSERT_TRUE(shx_load_bytes(f, s));
    EXPECT_EQ(f.name, "Shape Definition");
    EXPECT_EQ(f.glyph_count(), 256);
    s = shxw::write(font, Form::unifont);
    s[29] = 4;
    s[30] = 0;
    ASSERT_TRUE(shx_load_bytes(f, s));
    EXPECT_EQ(f.glyph_count(), 256);

    // Under 40 bytes, or a missing file: refused.
    EXPECT_FALSE(shx_load_bytes(f, std::string(39, 'x')));
    EXPECT_FALSE(shx_load(f, "/nonexistent/font.shx"));
}

TEST_F(ShxFontTest, ShapeTextValuesNamesAndByteCounts) {
    struct Row {
        const char* in;
        int value;
        const char* rest;
    };
    const Row rows[] = {{"0A,rest", 0x0A, "rest"}, {"-0A, x", 0x8A, "x"},   {" -012C,", 0x812C, ""},
                        {"12 , 3", 12, "3"},       {"-4,", -4, ""},         {"0", 0, ""},
                        {"+7,", 7, ""},            {"0FFFF1,", 0xFFFF, ""}, {"014", 0x14, ""}};
    for (const Row& r : rows) {
        const char* p = r.in;
        EXPECT_EQ(shx_parse_value(&p), r.value) << r.in;
        EXPECT_STREQ(p, r.rest) << r.in;
    }
    EXPECT_EQ(shx_name_compare("degree_sign", "DEGREE_SIGN"), 0);
    EXPECT_NE(shx_name_compare("degree", "DEGREE_SIGN"), 0);

    const std::string text =
        "; a font of two glyphs\n"
        "*0,4,Demo   \r\n"
        "21,7,2,0 ; above, below, modes, encoding\n"
        "\n"
        "*Degree_Sign,4,deg\n"
        "(1),(0x10)... ignored\n"      // parentheses go; the rest of the line is not a number
        "2,0\n"
        "*plus_or_minus_sign,2,pm\n"
        "1,040\n"
        "*DIAMETER_SYMBOL,3\n"
        "1,014,0\n"
        "*unknown,2\n"
        "9,9\n"
        "*08141,3\n"
        "1,0,2\n";
    Cshxfont f;
    ASSERT_TRUE(shx_load_bytes(f, text));
    EXPECT_EQ(f.name, "Demo");
    EXPECT_EQ(f.above, 21);
    EXPECT_EQ(f.below, 7);
    EXPECT_EQ(f.modes, 2);
    EXPECT_EQ(f.encoding, 0);
    ASSERT_NE(shx_find_char(f, 176), nullptr);
    EXPECT_EQ(shx_find_char(f, 176)->bytes, (std::vector<uint8_t>{1, 0, 2, 0}));
    EXPECT_EQ(shx_find_char(f, 177)->bytes, (std::vector<uint8_t>{1, 0x40}));
    EXPECT_EQ(shx_find_char(f, 8709)->bytes, (std::vector<uint8_t>{1, 0x14, 0}));
    EXPECT_EQ(shx_find_char(f, 0x8141)->bytes, (std::vector<uint8_t>{1, 0, 2}));
    EXPECT_EQ(f.glyph_count(), 258);  // the unknown name opened nothing

    // A byte count of 0, none at all, or more than a glyph holds fails the load.
    for (const char* bad : {"*65,0,a\n", "*65\n", "*65,40000\n", "*65,-3\n"}) {
        std::string t = "*0,4,Demo\n21,7,2,0\n" + std::string(bad) + "1,2,3\n" + std::string(20, ' ');
        EXPECT_FALSE(shx_load_bytes(f, t)) << bad;
        EXPECT_EQ(f.glyph_count(), 0);
    }
}

TEST_F(ShxFontTest, FontFileFoundWithoutRegardToCase) {
    const std::string dir = vorn::program_dir() + "fonts/";
    vorn::make_dir(dir);
    ASSERT_TRUE(vorn::write_file_atomic(dir + "Simplex8.Shx", shxw::write(sample_font(), Form::shapes10)));
    EXPECT_EQ(shx_font_path(dir, "SIMPLEX8.SHX"), dir + "Simplex8.Shx");
    EXPECT_EQ(shx_font_path(dir, "txt.shx"), dir + "txt.shx");
    Cshxfont f;
    EXPECT_TRUE(shx_load(f, shx_font_path(dir, "simplex8.shx")));
    EXPECT_NE(shx_find_char(f, 65), nullptr);
}

// Every prefix and every single-byte change of each form loads and draws inside the file: a
// glyph's program is bytes of the file, and its drawing keeps to what the interpreter allows a
// glyph (at most 4096 codes at a scale of at most 1e6, none moving further than an arc's
// diameter of 2 x 65535 units, each adding at most eight points), finite everywhere.
TEST_F(ShxFontTest, PrefixesAndFlippedBytesLoadSafely) {
    constexpr double kCodes = 4096, kScale = 1e6, kStep = 2 * 65535.0;
    for (Form form : kForms) {
        const std::string s = shxw::write(sample_font(), form);
        auto load_and_draw = [](const std::string& bytes) {
            SCOPED_TRACE(testing::PrintToString(bytes));
            Cshxfont f;
            shx_load_bytes(f, bytes);
            for (const auto& g : f.glyphs) {
                if (!g) continue;
                EXPECT_LE(g->bytes.size(), bytes.size());
                Cpiece p;
                shx_draw_char(f, p, 1, static_cast<uint16_t>(g->code), 0, 0, 1, 1);
                size_t points = 0;
                for (const auto& pl : p.plines) {
                    points += pl->points.size();
                    for (const Cpt& q : pl->points) {
                        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << g->code;
                        ASSERT_LE(std::max(std::fabs(q.x), std::fabs(q.y)), kCodes * kScale * kStep) << g->code;
                    }
                }
                EXPECT_LE(points, 8 * (kCodes + 1)) << g->code;
            }
        };
        for (size_t n = 0; n <= s.size(); ++n) load_and_draw(s.substr(0, n));
        for (size_t i = 0; i < s.size(); ++i)
            for (int flip : {0xFF, 0x80, 0x01}) {
                std::string t = s;
                t[i] = static_cast<char>(t[i] ^ flip);
                load_and_draw(t);
            }
    }
}

TEST_F(ShxFontTest, InterpreterCodes) {
    using P = std::vector<std::pair<double, double>>;
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        Strokes want;
        int kind = 0;
    };
    const Row rows[] = {
        {"pen up, move, pen down, move", {2, 8, 1, 2, 1, 8, 3, 0xFC, 2, 0}, {P{{1, -2}, {4, 2}}}},
        {"bytes before the first 1 or 2 ignored", {0x14, 0x20, 2, 1, 0x10}, {P{{0, 0}, {1, 0}}}},
        {"divide, then multiply", {1, 3, 2, 0x10, 0x20, 4, 4, 0x10},
         {P{{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {3, 0}}}},
        {"divisor 0 ignored", {1, 3, 0, 0x10}, {P{{0, 0}, {0, 0}, {1, 0}}}},
        {"subshape, short form", {2, 0x20, 7, 66, 0x10, 1, 0x10}, {P{{0, 0}, {1, 0}}, P{{3, 0}, {4, 0}}}},
        {"subshape, extended form with origin", {2, 7, 0, 0, 66, 3, 0xFE, 9, 9, 1}, {P{{3, -2}, {4, -2}}, P{{0, 0}, {0, 0}}}},
        {"subshape, unifont form", {2, 7, 0, 66}, {P{{0, 0}, {1, 0}}}, 2},
        {"code 9 pairs", {1, 9, 1, 2, 3, 0xFF, 0, 0, 0x10}, {P{{0, 0}, {1, -2}, {4, -1}, {4, -1}, {5, -1}}}},
        {"octant arc as its chord", {1, 10, 2, 0xC3}, {P{{0, 0}, {3, -1}}}},
        {"octant arc radius 0 counts as 1", {1, 10, 0, 0x04}, {P{{0, 0}, {-2, 0}}}},
        {"fractional arc, count 0", {1, 11, 128, 0, 0, 20, 0}, {P{{0, 0}, {1, 7}}}},
        {"bulge 0 is a line", {1, 12, 2, 0, 0}, {P{{0, 0}, {2, 0}}}},
        {"bulge with the pen up only moves", {2, 12, 2, 0, 127, 1, 0x10}, {P{{2, 0}, {3, 0}}}},
        {"code 13 skips its triples", {1, 13, 5, 1, 1, 3, 0, 0, 0x10}, {P{{0, 0}, {3, 0}, {4, 0}}}},
        {"code 14 ignored", {1, 14, 0x10}, {P{{0, 0}, {0, 0}, {1, 0}}}},
    };
    for (const Row& r : rows) EXPECT_EQ(run(r.bytes, r.kind), r.want) << r.what;

    // The sixteen directions at lengths 1 and 2, half steps truncated.
    const double dir[16][2] = {{1, 0},  {1, .5},  {1, 1},   {.5, 1},  {0, 1},  {-.5, 1}, {-1, 1}, {-1, .5},
                               {-1, 0}, {-1, -.5}, {-1, -1}, {-.5, -1}, {0, -1}, {.5, -1}, {1, -1}, {1, -.5}};
    for (int len : {1, 2})
        for (int d = 0; d < 16; ++d) {
            Strokes got = run({1, static_cast<uint8_t>(len << 4 | d)});
            Strokes want{P{{0, 0}, {std::trunc(len * dir[d][0]) + 0.0, -std::trunc(len * dir[d][1]) + 0.0}}};
            EXPECT_EQ(got, want) << len << " " << d;
        }
    EXPECT_EQ(run({1, 0x11}), (Strokes{P{{0, 0}, {1, 0}}}));
    EXPECT_EQ(run({1, 0x21}), (Strokes{P{{0, 0}, {2, -1}}}));
}

TEST_F(ShxFontTest, StackAndSelfCallsStayBounded) {
    // 102 pushes at (1, 0), one more at (5, 0) is ignored; a pop on an empty stack too.
    std::vector<uint8_t> b{2, 6, 0x10};
    b.insert(b.end(), 102, 5);
    b.insert(b.end(), {0x40, 5, 6, 1, 0x10});
    EXPECT_EQ(run(b), (Strokes{{{1, 0}, {2, 0}}}));
    std::vector<uint8_t> pops{2, 0x10};
    pops.insert(pops.end(), 200, 6);
    pops.insert(pops.end(), {1, 0x10});
    EXPECT_EQ(run(pops), (Strokes{{{1, 0}, {2, 0}}}));

    // A glyph calling itself nests ten deep and ends.
    Strokes self = run({1, 0x10, 7, 65});
    EXPECT_EQ(self.size(), 11u);
    // Many calls of a glyph that calls itself many times: the work is bounded.
    std::vector<uint8_t> wide{2};
    wide.insert(wide.end(), 300, 7);
    for (size_t i = 2; i < wide.size(); i += 2) wide[i] = 65;
    Cshxfont f;
    set_glyph(f, 65, wide);
    EXPECT_TRUE(draw(f, 65).empty());
    // The same with the pen down: the points drawn are bounded too.
    wide[0] = 1;
    set_glyph(f, 65, wide);
    size_t points = 0;
    for (const auto& s : draw(f, 65)) points += s.size();
    EXPECT_GT(points, 1000u);
    EXPECT_LT(points, 200000u);
}

TEST_F(ShxFontTest, BulgeArcs) {
    struct Row {
        double b, qx, qy;
        int result;
        double cx, cy, r;
    };
    const Row rows[] = {
        {0, 2, 0, 1, 0, 0, 0},          {0.5, 0, 0, -1, 0, 0, 0},        {1, 2, 0, 0, 1, 0, 1},
        {-1, 2, 0, 0, 1, 0, 1},          {0.5, 1, 0, 0, 0.5, -0.375, 0.625}, {2, 1, 0, 0, 0.5, 0.375, 0.625},
        {-2, 1, 0, 0, 0.5, -0.375, 0.625}, {-0.5, 1, 0, 0, 0.5, 0.375, 0.625},
    };
    for (const Row& r : rows) {
        double cx = 0, cy = 0, rad = 0, a0 = 0, a1 = 0;
        ASSERT_EQ(bulge_to_arc_angles(0, 0, r.qx, r.qy, r.b, &cx, &cy, &rad, &a0, &a1), r.result) << r.b;
        if (r.result != 0) continue;
        EXPECT_NEAR(cx, r.cx, 1e-12) << r.b;
        EXPECT_NEAR(cy, r.cy, 1e-12) << r.b;
        EXPECT_NEAR(rad, r.r, 1e-12) << r.b;
        EXPECT_GE(a0, 0) << r.b;
        // The angles are those of P and Q (swapped for a negative bulge).
        double ap = r.b >= 0 ? a0 : a1, aq = r.b >= 0 ? a1 : a0;
        EXPECT_NEAR(cx + rad * std::cos(ap), 0, 1e-9) << r.b;
        EXPECT_NEAR(cy + rad * std::sin(ap), 0, 1e-9) << r.b;
        EXPECT_NEAR(cx + rad * std::cos(aq), r.qx, 1e-9) << r.b;
        EXPECT_NEAR(cy + rad * std::sin(aq), r.qy, 1e-9) << r.b;
    }
    // A start angle below 0 is raised by 2 pi, and the end angle with it.
    double cx, cy, rad, a0, a1;
    ASSERT_EQ(bulge_to_arc_angles(0, 0, 0, 1, 0.5, &cx, &cy, &rad, &a0, &a1), 0);
    EXPECT_NEAR(a0, std::atan2(-0.5, -0.375) + 2 * kPi, 1e-12);
    EXPECT_NEAR(a1, std::atan2(0.5, -0.375) + 2 * kPi, 1e-12);
}

// Code 12 draws eight chords on the side the bulge's sign gives, also where the angles of the
// two ends lie either side of the angle origin.
TEST_F(ShxFontTest, BulgeCodeKeepsItsSide) {
    auto mid = [](const Strokes& s) { return s.at(0).at(4); };  // the arc's fourth inner point
    Strokes ccw = run({1, 12, 2, 0, 127});
    ASSERT_EQ(ccw.size(), 1u);
    ASSERT_EQ(ccw[0].size(), 9u);
    EXPECT_NEAR(mid(ccw).first, 1, 1e-9);
    EXPECT_NEAR(mid(ccw).second, 1, 1e-9);
    EXPECT_EQ(ccw[0].back(), (std::pair<double, double>{2, 0}));
    Strokes cw = run({1, 12, 2, 0, 0x81});
    EXPECT_NEAR(mid(cw).second, -1, 1e-9);
    // The same arc drawn back from (2, 0): the bulge keeps turning the same way.
    Strokes back = run({2, 0x20, 1, 12, 0xFE, 0, 127});
    EXPECT_NEAR(mid(back).first, 1, 1e-9);
    EXPECT_NEAR(mid(back).second, -1, 1e-9);
    // Upwards in font terms: ends at angles either side of 0 about the centre.
    Strokes up = run({1, 12, 0, 0xFF, 63});
    for (size_t k = 1; k + 1 < up[0].size(); ++k) EXPECT_LT(up[0][k].first, 0) << k;
}

// Inputs the font fuzz target found slow: glyphs calling each other in many places. The
// first byte picks the signature put in front (2: unifont).
TEST_F(ShxFontTest, FuzzFindingsDrawWithBoundedWork) {
    for (const char* name : {"fuzz_selfcall_unifont.bin", "fuzz_many_strokes_unifont.bin"}) {
        std::string data;
        ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/shapes/" + name, &data), vorn::ReadResult::ok);
        ASSERT_EQ(data[0], 2);
        Cshxfont f;
        ASSERT_TRUE(shx_load_bytes(f, "AutoCAD-86 unifont 1.0\r\n\x1a" + data.substr(1)));
        size_t points = 0, glyphs = 0;
        for (const auto& g : f.glyphs) {
            if (!g) continue;
            ++glyphs;
            for (const auto& s : draw(f, static_cast<uint16_t>(g->code))) points += s.size();
        }
        EXPECT_GT(glyphs, 0u) << name;
        EXPECT_LE(points, glyphs * 5000) << name;
    }
}
