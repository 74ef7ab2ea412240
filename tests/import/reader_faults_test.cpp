// Files that used to be cut into a wrong shape without a word: values that are not numbers,
// files cut short, UTF-16 text, splines given by fit points, block and layer colours, texts
// of newer DXF versions and characters without a glyph, glyphs from PDF, self-closed SVG
// sections, and reads that find nothing.
#include <cmath>
#include <fstream>
#include <sstream>

#include "import/frame.h"
#include "import_fixture.h"
#include "kept_state.h"
#include "platform/status.h"
#include "platform/text.h"

namespace {

const std::string kDirFaults = std::string(VORN_TEST_DATA) + "/import/";

std::string in_entities(const std::string& body) {
    return dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + body + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}
std::string line_with(const char* x0) {
    return std::string("0\nLINE\n10\n") + x0 + "\n20\n20\n11\n5\n21\n30\n";
}

// Both DXF methods, through the bytes as the stream delivers them.
int read_new(std::string_view s) { return vorn::read_dxf_data(theEngine, s); }
int read_old(std::string_view s) { return vorn::read_dxf_old_data(theEngine, s); }

// Every refusal leaves the drawing, the remarks and the undo ring as they were, appending or not.
template <class Read>
void expect_kept(vorn::RecordingSink& sink, Read read, const std::string& input, const std::string& message) {
    for (int append : {0, 1}) {
        SCOPED_TRACE(append ? "appending" : "replacing");
        theEngine.new_document(nullptr);
        theEngine.m_add_file = 0;
        ASSERT_EQ(read_new(in_entities(line_with("1"))), 0);
        theEngine.end_edit(1);
        Cremark r;
        r.text = "kept";
        theEngine.m_remarks.push_back(r);
        theEngine.m_add_file = append;
        KeptState before = kept_state();
        sink.shown.clear();
        EXPECT_EQ(read(input), 1);
        EXPECT_TRUE(kept_state() == before);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text.substr(0, message.size()), message);
    }
}

}  // namespace

class ReaderFaultsTest : public ImportTest {};

// "nan" as a coordinate sent a line (0,20)-(5,30) that is not in the drawing; "12,5" was 12.
// A value that is not wholly a finite number refuses the file, in both DXF methods; blanks
// around a number are allowed.
TEST_F(ReaderFaultsTest, DxfValuesThatAreNotNumbersRefuseTheFile) {
    for (const char* v : {"nan", "inf", "-inf", "abc", "12,5", "1e999", "", "3 4"}) {
        SCOPED_TRACE(v);
        expect_kept(sink, read_new, in_entities(line_with(v)), "format error!");
        expect_kept(sink, read_old, in_entities(line_with(v)), "format error!");
    }
    // A bulge, a radius and an angle are numbers too.
    for (const char* body : {"0\nLWPOLYLINE\n10\n0\n20\n0\n42\nx\n10\n5\n20\n0\n", "0\nCIRCLE\n10\n0\n20\n0\n40\nnan\n",
                             "0\nARC\n10\n0\n20\n0\n40\n5\n50\n0\n51\ninf\n"}) {
        SCOPED_TRACE(body);
        expect_kept(sink, read_new, in_entities(body), "format error!");
    }
    for (auto read : {read_new, read_old}) {
        theEngine.new_document(nullptr);
        theEngine.m_add_file = 0;
        ASSERT_EQ(read(in_entities(line_with("  12.5 "))), 0);
        ASSERT_EQ(pieces(), 1);
        expect_points(pline(0), {{12.5, 20}, {5, 30}});
    }
}

// HPGL: an exponent or "nan" where a coordinate stands lost the vertex without a word.
TEST_F(ReaderFaultsTest, HpglCoordinatesThatAreNotNumbersRefuseTheFile) {
    for (const char* s : {"IN;PU0,0;PD1e300,4000;PU;", "IN;PU0,0;PDnan,4000;PU;", "IN;PU0,0;PD100,2E5;PU;"}) {
        SCOPED_TRACE(s);
        expect_kept(sink, [](const std::string& in) { return vorn::read_hpgl_data(theEngine, in, 0); }, s,
                    "format error!");
    }
    theEngine.new_document(nullptr);
    theEngine.m_add_file = 0;
    ASSERT_EQ(vorn::read_hpgl_data(theEngine, "IN;PU0,0;PD400,4000;PU;", 0), 0);
    ASSERT_EQ(pieces(), 1);
    expect_points(pline(0), {{0, 0}, {10, 100}});
}

// Half a drawing went to the knife as if it were the whole: a DXF whose last section never
// ends is refused by both methods, wherever it was cut.
TEST_F(ReaderFaultsTest, DxfCutInsideASectionIsRefused) {
    std::string full = in_entities(line_with("1") + line_with("2"));
    for (size_t at : {full.find("11\n5", full.find("10\n2")), full.find("0\r\nENDSEC"), full.find("0\nLINE", 10)}) {
        SCOPED_TRACE(at);
        expect_kept(sink, read_new, full.substr(0, at), "file data error");
        expect_kept(sink, read_old, full.substr(0, at), "file data error");
    }
}

// UTF-16 text was read as an empty drawing (DXF, NC, JSON) or refused without a word (HPGL).
TEST_F(ReaderFaultsTest, Utf16FilesAreRefused) {
    auto utf16 = [](const std::string& s, bool bom) {
        std::string out = bom ? "\xFF\xFE" : "";
        for (char c : s) out += std::string(1, c) + '\0';
        return out;
    };
    const std::string dxf_text = in_entities(line_with("1")), plt = "IN;PU0,0;PD400,400;PU;";
    const std::string nc = "G00 X0 Y0\nG01 X10 Y0\n", json = "{\"blocks\":[]}";
    for (bool bom : {true, false}) {
        SCOPED_TRACE(bom ? "with BOM" : "without BOM");
        const std::string msg = "file data error\n\nthe file is UTF-16 text";
        expect_kept(sink, read_new, utf16(dxf_text, bom), msg);
        expect_kept(sink, read_old, utf16(dxf_text, bom), msg);
        expect_kept(sink, [](const std::string& s) { return vorn::read_hpgl_data(theEngine, s, 0); }, utf16(plt, bom), msg);
        expect_kept(sink, [](const std::string& s) { return vorn::read_nc_data(theEngine, s, 0, 1.0); }, utf16(nc, bom), msg);
        expect_kept(sink, [](const std::string& s) { return vorn::read_json_data(theEngine, s, 0); }, utf16(json, bom),
                    msg);
    }
}

// A file from which nothing was read is no open: "no graph in file" and a failed result, so
// no open line is printed and a batch run sends nothing. An empty PLT, random bytes, a DXF cut
// before its ENTITIES and one with CR-only line ends all say so.
TEST_F(ReaderFaultsTest, ReadsThatFindNothingSaySo) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty.plt", ""},
        {"random.dxf", "\x13\x88zq\x01\x7f"},
        {"before_entities.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n"},
        {"cr_only.dxf", "0\rSECTION\r2\rENTITIES\r0\rLINE\r10\r0\r20\r0\r11\r5\r21\r5\r0\rENDSEC\r0\rEOF\r"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string path = fixture(name, bytes);
        sink.shown.clear();
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.read_by_extension(path, static_cast<int>(ImportFrom::command_line)), 1);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, std::string("no graph in file: ") + name);
    }
    // Appending: nothing new is nothing, whatever the drawing held.
    ASSERT_EQ(read_new(in_entities(line_with("1"))), 0);
    theEngine.m_add_file = 1;
    sink.shown.clear();
    EXPECT_EQ(theEngine.read_by_extension(fixture("e.dxf", in_entities("")), static_cast<int>(ImportFrom::open)), 1);
    EXPECT_EQ(pieces(), 1);
    ASSERT_EQ(sink.shown.size(), 1u);
    // A file that holds something is an open as before.
    theEngine.m_add_file = 0;
    EXPECT_EQ(theEngine.read_by_extension(fixture("l.dxf", in_entities(line_with("1"))), 0), 0);
}

// Whole outlines given by fit points vanished. They become the interpolating cubic through the
// points, as ezdxf (and CAD programs) compute it, with or without end tangents; both methods.
TEST_F(ReaderFaultsTest, FitPointSplinesFollowEzdxfsCurve) {
    std::ifstream facts(kDirFaults + "ezdxf_fit_splines.facts");
    std::vector<std::vector<std::pair<double, double>>> want;
    for (std::string kind; facts >> kind;) {
        if (kind == "spline") {
            int n;
            facts >> n;
            want.emplace_back();
        } else {
            double x, y;
            facts >> x >> y;
            want.back().emplace_back(x, y);
        }
    }
    ASSERT_EQ(want.size(), 2u);
    theEngine.m_auto_del_near = 0;
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        theEngine.new_document(nullptr);
        std::string bytes = data_file(kDirFaults + "ezdxf_fit_splines.dxf");
        ASSERT_EQ(old ? read_old(vorn::text_mode(bytes)) : read_new(vorn::text_mode(bytes)), 0);
        ASSERT_EQ(pieces(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            std::vector<std::pair<double, double>> got;
            for (const Cpt& p : pline(i).points) got.emplace_back(p.x, p.y);
            ASSERT_GT(got.size(), 20u);
            EXPECT_NEAR(got.front().first, want[i].front().first, 1e-9);
            EXPECT_NEAR(got.back().second, want[i].back().second, 1e-9);
            double worst = 0;
            for (auto [x, y] : got) worst = std::max(worst, to_polyline(x, y, want[i]));
            for (auto [x, y] : want[i]) worst = std::max(worst, to_polyline(x, y, got));
            EXPECT_LT(worst, 0.05);
            EXPECT_EQ(pline(i).sp, theEngine.pen_for_color(1));  // layer CUT
        }
    }
}

// Blocks: entities on layer 0 and BYBLOCK take the colour of the reference that places them,
// passed down through a nested reference; those with their own layer or colour keep it.
TEST_F(ReaderFaultsTest, BlockColoursComeFromTheirReference) {
    std::ifstream facts(kDirFaults + "ezdxf_block_colors.facts");
    struct Fact {
        double x0, y0, x1, y1;
        int colour;
    };
    std::vector<Fact> want;
    for (std::string kind; facts >> kind;) {
        Fact f;
        facts >> f.x0 >> f.y0 >> f.x1 >> f.y1 >> f.colour;
        want.push_back(f);
    }
    ASSERT_EQ(want.size(), 16u);
    theEngine.m_auto_del_near = 0;
    theEngine.m_auto_del_isolate = 0;
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        theEngine.new_document(nullptr);
        std::string bytes = vorn::text_mode(data_file(kDirFaults + "ezdxf_block_colors.dxf"));
        ASSERT_EQ(old ? read_old(bytes) : read_new(bytes), 0);
        for (const Fact& f : want) {
            SCOPED_TRACE(std::to_string(f.x0) + "," + std::to_string(f.y0) + " colour " + std::to_string(f.colour));
            int found = -1;
            for (const auto& p : theEngine.m_pieces)
                for (const auto& pl : p->plines)
                    for (size_t k = 0; k + 1 < pl->points.size(); ++k) {
                        const Cpt &a = pl->points[k], &b = pl->points[k + 1];
                        if (std::hypot(a.x - f.x0, a.y - f.y0) < 1e-6 && std::hypot(b.x - f.x1, b.y - f.y1) < 1e-6)
                            found = pl->sp;
                    }
            EXPECT_EQ(found, theEngine.pen_for_color(f.colour));
        }
    }
}

// In a file without layer table a LINE on layer "1" got pen 0 (never sent) where a POLYLINE
// on that layer got pen 1: every entity of a layer without its own colour gets one pen.
TEST_F(ReaderFaultsTest, OneLayerOnePenWithoutALayerTable) {
    const std::string body = "0\nLINE\n8\n1\n10\n0\n20\n0\n11\n10\n21\n0\n"
                             "0\nPOLYLINE\n8\n1\n0\nVERTEX\n8\n1\n10\n0\n20\n20\n0\nVERTEX\n8\n1\n10\n10\n20\n20\n0\nSEQEND\n"
                             "0\nLWPOLYLINE\n8\n3\n10\n0\n20\n40\n10\n10\n20\n40\n"
                             "0\nARC\n8\n3\n10\n0\n20\n60\n40\n5\n50\n0\n51\n90\n"
                             "0\nLINE\n8\n3\n62\n1\n10\n0\n20\n80\n11\n10\n21\n80\n";  // its own colour wins
    theEngine.m_auto_del_near = 0;
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old method" : "current method");
        theEngine.new_document(nullptr);
        ASSERT_EQ(old ? read_old(in_entities(body)) : read_new(in_entities(body)), 0);
        ASSERT_EQ(pieces(), 5);
        std::vector<int> pens;
        for (int i = 0; i < 5; ++i) pens.push_back(pline(i).sp);
        EXPECT_EQ(pens, (std::vector<int>{1, 1, 3, 3, theEngine.pen_for_color(1)}));
    }
}

// An R2010 file holds UTF-8 whatever the encoding setting says ("Ä中" became "??"); an R2000
// file keeps the setting's rule, its ANSI_936 text being GBK.
TEST_F(ReaderFaultsTest, NewerDxfVersionsHoldUtf8) {
    theEngine.m_import_text_mode = 2;
    theEngine.m_import_encoding = 0;
    for (const auto& [file, text] : {std::pair{"ezdxf_r2010_text.dxf", "Ä中"}, std::pair{"ezdxf_r2000_gbk.dxf", "中文"}}) {
        SCOPED_TRACE(file);
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_new(vorn::text_mode(data_file(kDirFaults + file))), 0);
        ASSERT_EQ(theEngine.m_remarks.size(), 1u);
        std::string got = theEngine.m_remarks[0].text;
        EXPECT_EQ(got.substr(0, got.find_last_not_of('\n') + 1), text);
    }
}

// "中文字 ABC" came out as "ABC" with no big font loaded: the output line says how many
// characters had no glyph and which, once per read.
TEST_F(ReaderFaultsTest, CharactersWithoutAGlyphAreNamed) {
    vorn::RecordingStatus status;
    vorn::StatusSink* before = vorn::set_status_sink(&status);
    theEngine.m_import_text_mode = 0;
    theEngine.m_import_encoding = 1;
    theEngine.m_big_font_choice = 0;
    const std::string texts = "0\nTEXT\n10\n0\n20\n0\n40\n5\n1\n中文字 ABC\n0\nTEXT\n10\n0\n20\n20\n40\n5\n1\n字\n";
    ASSERT_EQ(read_new(in_entities(texts)), 0);
    vorn::set_status_sink(before);
    int named = 0;
    for (const auto& l : status.panes())
        if (size_t at = l.text.find("not read"); at != std::string::npos) {
            ++named;
            EXPECT_EQ(l.text.substr(at), "not read: 4 characters without a glyph: 中 文 字");
        }
    EXPECT_EQ(named, 1);
    EXPECT_GT(pieces(), 0);  // ABC is drawn
}

// svgwrite writes "<defs />" before the drawing: every later path was taken for a definition.
TEST_F(ReaderFaultsTest, SelfClosedSectionsOpenNothing) {
    theEngine.m_auto_del_near = 0;
    ASSERT_EQ(theEngine.read_svg(kDirFaults + "svgwrite_empty_defs.svg"), 0);
    EXPECT_EQ(pieces(), 2);
    const std::string page = "<svg width=\"100mm\" height=\"100mm\">";
    const std::string path = "<path d=\"M0 0L10 0\" stroke=\"#ff0000\"/>";
    for (const std::string& open : {std::string("<defs/>"), std::string("<defs />"), std::string("<clipPath id=\"c\" />")}) {
        SCOPED_TRACE(open);
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_svg(fixture("s.svg", page + open + path + "</svg>")), 0);
        EXPECT_EQ(pieces(), 1);
    }
    // An open section still holds what is in it.
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.read_svg(fixture("s.svg", page + "<defs >" + path + "</defs>" + path + "</svg>")), 0);
    EXPECT_EQ(pieces(), 1);
}
