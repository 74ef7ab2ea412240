// The SVG reader: its subset case by case, the compact forms the PDF converter writes, glyphs
// placed by use elements, and files it refuses with the drawing kept.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "document_json.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import_fixture.h"
#include "machine/feedback.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace {

constexpr double kPt = 25.4 / 72;

class SvgTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
    }
    static int read(const std::string& body, const char* size = "width=\"210mm\" height=\"297mm\"") {
        return theEngine.read_svg(fixture("t.svg", std::string("<svg ") + size + ">\n" + body + "\n</svg>\n"));
    }
};

using Pts = std::vector<std::pair<double, double>>;

TEST_F(SvgTest, SubsetCases) {
    // The pen black takes, known once the read has met the colours before it.
    constexpr int kBlackPen = -1;
    struct Case {
        const char* name;
        const char* size;
        const char* body;
        std::vector<Pts> want;  // in millimetres, y up
        std::vector<int> pens;
    };
    const char* mm = "width=\"210mm\" height=\"297mm\"";
    const char* pt = "width=\"595pt\" height=\"842pt\"";
    const std::vector<Case> cases = {
        {"closed square: filled black", mm, "<path d=\"M 0 0 L 10 0 L 10 10 Z\"/>",
         {{{0, 297}, {10, 297}, {10, 287}, {0, 297}}}, {kBlackPen}},
        {"points", pt, "<path d=\"M 0 0 L 72 72\"/>", {{{0, 842 * kPt}, {72 * kPt, (842 - 72) * kPt}}}, {0}},
        {"unitless width", "width=\"595\" height=\"842mm\"", "<path d=\"M 0 0 L 10 0\"/>", {{{0, 842}, {10, 842}}}, {0}},
        {"stroke colour", mm, "<path stroke=\"#ff0000\" d=\"M 0 0 L 10 0\"/>", {{{0, 297}, {10, 297}}},
         {theEngine.pen_for_color(0xff0000)}},
        {"upper-case colour", mm, "<path stroke=\"#FF0000\" d=\"M 0 0 L 10 0\"/>", {{{0, 297}, {10, 297}}},
         {theEngine.pen_for_color(0xff0000)}},
        {"nine-digit colour keeps the stroke pen", mm, "<path stroke=\"#fffffffff\" d=\"M 0 0 L 10 0\"/>",
         {{{0, 297}, {10, 297}}}, {1}},
        {"stroke none", mm, "<path stroke=\"none\" d=\"M 0 0 L 10 0\"/>", {{{0, 297}, {10, 297}}}, {0}},
        {"stroke in a style: passed over and named", mm, "<path style=\"stroke:#ff0000\" d=\"M 0 0 L 10 0\"/>", {}, {}},
        {"matrix", mm, "<path transform=\"matrix(1,0,0,-1,0,297)\" d=\"M 0 0 L 10 0\"/>", {{{0, 0}, {10, 0}}}, {0}},
        {"matrix with blanks", mm, "<path transform=\"matrix(1 0 0 -1 0 297)\" d=\"M 0 0 L 10 0\"/>",
         {{{0, 0}, {10, 0}}}, {0}},
        {"translate: passed over and named", mm, "<path transform=\"translate(10,10)\" d=\"M 0 0 L 10 0\"/>", {}, {}},
        {"letter after a number", mm, "<path d=\"M10 20L30 40\"/>", {{{10, 277}, {30, 257}}}, {0}},
        {"relative data", mm, "<path d=\"m 10 20 l 5 5\"/>", {}, {}},
        {"clip path", mm,
         "<clipPath id=\"c\"><path d=\"M 0 0 L 5 5\"/></clipPath><path d=\"M 1 1 L 2 1\"/>",
         {{{1, 296}, {2, 296}}}, {0}},
        {"two subpaths", mm, "<path d=\"M 0 0 L 1 0 M 5 0 L 6 0 Z\"/>",
         {{{0, 297}, {1, 297}}, {{5, 297}, {6, 297}, {5, 297}}}, {0, 0}},
        {"g transform: its paths passed over and named", mm,
         "<g transform=\"matrix(2,0,0,2,0,0)\"><path d=\"M 1 1 L 2 1\"/></g><path d=\"M 1 1 L 2 1\"/>",
         {{{1, 296}, {2, 296}}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        ASSERT_EQ(read(c.body, c.size), 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) {
            expect_points(pline(static_cast<int>(i)), c.want[i], 1e-6);
            EXPECT_EQ(pline(static_cast<int>(i)).sp, c.pens[i] == kBlackPen ? theEngine.pen_for_color(0) : c.pens[i]);
        }
    }
}

TEST_F(SvgTest, ConverterForms) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<Pts> want;  // file units, mm page of 297 so y is 297 - y
    };
    const std::vector<Case> cases = {
        {"H and V", "<path d=\"M56.69 85.04H198.43V198.43H56.69Z\"/>",
         {{{56.69, 297 - 85.04}, {198.43, 297 - 85.04}, {198.43, 297 - 198.43}, {56.69, 297 - 198.43},
           {56.69, 297 - 85.04}}}},
        {"pairs repeat after M", "<path d=\"M2520 720 2880 1080 3240 720\"/>",
         {{{2520, 297 - 720}, {2880, 297 - 1080}, {3240, 297 - 720}}}},
        {"points and minus signs join numbers", "<path d=\"M.5 .25L1-.5\"/>", {{{0.5, 296.75}, {1, 297.5}}}},
        {"compact matrix", "<path transform=\"matrix(.1,0,0,-.1,0,297)\" d=\"M10 20L30 20\"/>", {{{1, 2}, {3, 2}}}},
        {"L repeats", "<path d=\"M0 0L1 0 2 0 3 1\"/>", {{{0, 297}, {1, 297}, {2, 297}, {3, 296}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body), 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) expect_points(pline(static_cast<int>(i)), c.want[i], 1e-9);
    }
}

TEST_F(SvgTest, CubicsRepeatAndEndOnTheirPoints) {
    ASSERT_EQ(read("<path d=\"M0 0C0 10 10 10 10 0 10-10 20-10 20 0\"/>"), 0);
    ASSERT_EQ(pieces(), 1);
    const Cpline& pl = pline(0);
    ASSERT_GT(pl.count(), 10);
    EXPECT_NEAR(pl.points.front().x, 0, 1e-9);
    EXPECT_NEAR(pl.points.back().x, 20, 1e-9);
    EXPECT_NEAR(pl.points.back().y, 297, 1e-9);
    double top = 0, bottom = 1e9;
    for (const Cpt& p : pl.points) {
        top = std::max(top, 297 - p.y);
        bottom = std::min(bottom, 297 - p.y);
    }
    EXPECT_NEAR(top, 7.5, 0.1);  // a cubic's peak at 3/4 of its control height
    EXPECT_NEAR(bottom, -7.5, 0.1);
}

TEST_F(SvgTest, GlyphsInDefsDrawOnlyWhereUsed) {
    const std::string body =
        "<defs>\n<path id=\"g1\" d=\"M0 0H1V1Z\"/>\n</defs>\n"
        "<use data-text=\"A\" xlink:href=\"#g1\" transform=\"matrix(10,0,0,10,100,50)\"/>\n"
        "<use xlink:href=\"#g1\" transform=\"matrix(20,0,0,-20,0,200)\"/>\n"
        "<use xlink:href=\"#nothing\" transform=\"matrix(1,0,0,1,0,0)\"/>\n";
    ASSERT_EQ(read(body), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(0), {{100, 247}, {110, 247}, {110, 237}, {100, 247}});
    expect_points(pline(1), {{0, 97}, {20, 97}, {20, 117}, {0, 97}});
}

TEST_F(SvgTest, RefusedFilesKeepTheDrawing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"ends inside a tag", "<svg width=\"10mm\" height=\"10mm\"><path d=\"M 0 0 L 1 1\" "},
        {"ends inside an attribute", "<svg width=\"10mm\" height=\"10mm\"><path stroke=\"#ff00"},
        {"ends inside path data", "<svg width=\"10mm\" height=\"10mm\"><path d=\"M 0 0 L 1 1"},
        {"PostScript", "%!PS-Adobe-3.0 EPSF-3.0\nnewpath 0 0 moveto 10 10 lineto stroke\n"},
        {"number out of range", "<svg width=\"10mm\" height=\"10mm\"><path d=\"M 0 0 L 1 99999999999999999\"/></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        Cpline old = make_pline({{0, 0}, {5, 5}});
        theEngine.add_pline(old);
        theEngine.end_edit(20);
        sink.shown.clear();
        EXPECT_EQ(theEngine.read_svg(fixture("bad.svg", c.bytes)), -2);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{0, 0}, {5, 5}});
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text.rfind("file data error\n\n", 0), 0u) << sink.shown[0].text;
    }
}

// The last outermost svg element's height counts for every path, also one drawn before that
// element, in both passes. (A nested svg places its content: see below.)
TEST_F(SvgTest, PageHeightOfALaterSvgElement) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<Pts> want;
    };
    const std::string glyph = "<defs><path id=\"g\" d=\"M0 0H1\"/></defs><use xlink:href=\"#g\"/>";
    const std::vector<Case> cases = {
        {"same height", "<path d=\"M 1 2 L 3 4\"/></svg><svg height=\"297mm\"><path d=\"M 5 6 L 7 8\"/>",
         {{{1, 295}, {3, 293}}, {{5, 291}, {7, 289}}}},
        {"new height", "<path d=\"M 1 2 L 3 4\"/></svg><svg height=\"100mm\"><path d=\"M 5 6 L 7 8\"/>",
         {{{1, 98}, {3, 96}}, {{5, 94}, {7, 92}}}},
        {"glyph before the new height", glyph + "</svg><svg height=\"50mm\">",
         {{{0, 50}, {1, 50}}}},
        {"height of no size", "<path d=\"M 1 2 L 3 4\"/></svg><svg height=\"0mm\">", {{{1, -2}, {3, -4}}}},
        {"new unit", "<path d=\"M 1 2 L 3 4\"/></svg><svg width=\"10in\">", {{{25.4, 295 * 25.4}, {76.2, 293 * 25.4}}}},
        // Named on the read line (svg_route_test.cpp), without a message box.
        {"heights in em not taken",
         "</svg><svg height=\"20em\"><path d=\"M 1 2 L 3 4\"/></svg><svg height=\"10em\">", {{{1, 295}, {3, 293}}}},
    };
    for (const Case& c : cases) {
        for (bool in_memory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (in_memory ? " in memory" : ""));
            theEngine.new_document(nullptr);
            sink.shown.clear();
            const std::string file = "<svg width=\"210mm\" height=\"297mm\">\n" + c.body + "\n</svg>\n";
            ASSERT_EQ(in_memory ? vorn::read_svg_data(theEngine, file) : read(c.body), 0);
            ASSERT_EQ(pieces(), static_cast<int>(c.want.size()));
            for (size_t i = 0; i < c.want.size(); ++i) expect_points(pline(static_cast<int>(i)), c.want[i], 1e-9);
            EXPECT_TRUE(sink.shown.empty());
        }
    }
}

// A read is one step of the undo ring, closed when the read returns; a refused one is none.
TEST_F(SvgTest, OneUndoStepPerRead) {
    theEngine.m_add_file = 1;
    ASSERT_EQ(read("<path d=\"M 0 0 L 10 10\"/>"), 0);
    theEngine.end_edit(1);
    const std::string first = drawing_bytes();
    ASSERT_EQ(read("<path d=\"M 0 0 L 20 0 L 20 20\"/>"), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    const std::string second = drawing_bytes();
    const int count = theEngine.m_undo_count, head = theEngine.m_undo_head;
    EXPECT_EQ(theEngine.read_svg(fixture("bad.svg", "<svg height=\"10mm\"><path d=\"M 0 0 L 1")), -2);
    EXPECT_EQ(theEngine.m_undo_count, count);
    EXPECT_EQ(theEngine.m_undo_head, head);
    EXPECT_EQ(drawing_bytes(), second);
    ASSERT_EQ(theEngine.undo(), 0);
    EXPECT_EQ(drawing_bytes(), first);
}

// The tail starts at each offset from a little before the reading buffer's end to a little
// after it, so each of its numbers, its path data and its attribute values is cut somewhere.
TEST_F(SvgTest, SplitAcrossTheBufferEdge) {
    const std::string head = "<svg width=\"210mm\" height=\"297mm\">";
    const std::string tail =
        "<path stroke=\"#ff0000\" d=\"M 12.375\r\n-4.5 L 100.0625 20.75 110 30\"/>\r\n"
        "<defs><path id=\"glyph-one\" d=\"M0 0H1.5V2.25Z\"/></defs>\r\n"
        "<use xlink:href=\"#glyph-one\" transform=\"matrix(2,0,0,2,10,10)\"/>\r\n</svg>\r\n";
    const size_t buffer = vorn::TextStream::kBuffer;
    for (size_t at = buffer - tail.size() - 2; at <= buffer + 2; ++at) {
        SCOPED_TRACE(at);
        theEngine.new_document(nullptr);
        std::string file = head + std::string(at - head.size(), '\n') + tail;
        ASSERT_EQ(theEngine.read_svg(fixture("split.svg", file)), 0);
        ASSERT_EQ(pieces(), 2);
        expect_points(pline(0), {{12.375, 301.5}, {100.0625, 276.25}, {110, 267}}, 1e-12);
        EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(0xff0000));
        expect_points(pline(1), {{10, 287}, {13, 287}, {13, 282.5}, {10, 287}}, 1e-12);
        EXPECT_EQ(pline(1).sp, theEngine.pen_for_color(0));  // a glyph is filled black
    }
}

// The number spellings drawing programs write, read to the last bit as the reader has always
// read them: the whole part exact, each fraction digit added times a tenth, a hundredth, ... as
// it comes (so "0.3" is 3 x 0.1, one unit in the last place above the nearest double), and an
// exponent applied as a power of ten. A correctly rounded parser would move such vertices.
double fraction_as_read(double whole, const char* digits) {
    double v = whole, u = 0.1;
    for (const char* d = digits; *d; ++d, u *= 0.1) v += (*d - '0') * u;
    return v;
}

TEST_F(SvgTest, NumberSpellingsToTheLastBit) {
    struct Case {
        const char* name;
        const char* data;
        Pts want;  // file units; the page is 297 mm high, so y is read as 297 - y
    };
    const std::vector<Case> cases = {
        {"exponents", "M1e2 1E-3L1e+2 2.5e-05",
         {{100, 1 * std::pow(10.0, -3)}, {100, 2.5 * std::pow(10.0, -5)}}},
        {"an exponent without digits", "M1e 2L7.e1 3.", {{1, 2}, {70, 3}}},
        {"points and signs begin numbers", "M.5.5L-.5-.5 +3,-4", {{0.5, 0.5}, {-0.5, -0.5}, {3, -4}}},
        {"commas and blanks of any count", "M1,2L , 3\t\n,4", {{1, 2}, {3, 4}}},
        {"fractions digit by digit", "M0.3 0.7L12.375 0.1234567890123456789",
         {{fraction_as_read(0, "3"), fraction_as_read(0, "7")},
          {fraction_as_read(12, "375"), fraction_as_read(0, "1234567890123456789")}}},
        {"long whole parts", "M123456789012.5 000000000000000000000000000001L0 1",
         {{fraction_as_read(123456789012, "5"), 1}, {0, 1}}},
        {"text that is no number reads as 0 and is passed over", "M1 2Linf 3 4", {{1, 2}, {0, 0}}},
        {"exponents below any coordinate read as 0", "M1e-400 5L2e-999 6", {{0, 5}, {0, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(std::string("<path d=\"") + c.data + "\"/>"), 0);
        ASSERT_EQ(pieces(), 1);
        const Cpline& pl = pline(0);
        ASSERT_EQ(pl.count(), static_cast<int>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(pl.points[i].x, c.want[i].first) << i;  // exact: every bit
            EXPECT_EQ(pl.points[i].y, 297 - c.want[i].second) << i;
        }
    }
}

// Spellings that give no coordinate a drawing can hold: refused, or the path passed over and
// named, never an infinity or a NaN in the drawing.
TEST_F(SvgTest, NumberSpellingsThatDrawNothing) {
    struct Case {
        const char* name;
        const char* data;
        int rc;  // 0: read with the path passed over; -2: refused
    };
    const std::vector<Case> cases = {
        {"nan: its 'a' is an arc command", "M1 2Lnan 3", 0},
        {"an exponent past any coordinate", "M1 2L1e400 3", -2},
        {"a whole part past any coordinate", "M1 2L1234567890123456789012345 3", -2},
        {"an exponent of many digits", "M1 2L5e30000000000000000000 3", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        EXPECT_EQ(read(std::string("<path d=\"") + c.data + "\"/>"), c.rc);
        EXPECT_EQ(pieces(), 0);
        if (c.rc == 0) {
            EXPECT_NE(vorn::not_read().reported.find("path with relative commands"), std::string::npos);
        } else {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "file data error\n\na number out of range");
        }
    }
}

// Data that ends within a number, a sign, a point or an exponent, at every byte: refused, and
// never read past its end (the sanitizer build watches the reads).
TEST_F(SvgTest, DataEndingInsideANumber) {
    const std::string whole = "<svg width=\"10mm\" height=\"10mm\"><path transform=\"matrix(1,0,0,-1.5e+1,0,2)\" "
                              "d=\"M 0 0 L -12.375e-1,.5";
    for (size_t n = whole.find("matrix"); n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        theEngine.new_document(nullptr);
        sink.shown.clear();
        // A copy of exactly n bytes, so that a read past them leaves the allocation.
        std::unique_ptr<char[]> bytes(new char[n]);
        std::memcpy(bytes.get(), whole.data(), n);
        EXPECT_EQ(vorn::read_svg_data(theEngine, std::string_view(bytes.get(), n)), -2);
        EXPECT_EQ(pieces(), 0);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "file data error\n\nthe file ends inside a tag");
    }
}

// The same transform on every path, as the PDF converter writes it, and a different one
// between: each path takes the matrix its own text gives.
TEST_F(SvgTest, RepeatedTransformsEachTheirOwn) {
    const std::string flip = "transform=\"matrix(1,0,0,-1,0,297)\"";
    ASSERT_EQ(read("<path " + flip + " d=\"M1 2L3 4\"/>\n<path transform=\"matrix(2,0,0,2,0,0)\" d=\"M1 2L3 4\"/>\n"
                   "<path " + flip + " d=\"M1 2L3 4\"/>\n<path transform=\"matrix(1 0 0 -1 0 297)\" d=\"M1 2L3 4\"/>\n"
                   "<path transform=\"translate(1,1)\" d=\"M1 2L3 4\"/>\n<path " + flip + " d=\"M1 2L3 4\"/>"),
              0);
    ASSERT_EQ(pieces(), 5);
    for (int i : {0, 2, 3, 4}) expect_points(pline(i), {{1, 2}, {3, 4}}, 0);
    expect_points(pline(1), {{2, 293}, {6, 289}}, 0);
}

// PostScript under an SVG name is refused as such in the operator's language, also after the
// binary header some programs put before it; the drawing stays as it was.
TEST_F(SvgTest, PostScriptIsRefusedAsSuch) {
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath 0 0 moveto 10 10 lineto stroke\n";
    struct Case {
        const char* name;
        std::string bytes;
        int language;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"English", ps, 2, "file data error\n\nthe file is PostScript, not SVG"},
        {"Chinese", ps, 0, "文件数据错误\n\n文件是PostScript, 不是SVG"},
        {"binary header", std::string("\xC5\xD0\xD3\xC6\x20\0\0\0", 8) + ps, 2,
         "file data error\n\nthe file is PostScript, not SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_language = c.language;
        Cpline old = make_pline({{0, 0}, {5, 5}});
        theEngine.add_pline(old);
        theEngine.end_edit(20);
        sink.shown.clear();
        EXPECT_EQ(theEngine.read_svg(fixture("drawing.svg", c.bytes)), -2);
        ASSERT_EQ(pieces(), 1);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.text);
    }
}

// svgwrite writes attributes in alphabetical order, so a path's d comes before its stroke and
// transform: these once applied to its last subpath only, the first getting the pen of a fill
// where it stood. A plain path after it keeps neither.
TEST_F(SvgTest, AttributesAfterTheDataApplyToEverySubpath) {
    const std::string data = "d=\"M 10 10 L 30 10 L 30 30 Z M 50 10 L 70 10 L 70 30 Z\"";
    const std::string move = " transform=\"matrix(1,0,0,1,5,7)\"";
    const int red = theEngine.pen_for_color(0xff0000);
    struct Case {
        const char* name;
        std::string tag;
        double dx, dy;
        int pen;
    };
    const std::vector<Case> cases = {
        {"stroke after", "<path " + data + " stroke=\"#ff0000\"/>", 0, 0, red},
        {"transform after: filled black", "<path " + data + move + "/>", 5, 7, -1},
        {"as svgwrite writes them", "<path " + data + " fill=\"none\" stroke=\"#ff0000\"" + move + "/>", 5, 7, red},
        {"before", "<path stroke=\"#ff0000\"" + move + " " + data + "/>", 5, 7, red},
        {"between subpaths' tags on lines", "<path\n  " + data + "\n  stroke=\"#ff0000\"\n " + move + " />", 5, 7, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.tag + "\n<path d=\"M 0 0 L 1 0\"/>"), 0);
        ASSERT_EQ(pieces(), 3);
        auto at = [&](double x, double y) { return std::make_pair(x + c.dx, 297 - (y + c.dy)); };
        expect_points(pline(0), {at(10, 10), at(30, 10), at(30, 30), at(10, 10)}, 1e-9);
        expect_points(pline(1), {at(50, 10), at(70, 10), at(70, 30), at(50, 10)}, 1e-9);
        const int pen = c.pen < 0 ? theEngine.pen_for_color(0) : c.pen;  // -1: black's, as the read met it
        EXPECT_EQ(pline(0).sp, pen);
        EXPECT_EQ(pline(1).sp, pen);
        expect_points(pline(2), {{0, 297}, {1, 297}}, 0);
        EXPECT_EQ(pline(2).sp, 0);
        EXPECT_EQ(vorn::not_read().reported, "");
    }
}

// Hidden content (Inkscape hides a layer with display:none) is not cut and is named; a hidden
// group is named once, whatever it holds. Each body also holds one plain path, drawn.
TEST_F(SvgTest, HiddenContentIsNamedNotCut) {
    const std::string seen = "<path d=\"M 0 0 L 1 0\"/>";
    struct Case {
        const char* name;
        std::string body;
        int pieces;
        const char* not_read;
    };
    const std::vector<Case> cases = {
        {"display attribute", "<path display=\"none\" d=\"M 5 5 L 6 5\"/>", 1, "not read: 1 hidden"},
        {"display after the data", "<path d=\"M 5 5 L 6 5 M 7 7 L 8 8\" display=\"none\"/>", 1, "not read: 1 hidden"},
        {"display in a style", "<path style=\"fill:none;display:none\" d=\"M 5 5 L 6 5\"/>", 1, "not read: 1 hidden"},
        {"hidden layer", "<g inkscape:groupmode=\"layer\"\n style=\"display:none\"><path stroke=\"#ff0000\" d=\"M 5 5 L 6 5\"/>"
         "<g><path d=\"M 5 5 L 6 5\"/></g><rect width=\"1\" height=\"1\"/></g>", 1, "not read: 1 hidden"},
        {"group attribute, then a group shown", "<g display=\"none\"><path d=\"M 5 5 L 6 5\"/></g><g><path d=\"M 5 5 L 6 5\"/></g>",
         2, "not read: 1 hidden"},
        {"visibility", "<path visibility=\"hidden\" d=\"M 5 5 L 6 5\"/>", 1, "not read: 1 hidden"},
        {"a visible path in a hidden group", "<g visibility=\"hidden\"><path d=\"M 5 5 L 6 5\"/>"
         "<path visibility=\"visible\" d=\"M 5 5 L 6 5\"/></g>", 2, "not read: 1 hidden"},
        {"a glyph's use", "<defs><path id=\"g\" d=\"M0 0H1\"/></defs><use xlink:href=\"#g\" style=\"display:none\"/>"
         "<use xlink:href=\"#g\"/>", 2, "not read: 1 hidden"},
        {"shown", "<g display=\"inline\" visibility=\"visible\"><path style=\"display:inline\" d=\"M 5 5 L 6 5\"/></g>",
         2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body + "\n" + seen), 0);
        EXPECT_EQ(pieces(), c.pieces);
        expect_points(pline(pieces() - 1), {{0, 297}, {1, 297}}, 0);
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

// A picture is not cut and is named, also in a group the reader passes over, which is named
// only for what else it holds; one inside defs or a clip is not drawn and is not named.
TEST_F(SvgTest, ImagesAreNamedNotCut) {
    const std::string seen = "<path d=\"M 0 0 L 1 0\"/>";
    const struct {
        const char* name;
        std::string body;
        const char* not_read;
    } cases[] = {
        {"image", "<image x=\"0\" y=\"0\" width=\"5\" height=\"5\" href=\"data:image/png;base64,AAAA\"/>", "not read: 1 image"},
        {"two, over lines", "<image\nwidth=\"5\" height=\"5\"></image><image width=\"1\" height=\"1\"/>", "not read: 2 image"},
        {"in defs", "<defs><image id=\"i\" width=\"5\" height=\"5\"/></defs>", ""},
        // The PDF converter's page places each picture in a group that moves it, under a mask
        // for a picture with transparency.
        {"in a group that moves it", "<g transform=\"matrix(28.3,0,0,28.3,56.7,56.7)\"><image width=\"1\" height=\"1\"/></g>",
         "not read: 1 image"},
        {"under a mask", "<g clip-path=\"url(#c)\"><g mask=\"url(#m)\"><g transform=\"matrix(2,0,0,2,5,5)\">\n"
                         "<image width=\"1\" height=\"1\"/></g></g></g><image width=\"1\" height=\"1\"/>",
         "not read: 2 image"},
        {"beside a line in the group", "<g transform=\"translate(1,1)\"><image width=\"1\" height=\"1\"/>"
                                       "<path d=\"M 0 0 L 1 0\"/><image width=\"1\" height=\"1\"/></g>",
         "not read: 1 image, 1 g with transform"},
        {"hidden in the group", "<g transform=\"translate(1,1)\"><g display=\"none\"><image width=\"1\"/></g></g>",
         "not read: 1 g with transform"},
        {"another name", "<imagery x=\"1\"/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body + "\n" + seen), 0);
        EXPECT_EQ(pieces(), 1);
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

// A nested svg places its content at its x and y (once at 0,0 with the page height of its
// own), its viewBox scaled into its width and height; what follows it is where it was. One
// placed by a length in a unit or a percentage is passed over and named.
TEST_F(SvgTest, NestedSvgPlacedByItsXAndY) {
    const std::string after = "<path d=\"M 1 1 L 2 1\"/>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<Pts> want;  // in millimetres on the 297 mm page, the path after it last
        const char* not_read;
    };
    const std::vector<Case> cases = {
        {"x and y", "<svg x=\"50\" y=\"50\" width=\"100\" height=\"60\"><path d=\"M 10 10 L 20 10\"/></svg>",
         {{{60, 237}, {70, 237}}}, ""},
        {"viewBox into its size", "<svg x=\"10\" y=\"20\" width=\"100\" height=\"50\" viewBox=\"0 0 10 5\">"
         "<path d=\"M 1 1 L 2 1\"/></svg>", {{{20, 267}, {30, 267}}}, ""},
        {"one in another", "<svg x=\"10\" y=\"10\"><svg x=\"5\" y=\"5\"><path d=\"M 0 0 L 1 0\"/></svg>"
         "<path d=\"M 0 0 L 1 0\"/></svg>", {{{15, 282}, {16, 282}}, {{10, 287}, {11, 287}}}, ""},
        {"with a path's matrix", "<svg x=\"50\" y=\"0\"><path transform=\"matrix(2,0,0,2,1,0)\" d=\"M 0 0 L 1 0\"/></svg>",
         {{{51, 297}, {53, 297}}}, ""},
        {"x in millimetres", "<svg x=\"5mm\" y=\"5\"><path d=\"M 0 0 L 1 0\"/><rect/></svg>", {},
         "not read: 1 nested svg placed other than by x and y"},
        {"a viewBox without a width", "<svg viewBox=\"0 0 10 10\"><path d=\"M 0 0 L 1 0\"/></svg>", {},
         "not read: 1 nested svg placed other than by x and y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body + after), 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.want.size()) + 1);
        for (size_t i = 0; i < c.want.size(); ++i) expect_points(pline(static_cast<int>(i)), c.want[i], 1e-9);
        expect_points(pline(pieces() - 1), {{1, 296}, {2, 296}}, 1e-9);
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

// The viewBox maps the drawing onto the page the width and height give: scaled alike in x and y
// and centred by default (xMidYMid meet), as preserveAspectRatio asks otherwise; the read line
// says what was applied. A width without a unit is read as points and the read line says so.
TEST_F(SvgTest, ViewBoxScalesAndMovesTheDrawing) {
    struct Case {
        const char* name;
        const char* size;
        const char* data;
        Pts want;  // millimetres, y up
        const char* note;  // on the read line after its figures
    };
    const std::vector<Case> cases = {
        {"millimetres", "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 1000 500\"", "M 0 0 L 1000 500", {{0, 50}, {100, 0}},
         "; viewBox 0 0 1000 500 applied: a unit is 0.1 mm, moved 0.00, 0.00 mm"},
        {"inches, 96 to the inch", "width=\"4in\" height=\"2in\" viewBox=\"0 0 384 192\"", "M 0 0 L 384 192",
         {{0, 50.8}, {101.6, 0}}, "; viewBox 0 0 384 192 applied: a unit is 0.264583 mm, moved 0.00, 0.00 mm"},
        {"moved", "width=\"100mm\" height=\"100mm\" viewBox=\"50 50 100 100\"", "M 50 50 L 150 150", {{0, 100}, {100, 0}},
         "; viewBox 50 50 100 100 applied: a unit is 1 mm, moved -50.00, 50.00 mm"},
        {"centred", "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 100 100\"", "M 0 0 L 100 100", {{50, 100}, {150, 0}},
         "; viewBox 0 0 100 100 applied: a unit is 1 mm, moved 50.00, 0.00 mm"},
        {"stretched", "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"",
         "M 0 0 L 100 100", {{0, 100}, {200, 0}}, "; viewBox 0 0 100 100 applied: a unit is 2 by 1 mm, moved 0.00, 0.00 mm"},
        {"sliced from the top left", "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin slice\"",
         "M 0 0 L 50 50", {{0, 100}, {100, 0}}, "; viewBox 0 0 100 100 applied: a unit is 2 mm, moved 0.00, 0.00 mm"},
        // Points do not map onto millimetres exactly: a move that rounds to nothing shows no sign.
        {"points", "width=\"400pt\" height=\"300pt\" viewBox=\"0 0 400 300\"", "M 0 0 L 400 300",
         {{0, 300 * 25.4 / 72}, {400 * 25.4 / 72, 0}}, "; viewBox 0 0 400 300 applied: a unit is 0.352778 mm, moved 0.00, 0.00 mm"},
        {"no height: the viewBox's shape", "width=\"100mm\" viewBox=\"0 0 1000 500\"", "M 0 0 L 1000 500", {{0, 50}, {100, 0}},
         "; viewBox 0 0 1000 500 applied: a unit is 0.1 mm, moved 0.00, 0.00 mm"},
        {"the size's own numbers", "width=\"100mm\" height=\"60mm\" viewBox=\"0 0 100 60\"", "M 0 0 L 100 60", {{0, 60}, {100, 0}},
         ""},
        {"width without a unit", "width=\"72\" height=\"72\"", "M 0 0 L 72 72", {{0, 25.4}, {25.4, 0}},
         "; width without a unit: read as points, 1/72 in"},
        {"width without a unit, height in millimetres", "width=\"100\" height=\"100mm\"", "M 0 0 L 10 10",
         {{0, 100}, {10, 90}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_language = 2;
        ASSERT_EQ(read(std::string("<path d=\"") + c.data + "\"/>", c.size), 0);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), c.want, 1e-9);
        const std::string line = drawing_summary(theEngine);
        EXPECT_EQ(line.substr(std::min(line.size(), line.find(';'))), c.note) << line;
        EXPECT_EQ(vorn::not_read().reported, "");
    }
    // The operator's language.
    theEngine.m_language = 0;
    for (const char* size : {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 1000 500\"", "width=\"72\" height=\"72\""}) {
        theEngine.new_document(nullptr);
        ASSERT_EQ(read("<path d=\"M 0 0 L 10 0\"/>", size), 0);
        const std::string line = drawing_summary(theEngine);
        EXPECT_TRUE(line.ends_with("; 已应用viewBox 0 0 1000 500: 一个单位为 0.1 mm, 移动 0.00, 0.00 mm") ||
                    line.ends_with("; 宽度没有单位: 按点读取, 1/72英寸")) << line;
    }
    // A viewBox that cannot map anything is named, and the drawing read unscaled.
    theEngine.m_language = 2;
    theEngine.new_document(nullptr);
    ASSERT_EQ(read("<path d=\"M 0 0 L 10 0\"/>", "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 0 10\""), 0);
    expect_points(pline(0), {{0, 100}, {10, 100}}, 1e-9);
    EXPECT_EQ(vorn::not_read().reported, "not read: 1 svg viewBox that is not four numbers of some size (drawn unscaled)");
}

// A curve is cut into as many points as its size on the page asks, whether a viewBox or the
// coordinates themselves make it that size.
TEST_F(SvgTest, CurvesUnderAViewBoxTakeTheirSizeOnThePage) {
    ASSERT_EQ(read("<path d=\"M 0 0 C 0 1000 1000 1000 1000 0\"/>", "width=\"10mm\" height=\"10mm\" viewBox=\"0 0 1000 1000\""), 0);
    const int scaled = pline(0).count();
    theEngine.new_document(nullptr);
    ASSERT_EQ(read("<path d=\"M 0 0 C 0 10 10 10 10 0\"/>", "width=\"10mm\" height=\"10mm\""), 0);
    EXPECT_EQ(pline(0).count(), scaled);
    EXPECT_GT(scaled, 4);
}

// A path without a stroke of its own takes its groups' (the innermost that gives one); one whose
// stroke may come from where the reader does not look (a g's style, a class, a style sheet) is
// passed over and named, not drawn with pen 0 in silence.
TEST_F(SvgTest, StrokesFromGroupsAndStyleSheets) {
    const int red = 0xff0000, blue = 0x0000ff, none = -1;  // each read gives pens in the order met
    const std::string d = " d=\"M 0 0 L 1 0\"/>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<int> colours;
        const char* not_read;
    };
    const std::vector<Case> cases = {
        {"group stroke", "<g stroke=\"#ff0000\"><path" + d + "</g>", {red}, ""},
        {"innermost group", "<g stroke=\"#ff0000\"><g stroke=\"#00f\"><path" + d + "</g><path" + d + "</g><path" + d,
         {blue, red, none}, ""},
        {"own stroke first", "<g stroke=\"#ff0000\"><path stroke=\"#0000ff\"" + d + "<path stroke=\"none\"" + d + "</g>",
         {blue, none}, ""},
        {"group without a stroke between", "<g stroke=\"#ff0000\"><g fill=\"none\"><path" + d + "</g></g>", {red}, ""},
        {"group stroke none", "<g style=\"stroke:none\" stroke=\"#ff0000\"><path" + d + "</g>", {none}, ""},
        {"group stroke in a style", "<g style=\"stroke:#ff0000\"><path" + d + "<path stroke=\"#ff0000\"" + d + "</g>", {red},
         "not read: 1 path taking its stroke from a g's style"},
        {"group stroke by name", "<g stroke=\"red\"><path" + d + "</g>", {}, "not read: 1 stroke other than #rrggbb"},
        {"class", "<path class=\"cut\"" + d + "<path class=\"cut\" stroke=\"#ff0000\"" + d, {red},
         "not read: 1 path whose stroke a style sheet may set"},
        {"style sheet", "<style><![CDATA[ .a > .b { stroke : #f00 } ]]></style><path" + d, {},
         "not read: 1 path whose stroke a style sheet may set"},
        {"style sheet without strokes", "<style>* { stroke-linecap: butt; stroke-width: 2 }</style><path" + d, {none}, ""},
        {"no stroke anywhere", "<path" + d, {none}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body), 0);
        ASSERT_EQ(pieces(), static_cast<int>(c.colours.size()));
        for (int i = 0; i < pieces(); ++i) {
            const int colour = c.colours[static_cast<size_t>(i)];
            EXPECT_EQ(pline(i).sp, colour == none ? 0 : theEngine.pen_for_color(colour)) << i;
        }
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

// A path filled without a stroke is cut along its outline with its fill colour's pen, as a
// stroke of that colour would be; once its outline is drawn by a stroked path (the PDF converter
// writes a filled and outlined shape as the two apart, in either order) only the outline is cut.
// A fill that paints nothing (all its vertices on one line) or only the background (white, or
// covering the whole page) is not cut, and the background is named on the read line.
TEST_F(SvgTest, FillsAreCutAlongTheirOutline) {
    const std::string tri = " d=\"M 10 10 L 30 10 L 20 30 Z\"";
    const std::string red = " stroke=\"#ff0000\" fill=\"none\"";
    const char* a4 = "width=\"210mm\" height=\"297mm\"";
    constexpr int R = 0xff0000, G = 0x808080, K = 0, B = 0x0000ff;
    struct Case {
        const char* name;
        std::string body;
        std::vector<int> cut;  // the colours whose pens the polylines cut take, in order
        int background = 0;    // fills not cut as background
        const char* size = nullptr;
        const char* not_read = "";
    };
    const std::vector<Case> cases = {
        {"fill only", "<path fill=\"#808080\"" + tri + "/>", {G}},
        {"fill after the data, as the PDF converter writes it", "<path" + tri + " fill=\"#808080\"/>", {G}},
        {"no fill and no stroke: black", "<path" + tri + "/>", {K}},
        {"stroke none", "<path stroke=\"none\"" + tri + "/>", {K}},
        {"#rgb fill", "<path fill=\"#00F\"" + tri + "/>", {B}},
        {"fill none, stroke none: nothing drawn", "<path fill=\"none\" stroke=\"none\"" + tri + "/>", {}},
        {"fill and stroke in one: the stroke's pen", "<path fill=\"#808080\" stroke=\"#ff0000\"" + tri + "/>", {R}},
        {"fill, then its outline", "<path fill=\"#808080\"" + tri + "/><path" + red + tri + "/>", {R}},
        {"outline, then its fill", "<path" + red + tri + "/><path" + tri + " fill=\"#808080\"/>", {R}},
        {"outline the other way round", "<path fill=\"#808080\"" + tri + "/><path" + red + " d=\"M 10 10 L 20 30 L 30 10 Z\"/>",
         {R}},
        {"outline from another vertex", "<path fill=\"#808080\"" + tri + "/><path" + red + " d=\"M 20 30 L 10 10 L 30 10 Z\"/>",
         {R}},
        {"outline within the vertex tolerance", "<path fill=\"#808080\"" + tri + "/><path" + red +
         " d=\"M 10.005 10 L 30 10 L 20 30.005 Z\"/>", {R}},
        {"one fill outlined, one not", "<path fill=\"#808080\"" + tri + "/><path fill=\"#808080\" d=\"M 50 10 L 70 10 L 60 30 Z\"/>"
         "<path" + red + tri + "/>", {G, R}},
        {"an outline of other vertices", "<path fill=\"#808080\"" + tri + "/><path" + red + " d=\"M 10 10 L 30 10 L 20 31 Z\"/>",
         {G, R}},
        {"an outline of part of it", "<path fill=\"#808080\"" + tri + "/><path" + red + " d=\"M 10 10 L 30 10 L 20 30\"/>", {G, R}},
        {"an unstroked path is no outline", "<path fill=\"#808080\"" + tri + "/><path fill=\"none\" stroke=\"none\"" + tri + "/>",
         {G}},
        {"a line filled paints nothing", "<path fill=\"#808080\" d=\"M 0 0 L 10 0\"/><path d=\"M 0 5 L 5 5 L 10 5\"/>", {}},
        {"a compound fill with its outline", "<path fill=\"#808080\" d=\"M 0 0 L 9 0 L 9 9 Z M 20 0 L 29 0 L 29 9 Z\"/>"
         "<path" + red + " d=\"M 0 0 L 9 0 L 9 9 Z M 20 0 L 29 0 L 29 9 Z\"/>", {R, R}},
        {"a compound fill outlined in part", "<path fill=\"#808080\" d=\"M 0 0 L 9 0 L 9 9 Z M 20 0 L 29 0 L 29 9 Z\"/>"
         "<path" + red + " d=\"M 0 0 L 9 0 L 9 9 Z\"/>", {G, R}},
        {"evenodd with a hole: the hole is cut", "<path fill-rule=\"evenodd\" fill=\"#808080\""
         " d=\"M 0 0 L 50 0 L 50 50 L 0 50 Z M 10 10 L 20 10 L 20 20 L 10 20 Z\"/>", {G, G}},
        {"nonzero with a hole: the hole is cut", "<path d=\"M 0 0 L 50 0 L 50 50 L 0 50 Z M 10 10 L 10 20 L 20 20 L 20 10 Z\"/>",
         {K, K}},
        {"style fill", "<path style=\"fill:#808080;stroke:none\"" + tri + "/>", {G}},
        {"style fill none", "<path style=\"fill:none;stroke:none\"" + tri + "/>", {}},
        {"style over the attribute, none", "<path style=\"fill:none\" fill=\"#808080\"" + tri + "/>", {}},
        {"style over the attribute, paint", "<path fill=\"none\" style=\" fill : #808080 \"" + tri + "/>", {G}},
        {"fill inherit", "<path fill=\"inherit\"" + tri + "/>", {K}},
        {"a group's fill none", "<g fill=\"none\"><path" + tri + "/></g>", {}},
        {"a group's fill colour", "<g fill=\"#0000ff\"><g><path" + tri + "/></g></g>", {B}},
        {"a group's style fill none, inner group silent", "<g style=\"fill:none\"><g><path" + tri + "/></g></g>", {}},
        {"own fill over the group's", "<g fill=\"none\"><path fill=\"#808080\"" + tri + "/></g>", {G}},
        {"the group closed", "<g fill=\"none\"></g><path" + tri + "/>", {K}},
        {"an svg element's fill none", "<svg x=\"0\" y=\"0\" fill=\"none\"><path" + tri + "/></svg>", {}},
        {"the same tag thrice, filled", "<path fill=\"#808080\"" + tri + "/><path fill=\"#808080\" d=\"M 50 10 L 70 10 L 60 30 Z\"/>"
         "<path fill=\"#808080\" d=\"M 90 10 L 110 10 L 100 30 Z\"/>", {G, G, G}},
        {"the same tag thrice, fill none", "<path fill=\"none\"" + tri + "/><path fill=\"none\" d=\"M 50 10 L 70 10 L 60 30 Z\"/>"
         "<path fill=\"none\" d=\"M 90 10 L 110 10 L 100 30 Z\"/>", {}},
        {"the same tag, then a style fill after the data", "<path fill=\"none\"" + tri + "/>"
         "<path fill=\"none\" d=\"M 50 10 L 70 10 L 60 30 Z\" style=\"fill:#808080\"/>", {G}},
        {"white is background", "<path fill=\"#ffffff\"" + tri + "/><path fill=\"#FFF\" d=\"M 50 10 L 70 10 L 60 30 Z\"/>", {}, 2},
        {"white under a stroke is cut with the stroke", "<path fill=\"#ffffff\" stroke=\"#ff0000\"" + tri + "/>", {R}},
        {"black covering the page is background", "<path d=\"M 0 0 L 210 0 L 210 297 L 0 297 Z\"/><path fill=\"#808080\"" + tri +
         "/>", {G}, 1},
        {"covering the page under a viewBox", "<path d=\"M -1 -1 L 1001 -1 L 1001 501 L -1 501 Z\"/>", {}, 1,
         "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 1000 500\""},
        {"a frame 2 mm inside the page is cut", "<path d=\"M 2 2 L 208 2 L 208 295 L 2 295 Z\"/>", {K}},
        {"a fill by name is passed over and named", "<path fill=\"red\"" + tri + "/>", {}, 0, nullptr,
         "not read: 1 path filled other than by #rrggbb"},
        {"a fill by name under a stroke is cut with the stroke", "<path fill=\"red\" stroke=\"#ff0000\"" + tri + "/>", {R}},
    };
    theEngine.m_language = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body, c.size ? c.size : a4), 0);
        std::vector<int> pens;
        for (int i = 0; i < pieces(); ++i)
            if (pline(i).sp != 0) pens.push_back(pline(i).sp);
        std::vector<int> want;
        for (int colour : c.cut) want.push_back(theEngine.pen_for_color(colour));
        EXPECT_EQ(pens, want);
        EXPECT_EQ(vorn::pen_zero().background_plines, c.background);
        EXPECT_EQ(vorn::pen_zero().text(2), "");
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
        const std::string line = drawing_summary(theEngine);
        const std::string said = "; " + vorn::count_text(c.background, "background fill", "background fills") +
                                 " not cut (white, or covering the page)";
        EXPECT_EQ(line.find(said) != std::string::npos, c.background > 0) << line;
    }
    // In Chinese.
    theEngine.m_language = 1;
    theEngine.new_document(nullptr);
    ASSERT_EQ(read("<path fill=\"#ffffff\"" + tri + "/>"), 0);
    EXPECT_NE(drawing_summary(theEngine).find("1 个背景填充未切割 (白色或覆盖整页)"), std::string::npos);
}

// The PDF converter writes a PDF's tiling pattern (a hatch) as a tile group in the defs, a
// pattern that uses it and a rect filled with the pattern: each cell the rect meets is drawn,
// its lines cut to the cell and the rect, a fill in the tile (the hatch's ground) not cut.
// Before, the rect was passed over ("not read: 1 rect") and the hatch not cut. What the reader
// cannot place is named, nothing of it cut.
TEST_F(SvgTest, TilingPatternsAreDrawnInTheirCells) {
    // A 10 x 10 cell holding a vertical line at x 5 and a filled ground.
    auto defs = [](const std::string& pattern_attrs, const std::string& tile_path) {
        return "<defs><g id=\"tile\"><path d=\"M 0 0 L 10 0 L 10 10 L 0 10 Z\" fill=\"#ffcc00\"/>" + tile_path +
               "</g><pattern id=\"p\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"" +
               pattern_attrs + "><g transform=\"matrix(1,0,0,1,0,0)\"><use x=\"0\" y=\"0\" xlink:href=\"#tile\"/></g>"
               "</pattern></defs>";
    };
    const std::string line = "<path stroke=\"#ff0000\" fill=\"none\" d=\"M 5 -20 L 5 30\"/>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<double> xs;  // the x of each vertical line cut (mm), in the order drawn
        double y0 = 0, y1 = 0;   // where each runs, in the file's y (down)
        const char* not_read = "";
    };
    const std::vector<Case> cases = {
        {"two cells across, cut to the rect", defs("", line) + "<rect fill=\"url(#p)\" x=\"2\" y=\"3\" width=\"16\" height=\"4\"/>",
         {5, 15}, 3, 7},
        {"the rect's transform moves the cells", defs("", line) +
         "<rect transform=\"matrix(1,0,0,1,100,0)\" fill=\"url(#p)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>",
         {105}, 0, 10},
        {"a fill in a style", defs("", line) + "<rect style=\"fill: url(#p)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>",
         {5}, 0, 10},
        {"a rect beside the line's cell draws none of it", defs("", line) +
         "<rect fill=\"url(#p)\" x=\"6\" y=\"0\" width=\"3\" height=\"10\"/>", {}},
        {"a rect of a colour is a shape not read", defs("", line) + "<rect fill=\"#ff0000\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>",
         {}, 0, 0, "not read: 1 rect"},
        {"a pattern not in the file", "<rect fill=\"url(#q)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>", {}, 0, 0,
         "not read: 1 rect"},
        {"a pattern transform", defs(" patternTransform=\"rotate(45)\"", line) +
         "<rect fill=\"url(#p)\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>", {}, 0, 0,
         "not read: 1 rect filled with a pattern not read"},
        {"a tile path of relative data", defs("", "<path stroke=\"#ff0000\" d=\"M 5 0 l 0 10\"/>") +
         "<rect fill=\"url(#p)\" x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>", {}, 0, 0,
         "not read: 1 rect filled with a pattern not read"},
        {"cells far smaller than the rect", defs("", line) +
         "<rect fill=\"url(#p)\" x=\"0\" y=\"0\" width=\"100000\" height=\"100000\"/>", {}, 0, 0,
         "not read: 1 rect filled with a pattern not read"},
    };
    theEngine.m_language = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read(c.body, "width=\"200mm\" height=\"100mm\""), 0);
        std::vector<const Cpline*> cut;
        for (int i = 0; i < pieces(); ++i)
            for (const auto& pl : theEngine.m_pieces[static_cast<size_t>(i)]->plines)
                if (pl->sp != 0) cut.push_back(pl.get());
        ASSERT_EQ(cut.size(), c.xs.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i]->sp, theEngine.pen_for_color(0xff0000));
            expect_points(*cut[i], {{c.xs[i], 100 - c.y0}, {c.xs[i], 100 - c.y1}}, 1e-6);
        }
        EXPECT_EQ(vorn::not_read().reported, c.not_read);
    }
}

TEST_F(SvgTest, AppendPlacesBesideTheOldDrawing) {
    theEngine.m_add_file = 1;
    ASSERT_EQ(read("<path d=\"M 0 0 L 10 10\"/>"), 0);
    expect_points(pline(0), {{0, 10}, {10, 0}});
    ASSERT_EQ(read("<path d=\"M 0 0 L 10 10\"/>"), 0);
    ASSERT_EQ(pieces(), 2);
    expect_points(pline(1), {{15, 10}, {25, 0}});
}

}  // namespace

namespace {

// make_svg_files.py's facts: a pen colour and the vertices of each path, in millimetres.
TEST_F(SvgTest, SvgwriteFileAgainstItsScript) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    std::string facts;
    ASSERT_EQ(vorn::read_file(dir + "svgwrite_sample.facts", &facts), vorn::ReadResult::ok);
    ASSERT_EQ(theEngine.read_svg(dir + "svgwrite_sample.svg"), 0);
    std::istringstream in(facts);
    int i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        std::istringstream w(line);
        std::string colour;
        w >> colour;
        Pts want;
        for (double x, y; w >> x >> y;) want.push_back({x, y});
        ASSERT_LT(i, pieces());
        expect_points(pline(i), want, 1e-9);
        EXPECT_EQ(pline(i).sp, theEngine.pen_for_color(std::stoi(colour, nullptr, 16)));
    }
    EXPECT_EQ(pieces(), i);
}

// make_svgwrite_layouts.py's drawings against their facts: each polyline cut (its vertices in
// millimetres from the drawing's own coordinates and its stroke's pen), what the not-read line
// names and the note on the read line; nothing more.
TEST_F(SvgTest, SvgwriteLayoutsAgainstTheirScript) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    std::string text;
    ASSERT_EQ(vorn::read_file(dir + "svgwrite_layouts.facts", &text), vorn::ReadResult::ok);
    struct Facts {
        std::vector<std::pair<int, Pts>> paths;  // colour, vertices
        std::string not_read, note;
    };
    std::map<std::string, Facts> files;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string file, kind;
        w >> file >> kind;
        Facts& f = files[file];
        if (kind == "path") {
            std::string colour;
            w >> colour;
            Pts pts;
            for (double x, y; w >> x >> y;) pts.push_back({x, y});
            f.paths.push_back({std::stoi(colour, nullptr, 16), pts});
        } else {
            std::string rest;
            std::getline(w >> std::ws, rest);
            (kind == "notread" ? f.not_read : f.note) = rest;
        }
    }
    ASSERT_EQ(files.size(), 5u);
    theEngine.m_language = 2;
    for (const auto& [file, f] : files) {
        SCOPED_TRACE(file);
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_svg(dir + file), 0);
        ASSERT_EQ(pieces(), static_cast<int>(f.paths.size()));
        for (int i = 0; i < pieces(); ++i) {
            expect_points(pline(i), f.paths[static_cast<size_t>(i)].second, 1e-6);
            EXPECT_EQ(pline(i).sp, theEngine.pen_for_color(f.paths[static_cast<size_t>(i)].first)) << i;
        }
        EXPECT_EQ(vorn::not_read().reported, f.not_read.empty() ? "" : "not read: " + f.not_read);
        const std::string line = drawing_summary(theEngine);
        EXPECT_EQ(line.substr(std::min(line.size(), line.find(';'))), f.note.empty() ? "" : "; " + f.note) << line;
    }
}

// The PDF converter writes the same attributes before every path's data, and a tag whose bytes
// up to its data are those of the last drawn path is read as that one was. Each file is read
// with a marker attribute the reader passes over (a stroke-width) the same on every path, and
// numbered on each: both must draw the same to the last bit, with the reading buffer's edge at
// several places among the repeated tags, and where a tag's state or what came between it and
// the last one leaves something else (groups, clip paths, defs, a use's colour, brackets in
// values, attributes after the data, strokes in a style, hidden paths, data passed over).
TEST_F(SvgTest, SameAttributesAsTheLastPathReadAlike) {
    const std::string flip = " transform=\"matrix(1,0,0,-1,0,7200)\" stroke-linecap=\"butt\" fill=\"none\"";
    const std::string black = "<path@" + flip + " stroke=\"#000000\" d=\"M$0 10 $1 20H$2\"/>\n";
    const std::string states =
        "<path@" + flip + " stroke=\"#ff0000\" d=\"M$0 1 $1 2\"/>\n" + black +
        "<g transform=\"matrix(2,0,0,2,0,0)\">" + black + black + "</g>\n" + black +
        "<g>" + black + black + "</g>\n<clipPath id=\"c\">" + black + black + "</clipPath>\n" + black +
        "<defs><path@ id=\"g\" d=\"M0 0 4 4\"/></defs><use href=\"#g\" fill=\"#00ff00\"/>\n" +
        "<path@ stroke=\"#12\" d=\"M$0 1 $1 2\"/>\n<use href=\"#g\" fill=\"#0000ff\"/>\n" +
        "<path@ stroke=\"#12\" d=\"M$0 1 $1 2\"/>\n<path@ id=\"a>b\" d=\"M$0 1 $1 2\"/>\n" +
        "<path@ id=\"a>b\" d=\"M$0 1 $1 2\"/>\n<path@ id=\"a<b\" d=\"M$0 1 $1 2\"/>\n" +
        "<path@ id=\"a<b\" d=\"M$0 1 $1 2\"/>\n<path@ stroke=\"#0000ff\" d=\"M$0 1 $1 2\" stroke=\"#ff00ff\"/>\n" +
        "<path@ stroke=\"#0000ff\" d=\"M$0 1 $1 2\" stroke=\"#ff00ff\"/>\n" +
        "<path@ style=\"stroke:red\" d=\"M$0 1 $1 2\"/>\n<path@ style=\"stroke:red\" d=\"M$0 1 $1 2\"/>\n" +
        "<path@ d=\"M$0 1 $1 2M$2 3 $0 4\" stroke=\"#00ff00\" transform=\"matrix(2,0,0,2,1,1)\"/>\n" +
        "<path@ d=\"M$0 1 $1 2M$2 3 $0 4\" stroke=\"#00ff00\" transform=\"matrix(2,0,0,2,1,1)\"/>\n" +
        "<path@ display=\"none\" d=\"M$0 1 $1 2\"/>\n<path@ display=\"none\" d=\"M$0 1 $1 2\"/>\n" +
        "<path@" + flip + " stroke=\"#000000\" d=\"M$0 10 $0 10 $1 20\"/>\n" +
        "<path@" + flip + " stroke=\"#000000\" d=\"M$0 10 $1 20 $1.0001 20\"/>\n" + black;
    // Data passed over takes back what the path had added.
    const std::string small = "<path@ transform=\"matrix(1,0,0,-1,0,720)\"";
    const std::string dropped = small + " d=\"M$0 1 $1 2 m1 1 2 2\"/>\n" + small + " d=\"M$0 1 $1 2\"/>\n" + black;
    // The marker, and the coordinates ($0, $1, $2) numbered in turn.
    auto fill = [](const std::string& tags, bool same, int* n) {
        std::string out;
        int k = 0;
        for (size_t i = 0; i < tags.size(); ++i) {
            if (tags[i] == '@') {
                out += vorn::c_format(" stroke-width=\"%d\"", same ? 1 : ++*n);
            } else if (tags[i] == '$' && i + 1 < tags.size()) {
                out += std::to_string(17 * (++k % 97) + tags[++i] - '0');
            } else {
                out += tags[i];
            }
        }
        return out;
    };
    std::string repeated;
    for (int i = 0; i < 500; ++i) repeated += black;
    const size_t buffer = vorn::TextStream::kBuffer;
    for (size_t pad : {size_t(0), size_t(41), size_t(97), size_t(150)}) {
        SCOPED_TRACE(pad);
        std::string got[2];
        for (int own = 0; own < 2; ++own) {
            int n = 0;
            const std::string body = fill(states, !own, &n) + std::string(pad, '\n') + fill(repeated, !own, &n) +
                                     fill(states, !own, &n) + (pad ? "" : fill(dropped, !own, &n));
            ASSERT_GT(body.size(), buffer);
            theEngine.new_document(nullptr);
            ASSERT_EQ(read(body, "width=\"5200pt\" height=\"7200pt\""), 0);
            const double ext[4] = {theEngine.m_ext_min_x, theEngine.m_ext_min_y, theEngine.m_ext_max_x,
                                   theEngine.m_ext_max_y};
            got[own] = document_json(theEngine, true);
            // The pieces the reader looked at as it added them needed no clean-up: done again
            // over every piece it changes nothing, and the read's extents are every piece's.
            EXPECT_EQ(ext[0], theEngine.m_ext_min_x);
            EXPECT_EQ(ext[1], theEngine.m_ext_min_y);
            EXPECT_EQ(ext[2], theEngine.m_ext_max_x);
            EXPECT_EQ(ext[3], theEngine.m_ext_max_y);
            theEngine.del_near_points_measured(0.0003, false);
            EXPECT_EQ(document_json(theEngine, true), got[own]);
        }
        EXPECT_GT(pieces(), 500);
        EXPECT_EQ(got[0], got[1]);
    }
    // A file that ends inside its last tag: whether the tags before left it inside one comes
    // from the brackets their attribute bytes hold.
    const std::string cut = "<path@ id=\"a>b\" d=\"M$0 1 $1 2\"/>\n<path@ id=\"a>b\" d=\"M$0 1 $1 2\"";
    std::string got[2];
    for (int own = 0; own < 2; ++own) {
        int n = 0;
        theEngine.new_document(nullptr);
        const std::string file = "<svg width=\"210mm\" height=\"297mm\">\n" + fill(cut, !own, &n);
        int rc = theEngine.read_svg(fixture("cut.svg", file));
        got[own] = std::to_string(rc) + document_json(theEngine, true);
    }
    EXPECT_EQ(got[0], got[1]);
}

}  // namespace
