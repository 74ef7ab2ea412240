// What a read leaves uncut without the operator choosing it, named on the read line: colours
// past the pen table and DXF layers without colour (counted as the polylines that reach the
// drawing, by every reader that maps colours to pens), and a DXF unit that is not applied.
// Fixtures from make_read_losses.py (svgwrite and ezdxf).
#include <string>

#include "import/not_read.h"
#include "import_fixture.h"
#include "machine/feedback.h"
#include "machine/left_out.h"
#include "machine/transfer.h"

namespace {

const std::string kLossFiles = std::string(VORN_TEST_DATA) + "/import/";

class ReadLossesTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_language = 2;
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_smooth_del_mid = 0;
    }
};

enum class LossReader { svg, dxf, dxf_old };

// A fixture of this folder by its name, or a file by its whole path.
int read_loss_file(LossReader m, const std::string& file) {
    theEngine.new_document(nullptr);
    vorn::reset_not_read();
    const std::string path = file.starts_with("/") ? file : kLossFiles + file;
    if (m == LossReader::svg) return theEngine.read_svg(path);
    if (m == LossReader::dxf) return theEngine.read_dxf(path);
    return vorn::read_dxf_old_data(theEngine, data_file(path));
}

// Four lines on a red layer and three on a layer the table lists without a colour.
const char* const kListedBareLayer =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRED\n70\n0\n62\n1\n0\nLAYER\n2\nLayer 1\n70\n0\n"
    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nRED\n10\n0\n20\n0\n11\n10\n21\n0\n0\nLINE\n8\nRED\n10\n0\n20\n5\n11\n10\n21\n5\n"
    "0\nLINE\n8\nRED\n10\n0\n20\n10\n11\n10\n21\n10\n0\nLINE\n8\nRED\n10\n0\n20\n15\n11\n10\n21\n15\n"
    "0\nLINE\n8\nLayer 1\n10\n0\n20\n20\n11\n10\n21\n20\n0\nLINE\n8\nLayer 1\n10\n0\n20\n25\n11\n10\n21\n25\n"
    "0\nLINE\n8\nLayer 1\n10\n0\n20\n30\n11\n10\n21\n30\n0\nENDSEC\n0\nEOF\n";

// The polylines of the drawing on each pen; a marking pen that outlived the read fails here.
std::vector<int> plines_by_pen() {
    std::vector<int> n(20, 0);
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) {
            EXPECT_TRUE(pl->sp >= 0 && pl->sp < 20) << pl->sp;
            if (pl->sp >= 0 && pl->sp < 20) ++n[static_cast<size_t>(pl->sp)];
        }
    return n;
}

}  // namespace

// Before, ten squares in ten colours read as ten polylines, five of them on pen 0 that no line
// named; a DXF layer without colour put its lines on pen 0 alike. A layer the table does not
// list at all ("Layer 1" of ezdxf's R12 file) has CAD's colour 7 and is cut with its pen.
TEST_F(ReadLossesTest, PenZeroByRuleIsCountedAndNamed) {
    const std::string listed_bare = fixture("listed_bare_layer.dxf", kListedBareLayer);
    const std::string five_colours =
        "pen 0, not cut: 5 polylines in 5 colours beyond the pen table (#ff00ff, #808080, #00ff80, #0080ff, ...); "
        "'other colours one pen' cuts them with pen 4";
    const std::string bare_layer = "pen 0, not cut: 3 polylines on layer 'Layer 1', which has no colour";
    struct Case {
        const char* name;
        LossReader method;
        std::string file;
        int one_pen;      // "other colours one pen"
        int pen0, pen4;   // polylines on pen 0 and on pen 4 after the read
        std::string said; // the pen-0 part of the read line, "" none
        int pen5 = -1;    // polylines on pen 5, the first colour past the keys; -1 not looked at
    } cases[] = {
        {"svg", LossReader::svg, "svgwrite_ten_colours.svg", 0, 5, 0, five_colours},
        {"svg, one pen", LossReader::svg, "svgwrite_ten_colours.svg", 1, 0, 10, ""},
        {"true colours", LossReader::dxf, "ezdxf_ten_colours.dxf", 0, 5, 0, five_colours},
        {"true colours, older method", LossReader::dxf_old, "ezdxf_ten_colours.dxf", 0, 5, 0, five_colours},
        {"true colours, one pen", LossReader::dxf, "ezdxf_ten_colours.dxf", 1, 0, 10, ""},
        {"layer without colour", LossReader::dxf, listed_bare, 0, 3, 0, bare_layer},
        {"layer without colour, older method", LossReader::dxf_old, listed_bare, 0, 3, 0, bare_layer},
        {"layer without colour, one pen", LossReader::dxf, listed_bare, 1, 0, 3, ""},
        {"layer not listed", LossReader::dxf, "ezdxf_bare_layer.dxf", 0, 0, 0, "", 3},
        {"layer not listed, older method", LossReader::dxf_old, "ezdxf_bare_layer.dxf", 0, 0, 0, "", 3},
        {"layer not listed, one pen", LossReader::dxf, "ezdxf_bare_layer.dxf", 1, 0, 3, "", 0},
        {"only a layer not listed", LossReader::dxf, "ezdxf_only_bare_layer.dxf", 0, 0, 0, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_other_colors_one_pen = c.one_pen;
        ASSERT_EQ(read_loss_file(c.method, c.file), 0);
        const std::vector<int> pens = plines_by_pen();
        EXPECT_EQ(pens[0], c.pen0);
        EXPECT_EQ(pens[4], c.pen4);
        if (c.pen5 >= 0) {
            EXPECT_EQ(pens[5], c.pen5);
        }
        EXPECT_EQ(vorn::pen_zero().plines(), c.pen0);
        EXPECT_EQ(vorn::pen_zero().text(2), c.said);
        const std::string line = drawing_summary(theEngine);
        EXPECT_EQ(line.find("; pen 0") != std::string::npos, !c.said.empty()) << line;
        if (!c.said.empty()) {
            EXPECT_NE(line.find(c.said), std::string::npos) << line;
        }
    }
    // DXF colour numbers are named as such.
    std::string numbers = "0\nSECTION\n2\nENTITIES\n";
    for (int c = 30; c <= 36; ++c)
        numbers += "0\nLINE\n62\n" + std::to_string(c) + "\n10\n0\n20\n" + std::to_string(c) + "\n11\n10\n21\n" +
                   std::to_string(c) + "\n";
    ASSERT_EQ(read_dxf_text(numbers + "0\nENDSEC\n0\nEOF\n"), 0);
    EXPECT_EQ(vorn::pen_zero().text(2),
              "pen 0, not cut: 2 polylines in 2 colours beyond the pen table (colour 35, colour 36); 'other colours one "
              "pen' cuts them with pen 4");
    // The first five further colours keep their pens 5 to 9.
    theEngine.m_other_colors_one_pen = 0;
    ASSERT_EQ(read_loss_file(LossReader::svg, "svgwrite_ten_colours.svg"), 0);
    const std::vector<int> pens = plines_by_pen();
    for (int p = 5; p <= 9; ++p) EXPECT_EQ(pens[static_cast<size_t>(p)], 1) << p;
    EXPECT_NE(vorn::pen_zero().text(1).find("笔0, 不切割: 5 条线"), std::string::npos) << vorn::pen_zero().text(1);
}

// The operator's own pen 0 for a key colour is no loss to name; a line on a layer that is
// switched off is not drawn at all, as a CAD plot leaves it out, and named as not read.
TEST_F(ReadLossesTest, PenZeroTheOperatorChoseIsNotNamed) {
    const std::string lines = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nOFF\n70\n0\n62\n-3\n0\nENDTAB\n0\n"
                              "ENDSEC\n0\nSECTION\n2\nENTITIES\n"
                              "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n11\n10\n21\n0\n"
                              "0\nLINE\n8\nOFF\n10\n0\n20\n5\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n";
    theEngine.m_color_pen[1] = 0;
    ASSERT_EQ(read_dxf_text(lines), 0);
    EXPECT_EQ(plines_by_pen()[0], 1);
    EXPECT_EQ(vorn::pen_zero().plines(), 0);
    EXPECT_EQ(vorn::pen_zero().text(2), "");
    EXPECT_EQ(vorn::not_read().reported, "not read: 1 entities on layers switched off, frozen or not plotted, not cut");
}

// A file of endless layer names without colour names the first sixteen and counts the rest
// together; a name in another encoding or with control bytes reaches the line as "?".
TEST_F(ReadLossesTest, ManyBareLayersStayOneShortLine) {
    std::string layers, body;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "L" + std::to_string(i) + (i == 0 ? "\xD6\xD0\x01" : "");
        layers += "0\nLAYER\n2\n" + name + "\n70\n0\n";
        body += "0\nLINE\n8\n" + name + "\n10\n" + std::to_string(i * 20) + "\n20\n0\n11\n" +
                std::to_string(i * 20 + 10) + "\n21\n0\n";
    }
    const std::string file = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n" + layers +
                             "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
    theEngine.m_import_encoding = 1;
    ASSERT_EQ(read_dxf_text(file), 0);
    const vorn::PenZero& z = vorn::pen_zero();
    EXPECT_EQ(z.plines(), 40);
    ASSERT_EQ(z.layers.size(), 17u);
    EXPECT_EQ(z.layers[0].name, "L0???");
    EXPECT_EQ(z.layers[16].name, "...");
    EXPECT_EQ(z.layers[16].plines, 24);
    EXPECT_LT(z.text(2).size(), 1000u);
}

// Before, an inch drawing was cut 25.4 times too small without a word; the unit is still not
// applied (the dxf rate setting scales), but the read line says so and the job ends as sent in
// part, for it is not cut at its size. Millimetres and no unit say nothing, and neither does a
// rate that makes the unit millimetres.
TEST_F(ReadLossesTest, DxfUnitNotAppliedIsNamed) {
    struct Case {
        const char* file;
        std::string said;
    } cases[] = {
        {"ezdxf_inches.dxf", "; units: inches ($INSUNITS 1) not applied; the dxf rate setting scales"},
        {"ezdxf_ten_colours.dxf", ""},  // $INSUNITS 4
        {"ezdxf_bare_layer.dxf", ""},   // R12: no $INSUNITS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (LossReader m : {LossReader::dxf, LossReader::dxf_old}) {
            ASSERT_EQ(read_loss_file(m, c.file), 0);
            const std::string line = drawing_summary(theEngine);
            EXPECT_EQ(line.find("units:") != std::string::npos, !c.said.empty()) << line;
            if (!c.said.empty()) {
                EXPECT_NE(line.find(c.said), std::string::npos) << line;
            }
        }
    }
    // Drawn as the file's numbers: 230 x 110, not 5842 x 2794.
    for (LossReader m : {LossReader::dxf, LossReader::dxf_old}) {
        theEngine.m_arc_radius_factor = 1;
        ASSERT_EQ(read_loss_file(m, "ezdxf_inches.dxf"), 0);
        theEngine.update_extents(1);
        EXPECT_NEAR(theEngine.m_ext_max_x - theEngine.m_ext_min_x, 230, 1e-6);
        EXPECT_EQ(left_out_report(theEngine, JobRecord{}),
                  "sent in part, left out: units: inches ($INSUNITS 1) not applied; the dxf rate setting scales");
        // A dxf rate of 25.4 cuts the inch drawing at its size: nothing to name.
        theEngine.m_arc_radius_factor = 25.4;
        ASSERT_EQ(read_loss_file(m, "ezdxf_inches.dxf"), 0);
        theEngine.update_extents(1);
        EXPECT_NEAR(theEngine.m_ext_max_x - theEngine.m_ext_min_x, 230 * 25.4, 1e-6);
        EXPECT_EQ(drawing_summary(theEngine).find("units:"), std::string::npos);
        EXPECT_EQ(left_out_report(theEngine, JobRecord{}), "");
    }
    theEngine.m_arc_radius_factor = 1;
    ASSERT_EQ(read_loss_file(LossReader::dxf, "ezdxf_inches.dxf"), 0);
    theEngine.m_language = 1;
    EXPECT_NE(drawing_summary(theEngine).find("单位: 英寸 ($INSUNITS 1) 未采用"), std::string::npos);
}

// A hot folder reads file after file with each format's own reader: what one file lost must not
// be told of the next, or a whole job would end "sent in part".
TEST_F(ReadLossesTest, NextReadStartsWithoutTheLastOnesLosses) {
    // In inches, a line on a layer the file gives no colour, and a HATCH.
    const std::string lossy = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
                              "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nBARE\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
                              "0\nSECTION\n2\nENTITIES\n"
                              "0\nLINE\n8\nBARE\n10\n0\n20\n0\n11\n10\n21\n0\n0\nHATCH\n8\n0\n0\nENDSEC\n0\nEOF\n";
    const std::string hpgl = fixture("whole.plt", "IN;SP1;PU0,0;PD400,0,400,400;");
    const std::string zzf = kLossFiles + "handwritten.zzf";
    for (const std::string& next : {hpgl, zzf}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(read_dxf_text(lossy), 0);
        ASSERT_EQ(vorn::not_read().reported, "not read: 1 HATCH");
        ASSERT_EQ(vorn::pen_zero().plines(), 1);
        ASSERT_NE(vorn::units_text(2), "");
        theEngine.new_document(nullptr);
        ASSERT_EQ(theEngine.read_by_extension(next, static_cast<int>(ImportFrom::hot_folder)), 0);
        EXPECT_EQ(vorn::not_read().reported, "");
        EXPECT_EQ(vorn::pen_zero().plines(), 0);
        EXPECT_EQ(vorn::units_text(2), "");
    }
}
