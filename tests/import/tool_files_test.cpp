// Drawings as the tools people use write them: each real-tool fixture of tool_files.facts read
// to the tool's own account, SVG's legal spellings read alike, what lies outside a reader's
// subset named on the output line, DXF text in its escapes and code pages, and the colours of
// old-style polylines.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "import/frame.h"
#include "import/svg_ai.h"
#include "import_fixture.h"
#include "platform/status.h"
#include "test_data.h"

namespace {

// The output lines of one read.
class LinesSeen {
public:
    LinesSeen() : before_(vorn::set_status_sink(&status_)) {}
    ~LinesSeen() { vorn::set_status_sink(before_); }
    LinesSeen(const LinesSeen&) = delete;
    LinesSeen& operator=(const LinesSeen&) = delete;
    // The texts of the lines holding what, from what on.
    std::vector<std::string> with(const std::string& what) const {
        std::vector<std::string> out;
        for (const auto& l : status_.panes())
            if (size_t at = l.text.find(what); at != std::string::npos) out.push_back(l.text.substr(at));
        return out;
    }

    // Exactly one "not read" line, reading want from "not read" on; none when want is empty.
    void expect_not_read(const std::string& want) const {
        const std::vector<std::string> named = with("not read");
        if (want.empty()) {
            EXPECT_TRUE(named.empty()) << named.front();
        } else {
            ASSERT_EQ(named.size(), 1u);
            EXPECT_EQ(named[0], want);
        }
    }

private:
    vorn::RecordingStatus status_;
    vorn::StatusSink* before_;
};

class ToolFilesTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_import_encoding = 1;  // the setting's default, whatever a test before left
    }
    static int read_svg_text(const std::string& body, const char* open = "<svg width=\"100mm\" height=\"100mm\">") {
        return theEngine.read_svg(fixture("t.svg", std::string(open) + "\n" + body + "\n</svg>\n"));
    }
    // Every vertex of the drawing, piece by piece, for comparing two reads.
    static std::vector<std::vector<std::pair<double, double>>> vertices() {
        std::vector<std::vector<std::pair<double, double>>> out;
        for (int i = 0; i < pieces(); ++i) {
            out.emplace_back();
            for (const Cpt& p : pline(i).points) out.back().emplace_back(p.x, p.y);
        }
        return out;
    }
};

bool closed(const Cpline& pl) {
    return pl.count() > 2 && std::hypot(pl.points.front().x - pl.points.back().x, pl.points.front().y - pl.points.back().y) < 1e-6;
}

struct ToolFact {
    std::string file;
    int polylines = 0, closed = 0, points = -1;
    std::string kind;
    std::vector<int> colours;
    double ext[4] = {};
    std::string notread;
};

std::vector<ToolFact> tool_facts() {
    std::vector<ToolFact> out;
    std::ifstream in(kImportData + "tool_files.facts");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ToolFact f;
        std::istringstream w(line);
        w >> f.file;
        for (std::string item; w >> item;) {
            const std::string key = item.substr(0, item.find('=')), value = item.substr(item.find('=') + 1);
            if (key == "polylines") f.polylines = std::stoi(value);
            else if (key == "closed") f.closed = std::stoi(value);
            else if (key == "points") f.points = std::stoi(value);
            else if (key == "colours") {
                f.kind = value.substr(0, value.find(':'));
                std::istringstream c(value.substr(value.find(':') + 1));
                for (std::string v; std::getline(c, v, ',');) f.colours.push_back(std::stoi(v));
            } else if (key == "extents") {
                std::istringstream c(value);
                std::string v;
                for (double& e : f.ext) std::getline(c, v, ','), e = std::stod(v);
            } else if (key == "notread") {
                std::getline(w, f.notread);
                f.notread = value + f.notread;
            }
        }
        out.push_back(f);
    }
    return out;
}

// Each tool's file against the tool's own account: polylines, closed ones, pens, extents
// within 0.01 mm, and the "not read" line exactly when the file holds what no reader here
// reads. No polyline leaves the drawing's own extents (matplotlib's glyphs once reached 1.5 m).
// The SVG files are read by the SVG reader itself, which names what lies outside its subset;
// opened, they are drawn whole by the SVG library (svg_route_test.cpp).
TEST_F(ToolFilesTest, RealToolFilesReadAsTheToolsMadeThem) {
    const std::vector<ToolFact> facts = tool_facts();
    ASSERT_GE(facts.size(), 12u);
    for (const ToolFact& f : facts) {
        SCOPED_TRACE(f.file);
        LinesSeen lines;
        if (f.file.size() > 4 && f.file.compare(f.file.size() - 4, 4, ".svg") == 0) {
            theEngine.new_document(nullptr);
            ASSERT_EQ(theEngine.read_svg(kImportData + f.file), 0);
            theEngine.end_edit(1);
        } else {
            read_fresh(kImportData + f.file);
        }
        ASSERT_EQ(pieces(), f.polylines);
        int closed_count = 0, points = 0;
        std::vector<int> pens, want;
        for (int i = 0; i < pieces(); ++i) {
            closed_count += closed(pline(i));
            points += pline(i).count();
            pens.push_back(pline(i).sp);
        }
        for (int c : f.colours) want.push_back(f.kind == "pen" ? c : c < 0 ? 0 : theEngine.pen_for_color(c));
        std::sort(pens.begin(), pens.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(closed_count, f.closed);
        EXPECT_EQ(pens, want);
        if (f.points >= 0) {
            EXPECT_EQ(points, f.points);
        }
        // The polylines' own extents: a DXF's text is a remark beside them.
        double ext[4] = {1e300, 1e300, -1e300, -1e300};
        for (int i = 0; i < pieces(); ++i)
            for (const Cpt& p : pline(i).points) {
                ext[0] = std::min(ext[0], p.x), ext[1] = std::min(ext[1], p.y);
                ext[2] = std::max(ext[2], p.x), ext[3] = std::max(ext[3], p.y);
            }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(ext[k], f.ext[k], 0.01) << k;
        lines.expect_not_read(f.notread.empty() ? "" : "not read: " + f.notread);
    }
}

// The older DXF versions escape what their code page lacks (\U+5207); the newer hold UTF-8:
// every version gives the text ezdxf was given.
TEST_F(ToolFilesTest, EzdxfTextInEveryVersion) {
    theEngine.m_import_text_mode = 2;
    for (const char* v : {"r12", "r2000", "r2010", "r2018"}) {
        SCOPED_TRACE(v);
        read_fresh(kImportData + "ezdxf_" + v + ".dxf");
        ASSERT_EQ(theEngine.m_remarks.size(), 1u);
        EXPECT_EQ(theEngine.m_remarks[0].text, "Ä ö 切割\n");  // a remark keeps its line end
    }
}

// Every legal spelling inside the subset reads as the plain one: white space of any kind
// after a tag's name and between attributes, and the numbers of a matrix and of path data
// split by blanks, commas, signs or a second decimal point, with a sign or an exponent.
TEST_F(ToolFilesTest, SvgSpellingsReadAlike) {
    const std::string plain = "<path stroke=\"#ff0000\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>";
    ASSERT_EQ(read_svg_text(plain), 0);
    const auto want = vertices();
    ASSERT_EQ(want.size(), 1u);
    const int pen = pline(0).sp;
    struct Case {
        const char* name;
        const char* open;
        const char* body;
    };
    const char* svg = "<svg width=\"100mm\" height=\"100mm\">";
    const Case cases[] = {
        {"line breaks after the names", "<svg\n   width=\"100mm\"\n   height=\"100mm\">",
         "<path\n   stroke=\"#ff0000\"\n   transform=\"matrix(1,0,0,-1,10,90)\"\n   d=\"M 1.5 2 L 20 0.5 L 20 30 Z\" />"},
        {"tabs and CR LF", "<svg\twidth=\"100mm\"\r\n\theight=\"100mm\">",
         "<path\tstroke=\"#ff0000\"\r\n\ttransform=\"matrix(1,0,0,-1,10,90)\"\td=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"matrix with blanks", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1 0 0 -1 10 90)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"matrix with commas and blanks", svg,
         "<path stroke=\"#ff0000\" transform=\" matrix ( 1, 0 ,0 , -1,10 , 90 ) \" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"matrix with signs as separators", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1+0+0-1+10+90)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"matrix with exponents", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1e0,0,0,-1E+0,1e1,9.0e+1)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"data with signs and points as separators", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M1.5+2L20 .5 20+30z\"/>"},
        {"data with a second decimal point", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M1.5,2,20,.5,20,30Z\"/>"},
        {"data with exponents", svg, "<path stroke=\"#ff0000\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M15e-1 2e0L2E1 5e-1L20 3e1Z\"/>"},
        {"upper-case colour", svg, "<path stroke=\"#FF0000\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
        {"three-digit colour", svg, "<path stroke=\"#f00\" transform=\"matrix(1,0,0,-1,10,90)\" d=\"M 1.5 2 L 20 0.5 L 20 30 Z\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        LinesSeen lines;
        ASSERT_EQ(read_svg_text(c.body, c.open), 0);
        ASSERT_EQ(pieces(), 1);
        const auto got = vertices();
        ASSERT_EQ(got[0].size(), want[0].size());
        for (size_t k = 0; k < want[0].size(); ++k) {
            EXPECT_NEAR(got[0][k].first, want[0][k].first, 1e-9) << k;
            EXPECT_NEAR(got[0][k].second, want[0][k].second, 1e-9) << k;
        }
        EXPECT_EQ(pline(0).sp, pen);
        EXPECT_TRUE(lines.with("not read").empty());
    }
}

// What lies outside the subset is passed over whole, never drawn in part or elsewhere, and
// the read ends with one line naming it by kind and count; what is inside is still read.
TEST_F(ToolFilesTest, SvgOutsideTheSubsetIsNamed) {
    const std::string inside = "<path stroke=\"#ff0000\" d=\"M 0 0 L 10 0\"/>";
    struct Case {
        const char* name;
        std::string body;
        const char* line;  // "" none
    };
    const Case cases[] = {
        {"shapes", "<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/><rect\nx=\"1\"/><circle r=\"2\"/><ellipse rx=\"1\"/>"
                   "<line x2=\"5\"/><polyline points=\"0 0 1 1\"/><polygon points=\"0 0 1 1 1 0\"/><text>A</text>",
         "not read: 2 rect, 1 circle, 1 ellipse, 1 line, 2 polyline or polygon, 1 text"},
        {"relative data after an absolute subpath", "<path d=\"M 50 50 L 60 50 m 5 5 l 5 5\"/>", "not read: 1 path with relative commands"},
        {"arcs and short curves", "<path d=\"M 50 50 A 5 5 0 0 1 60 50\"/><path d=\"M 50 50 Q 5 5 60 50\"/><path d=\"M 0 0 C 1 1 2 2 3 3 S 5 5 6 6\"/>",
         "not read: 1 path with arcs, 2 paths with S, Q or T curves"},
        {"other transforms", "<path transform=\"translate(10,10)\" d=\"M 50 50 L 60 50\"/>"
                             "<path transform=\"matrix(1,0,0,1,0,0) rotate(5)\" d=\"M 50 50 L 60 50\"/>",
         "not read: 2 transforms other than matrix"},
        {"a stroke in a style, after the data", "<path d=\"M 50 50 L 60 50 M 70 70 L 80 80\" style=\"fill:none;stroke:#00ff00\"/>",
         "not read: 1 path with a style stroke"},
        {"a stroke by name", "<path stroke=\"red\" d=\"M 50 50 L 60 50\"/>", "not read: 1 stroke other than #rrggbb"},
        {"a group with a transform, nested", "<g transform=\"scale(2)\"><path d=\"M 50 50 L 60 50\"/><g><rect/></g></g>",
         "not read: 1 g with transform"},
        {"uses placed by x, or of what was not read", "<defs><path id=\"t\" d=\"M 0 0 L 0 3\"/></defs><use xlink:href=\"#t\" x=\"5\"/>"
                                                      "<use xlink:href=\"#none\"/><use data-text=\"A\" xlink:href=\"#font_1\"/>",
         "not read: 1 use with x or y, 1 use of an element not read, 1 character of text not in outlines"},
        {"inside: stroke none in a style, fill-only style, z, clip paths and defs",
         "<path style=\"fill:#ffffff;stroke:none\" d=\"M 0 0 L 10 0 z\"/><clipPath id=\"c\"><rect/></clipPath><defs><circle r=\"1\"/></defs>"
         "<g id=\"layer1\">" + inside + "</g><g transform=\"scale(2)\"/>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        LinesSeen lines;
        ASSERT_EQ(read_svg_text(inside + c.body + inside), 0);
        lines.expect_not_read(c.line);
        // The two paths around the case, and nothing of what was passed over.
        ASSERT_GE(pieces(), 2);
        theEngine.update_extents(1);
        EXPECT_NEAR(theEngine.m_ext_min_x, 0, 1e-9);
        EXPECT_NEAR(theEngine.m_ext_max_x, 10, 1e-9);
        EXPECT_NEAR(theEngine.m_ext_max_y, 100, 1e-9);
    }
    // In Chinese.
    theEngine.new_document(nullptr);
    theEngine.m_language = 0;
    LinesSeen lines;
    ASSERT_EQ(read_svg_text("<rect/><path d=\"m 0 0 l 1 1\"/>"), 0);
    ASSERT_EQ(lines.with("未读取").size(), 1u);
    EXPECT_EQ(lines.with("未读取")[0], "未读取: 1 rect, 1 含相对命令的path");
}

std::string dxf_file(const std::string& header, const std::string& body) {
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}
std::string text_entity(const std::string& bytes) { return "0\nTEXT\n10\n0\n20\n0\n40\n5\n1\n" + bytes + "\n"; }

// Texts in the escapes and code pages of the writers: \U+ and \M+ escapes, the single-byte
// page the file names, its ANSI_936 by the encoding setting, UTF-8 in the newer versions.
TEST_F(ToolFilesTest, DxfTextEncodings) {
    theEngine.m_import_text_mode = 2;
    theEngine.m_import_encoding = 0;
    const std::string r12 = "9\n$ACADVER\n1\nAC1009\n", r2010 = "9\n$ACADVER\n1\nAC1024\n";
    struct Case {
        const char* name;
        std::string file;
        const char* text;
    };
    const Case cases[] = {
        {"\\U+ escapes", dxf_file(r12, text_entity("\\U+5207\\U+5272 \\U+00C4")), "切割 Ä"},
        {"\\M+ escape in code page 936", dxf_file(r12, text_entity("\\M+5D6D0")), "中"},
        {"ANSI_1252", dxf_file(r12 + "9\n$DWGCODEPAGE\n3\nANSI_1252\n", text_entity("\xC4 \xF6")), "Ä ö"},
        {"ANSI_1251", dxf_file(r12 + "9\n$DWGCODEPAGE\n3\nANSI_1251\n", text_entity("\xC4\xE0")), "Да"},
        {"ANSI_936 as the setting says", dxf_file(r12 + "9\n$DWGCODEPAGE\n3\nANSI_936\n", text_entity("\xD6\xD0")), "中"},
        {"UTF-8 Latin and CJK", dxf_file(r2010 + "9\n$DWGCODEPAGE\n3\nANSI_1252\n", text_entity("Ä ö 中")), "Ä ö 中"},
        // A TEXT has no backslash codes of its own: it shows what stands there.
        {"a doubled backslash stays", dxf_file(r12, text_entity("a\\\\U+0041")), "a\\\\U+0041"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(vorn::read_dxf_data(theEngine, c.file), 0);
        ASSERT_EQ(theEngine.m_remarks.size(), 1u);
        std::string got = theEngine.m_remarks[0].text;
        EXPECT_EQ(got.substr(0, got.find_last_not_of('\n') + 1), c.text);
    }
}

// An INSERT's attribute values are not drawn: each one that would show is named on the read's
// "not read" line, wherever the INSERT stands, and nothing around it changes: the geometry
// after its SEQEND is read and keeps the pen it has without it.
TEST_F(ToolFilesTest, DxfAttributesAreNamed) {
    const std::string block = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n"
                              "0\nENDBLK\n0\nENDSEC\n";
    auto attrib = [](const std::string& groups) { return "0\nATTRIB\n8\n0\n62\n200\n10\n1\n20\n1\n40\n3\n2\nTAG\n" + groups; };
    auto insert = [](const std::string& attribs) { return "0\nINSERT\n2\nB\n66\n1\n10\n20\n20\n0\n" + attribs + "0\nSEQEND\n"; };
    const std::string shown = attrib("1\nA-1\n70\n0\n"), line = "0\nLINE\n62\n201\n10\n0\n20\n9\n11\n5\n21\n9\n";
    auto file = [&](const std::string& blocks, const std::string& entities) {
        return blocks + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    };
    struct Case {
        const char* name;
        std::string file;
        int text_mode;
        const char* line;  // "" none
    };
    const Case cases[] = {
        {"two values after one insert", file(block, insert(shown + attrib("1\nB 2\n")) + line), 2, "not read: 2 ATTRIB"},
        {"texts drawn as outlines", file(block, insert(shown) + line), 0, "not read: 1 ATTRIB"},
        {"invisible or empty values", file(block, insert(attrib("1\nA-1\n70\n1\n") + attrib("1\n  \n")) + line), 2, ""},
        {"texts skipped by the text mode", file(block, insert(shown) + line), 1, ""},
        {"an insert inside a block",
         file("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDBLK\n"
              "0\nBLOCK\n2\nC\n10\n0\n20\n0\n" + insert(shown) + "0\nENDBLK\n0\nENDSEC\n",
              "0\nINSERT\n2\nC\n10\n20\n20\n0\n" + line),
         2, "not read: 1 ATTRIB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_import_text_mode = c.text_mode;
        LinesSeen lines;
        ASSERT_EQ(vorn::read_dxf_data(theEngine, c.file), 0);
        lines.expect_not_read(c.line);
        // The block's line placed by the insert, and the line after it with the pen of the
        // second colour beyond the slots that the file met (the first is colour 7 of the block's
        // line, on layer "0", which the file does not list): the value's colour 200 is not one.
        ASSERT_EQ(pieces(), 2);
        EXPECT_EQ(theEngine.m_remarks.size(), 0u);
        theEngine.m_other_colors.clear();
        EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(7));
        EXPECT_EQ(pline(1).sp, theEngine.pen_for_color(201));
    }
    // A value the data ends inside: the file is cut short and refused, and nothing is named.
    theEngine.new_document(nullptr);
    theEngine.m_import_text_mode = 2;
    LinesSeen lines;
    EXPECT_EQ(vorn::read_dxf_data(theEngine, block + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n66\n1\n" + attrib("1\nA")), 1);
    EXPECT_TRUE(lines.with("not read").empty());
    EXPECT_EQ(pieces(), 0);
    // In Chinese.
    theEngine.new_document(nullptr);
    theEngine.m_language = 0;
    ASSERT_EQ(vorn::read_dxf_data(theEngine, file(block, insert(shown))), 0);
    ASSERT_EQ(lines.with("未读取").size(), 1u);
    EXPECT_EQ(lines.with("未读取")[0], "未读取: 1 ATTRIB");
}

// Entities outside a DXF method's subset (a HATCH, a DIMENSION, a SOLID, ...) were passed over
// without a word, by the older method every one: each is named by kind and count on the read's
// "not read" line, a block's once when the drawing first places it (itself or through another
// block), and what carries nothing to cut is not named. What is read stays read.
TEST_F(ToolFilesTest, DxfEntitiesOutsideTheSubsetAreNamed) {
    theEngine.m_import_text_mode = 2;
    const std::string line = "0\nLINE\n62\n1\n10\n0\n20\n0\n11\n5\n21\n0\n";
    const std::string hatch = "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n", solid = "0\nSOLID\n10\n0\n20\n0\n11\n1\n21\n0\n";
    auto block = [&](const std::string& name, const std::string& body) {
        return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
    };
    auto insert = [](const std::string& name) { return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n20\n20\n0\n"; };
    auto file = [&](const std::string& blocks, const std::string& entities) {
        return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + line +
               "0\nENDSEC\n0\nEOF\n";
    };
    std::string many_kinds;
    for (int k = 1; k <= 26; ++k) many_kinds += "0\nKIND" + std::to_string(k) + "\n8\n0\n";
    struct Case {
        const char* name;
        std::string file;
        const char* line;      // "" none
        const char* line_old;  // the older method's, when it differs
    };
    const Case cases[] = {
        {"kinds in the drawing", file("", hatch + solid + "0\nDIMENSION\n2\n*D0\n" + solid + "0\n3DFACE\n"),
         "not read: 1 HATCH, 2 SOLID, 1 DIMENSION, 1 3DFACE", nullptr},
        {"a block placed twice, once", file(block("B", line + hatch), insert("B") + insert("B")), "not read: 1 HATCH", nullptr},
        {"a block of nothing read", file(block("H", hatch + hatch), insert("H")), "not read: 2 HATCH", nullptr},
        {"a block placed through another", file(block("A", line + hatch) + block("C", insert("A") + solid), insert("C")),
         "not read: 1 SOLID, 1 HATCH", nullptr},
        {"blocks nothing places, a dimension's among them",
         file(block("U", line + hatch) + block("*D0", line + solid), "0\nDIMENSION\n2\n*D0\n"), "not read: 1 DIMENSION",
         nullptr},
        {"blocks that place each other", file(block("P", insert("Q") + hatch) + block("Q", insert("P") + solid), insert("P")),
         "not read: 1 HATCH, 1 SOLID", nullptr},
        {"nothing to cut", file(block("V", line + "0\nATTDEF\n1\nX\n2\nTAG\n70\n0\n"),
                                "0\nVIEWPORT\n10\n0\n20\n0\n" + insert("V") + "66\n1\n0\nSEQEND\n"),
         "", nullptr},
        {"texts", file("", "0\nTEXT\n10\n0\n20\n0\n40\n5\n1\nA\n0\nMTEXT\n10\n0\n20\n0\n40\n5\n1\nB\n"), "",
         "not read: 1 TEXT, 1 MTEXT"},
        {"attribute values and a definition in the drawing, shown and hidden",
         file(block("B", line), insert("B") + "66\n1\n0\nATTRIB\n1\nV\n2\nT\n70\n0\n0\nATTRIB\n1\nV\n2\nT\n70\n1\n0\nSEQEND\n" +
                                    "0\nATTDEF\n1\nV\n2\nTAG\n70\n0\n0\nATTDEF\n1\nV\n2\nTAG\n70\n1\n"),
         "not read: 1 ATTRIB, 1 ATTDEF", nullptr},
        {"kinds a broken file spells", file("", "0\nHATCH \n0\nHA\xFFTCH\n0\n" + std::string(60, 'X') + "\n"),
         "not read: 1 HATCH, 2 entity of unknown kind", nullptr},
        {"more kinds than a line names", file("", many_kinds),
         "not read: 1 KIND1, 1 KIND2, 1 KIND3, 1 KIND4, 1 KIND5, 1 KIND6, 1 KIND7, 1 KIND8, 1 KIND9, 1 KIND10, 1 KIND11, "
         "1 KIND12, 1 KIND13, 1 KIND14, 1 KIND15, 1 KIND16, 1 KIND17, 1 KIND18, 1 KIND19, 1 KIND20, 1 KIND21, 1 KIND22, "
         "1 KIND23, 1 KIND24, 2 entity of another kind",
         nullptr},
    };
    for (bool old : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (old ? ", old method" : ""));
            theEngine.new_document(nullptr);
            LinesSeen lines;
            ASSERT_EQ(old ? vorn::read_dxf_old_data(theEngine, c.file) : vorn::read_dxf_data(theEngine, c.file), 0);
            lines.expect_not_read(old && c.line_old ? c.line_old : c.line);
            // The LINE after them is read with its own pen.
            ASSERT_GE(pieces(), 1);
            EXPECT_EQ(pline(pieces() - 1).sp, theEngine.pen_for_color(1));
        }
    }
    // ezdxf's file of them, by the older method too: the line its facts give.
    std::string want;
    for (const ToolFact& f : tool_facts())
        if (f.file == "ezdxf_skipped_r2000.dxf") want = "not read: " + f.notread;
    ASSERT_FALSE(want.empty());
    {
        theEngine.new_document(nullptr);
        LinesSeen lines;
        ASSERT_EQ(theEngine.read_dxf_old(kImportData + "ezdxf_skipped_r2000.dxf"), 0);
        lines.expect_not_read(want);
        EXPECT_GE(pieces(), 3);
    }
    // A refused read names nothing; in Chinese the kinds keep the file's names.
    theEngine.new_document(nullptr);
    LinesSeen lines;
    EXPECT_EQ(vorn::read_dxf_old_data(theEngine, "0\nSECTION\n2\nENTITIES\n" + hatch + "0\nLINE\n10\nx\n"), 1);
    EXPECT_TRUE(lines.with("not read").empty());
    theEngine.m_language = 0;
    for (bool old : {false, true}) {
        const std::string f = file(block("B", hatch), insert("B"));
        ASSERT_EQ(old ? vorn::read_dxf_old_data(theEngine, f) : vorn::read_dxf_data(theEngine, f), 0);
    }
    EXPECT_EQ(lines.with("未读取"), std::vector<std::string>(2, "未读取: 1 HATCH"));
}

// "Ä ö" in an R2010 file were cut as "????" without a word: the built-in font draws the
// Latin-1 letter, and a character that no loaded font has is named with what the read passed
// over, whatever its script, and nothing stands in for it.
TEST_F(ToolFilesTest, DxfCharactersWithoutAGlyphAreNamedNotCut) {
    theEngine.m_import_text_mode = 0;
    theEngine.m_big_font_choice = 0;
    LinesSeen lines;
    ASSERT_EQ(vorn::read_dxf_data(theEngine, dxf_file("9\n$ACADVER\n1\nAC1024\n", text_entity("中"))), 0);
    EXPECT_EQ(lines.with("not read"), std::vector<std::string>{"not read: 1 characters without a glyph: 中"});
    EXPECT_EQ(pieces(), 0);  // no '?' drawn in its place
    theEngine.new_document(nullptr);
    ASSERT_EQ(vorn::read_dxf_data(theEngine, dxf_file("9\n$ACADVER\n1\nAC1024\n", text_entity("Ä"))), 0);
    EXPECT_EQ(pieces(), 1);
    // The guard: "A?" keeps its own question mark.
    theEngine.new_document(nullptr);
    ASSERT_EQ(vorn::read_dxf_data(theEngine, dxf_file("9\n$ACADVER\n1\nAC1024\n", text_entity("?"))), 0);
    EXPECT_GT(pieces(), 0);
}

// pstoedit's R12 polylines all came out with one pen, and one whose vertices name no layer got
// pen 0: a vertex without layer or colour takes its POLYLINE's, one with them keeps its own.
TEST_F(ToolFilesTest, OldStylePolylineVerticesTakeThePolylinesPaint) {
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nCUT\n70\n0\n62\n3\n0\nENDTAB\n0\nENDSEC\n";
    auto polyline = [](const std::string& head, const std::string& v1, const std::string& v2) {
        return "0\nPOLYLINE\n" + head + "66\n1\n0\nVERTEX\n" + v1 + "10\n0\n20\n0\n0\nVERTEX\n" + v2 + "10\n10\n20\n0\n0\nSEQEND\n";
    };
    struct Case {
        const char* name;
        std::string entity;
        int colour;  // of the polyline's one segment
    };
    const Case cases[] = {
        {"colour on the polyline, vertices on layer 0", polyline("8\n0\n62\n1\n", "8\n0\n", "8\n0\n"), 1},
        {"colour on the polyline, vertices bare", polyline("8\n0\n62\n5\n", "", ""), 5},
        {"layer on the polyline, vertices bare", polyline("8\nCUT\n", "", ""), 3},
        {"vertices with their own colour", polyline("8\nCUT\n62\n1\n", "62\n4\n", "62\n4\n"), 4},
        {"vertices on a layer of their own", polyline("8\n0\n", "8\nCUT\n", "8\nCUT\n"), 3},
    };
    for (bool old : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (old ? ", old method" : ""));
            theEngine.new_document(nullptr);
            const std::string file = tables + "0\nSECTION\n2\nENTITIES\n" + c.entity + "0\nENDSEC\n0\nEOF\n";
            ASSERT_EQ(old ? vorn::read_dxf_old_data(theEngine, file) : vorn::read_dxf_data(theEngine, file), 0);
            ASSERT_EQ(pieces(), 1);
            EXPECT_EQ(pline(0).sp, theEngine.pen_for_color(c.colour));
        }
    }
}

}  // namespace
