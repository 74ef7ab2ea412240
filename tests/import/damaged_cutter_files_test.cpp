// Damaged copies of the NC, cutter and HPGL fixtures read by the NC reader and the older HPGL
// method: every prefix and copies with bytes changed at random places load without a crash,
// a hang or a sanitizer report, and a refused copy leaves the drawing as it was.
#include <functional>
#include <random>

#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

const std::string kDirDamagedCutter = std::string(VORN_TEST_DATA) + "/import/";

// Bytes that matter to these grammars: statement letters, digits, signs, separators, ends.
const char kNasty[] = {'\n', '*', '-', '9', '0', '.', ',', ';', 'G', 'M', 'X', 'Y', 'L', ' ', '\0', 0x1a, 0x03};

using Reader = std::function<int(std::string_view)>;

class DamagedCutterTest : public ImportTest {
protected:
    // Reads onto a kept drawing: a refused read must leave it as it was.
    void read(const Reader& reader, std::string_view bytes) {
        theEngine.new_document(nullptr);
        theEngine.m_add_file = 0;
        Cpline kept = make_pline({{0, 0}, {5, 5}}, 1);
        theEngine.add_pline(kept);
        theEngine.end_edit(1);
        std::string before = drawing_bytes();
        theEngine.m_add_file = append_;
        append_ = !append_;
        int rc = reader(bytes);
        EXPECT_TRUE(rc == 0 || rc == 1 || rc == -2) << rc;
        if (rc != 0) {
            EXPECT_EQ(drawing_bytes(), before);
        }
        theEngine.end_edit(1);
    }
    void prefixes(const Reader& reader, const std::string& data) {
        for (size_t n = 0; n <= data.size(); ++n) read(reader, std::string_view(data).substr(0, n));
    }
    void flips(const Reader& reader, const std::string& data, int count, unsigned seed) {
        std::mt19937 rng(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (int i = 0; i < count && !data.empty(); ++i) {
            std::string copy = data;
            for (int k = 0; k < 3; ++k) {
                size_t at = rng() % copy.size();
                copy[at] = rng() % 2 ? kNasty[rng() % sizeof kNasty] : static_cast<char>(rng() % 256);
            }
            read(reader, copy);
        }
    }

private:
    int append_ = 0;
};

Reader nc_reader(int dialect, double scale) {
    return [dialect, scale](std::string_view b) { return vorn::read_nc_data(theEngine, b, dialect, scale); };
}

}  // namespace

TEST_F(DamagedCutterTest, CutterFixturesPrefixesAndFlips) {
    theEngine.m_show_nc_label = 1;
    const struct {
        const char* file;
        int dialect;
        double scale;
    } files[] = {{"handwritten_nc.nc", 0, 1}, {"handwritten_gbr.gbr", 1, 1}, {"handwritten_ger.ger", 2, 2.54},
                 {"handwritten_cut.cut", 2, 1}};
    unsigned seed = 31;
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::string data;
        ASSERT_EQ(vorn::read_file(kDirDamagedCutter + f.file, &data), vorn::ReadResult::ok);
        Reader r = nc_reader(f.dialect, f.scale);
        for (int arc_mode : {0, 1}) {
            theEngine.m_arc_mode = arc_mode;
            prefixes(r, data);
            flips(r, data, 300, seed++);
        }
    }
}

TEST_F(DamagedCutterTest, OldHpglPrefixesAndFlips) {
    std::string real;
    ASSERT_EQ(vorn::read_file(kDirDamagedCutter + "pstoedit_sample.hpgl", &real), vorn::ReadResult::ok);
    const std::string inline_file =
        "IN;SP1;PU400,400;PD800,400,800,800;PU;PR;PD10 20 30 40;PA0,0;AA0,4000,90;CI400;SP3;SI0.2,0.3;DI0,1;"
        "LBpen PD400,0\x03;PUPA0,0;PDAA0,40,2.5;PDCI40,5;";
    Reader r = [](std::string_view b) { return vorn::read_hpgl_old_data(theEngine, b); };
    for (int text : {0, 2}) {
        theEngine.m_import_text_mode = text;
        prefixes(r, inline_file);
        flips(r, inline_file, 300, 41 + text);
    }
    prefixes(r, real.substr(0, 3000));
    flips(r, real, 200, 43);
}

TEST_F(DamagedCutterTest, HugeValuesStayBounded) {
    // Values no writer makes: huge radii, arcs of huge increments, a label with no end.
    Reader nc = nc_reader(0, 1);
    read(nc, "G00 X0 Y0\nG02 X1 Y1 I99999999999 J0\nG91\nG03 X99999999999 Y99999999999 R99999999999\n");
    read(nc, "M15*X0Y0M43*L " + std::string(100000, 'Q'));
    read(nc_reader(1, 1), "M15*M43*" + std::string(50000, '*'));
    Reader old = [](std::string_view b) { return vorn::read_hpgl_old_data(theEngine, b); };
    read(old, "PU0,0;PD;AA0,40,99999999999;CI99999999999999;PU;");
    theEngine.m_near_dist = 0;
    read(old, "PU0,0;CI400;");
    theEngine.m_arc_mode = 1;
    read(nc, "G00 X0 Y0\nG02 X20 Y0 I10 J0\nG91\nG03 X10 Y10 R10\n");
}

// Found by dxf_fuzz: an ellipse whose start parameter lies far beyond its end made the point
// count of the current method overflow before it was bounded.
TEST_F(DamagedCutterTest, EllipseWithFarParametersStaysBounded) {
    const std::string ell = "0\nELLIPSE\n10\n0\n20\n0\n11\n1\n21\n0\n40\n0.5\n41\n1e20\n42\n0\n";
    const std::string drawing = "0\nSECTION\n2\nENTITIES\n" + ell + "0\nENDSEC\n0\nEOF\n";
    const std::string block = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nE\n10\n0\n20\n0\n" + ell +
                              "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nE\n0\nENDSEC\n";
    for (const std::string* f : {&drawing, &block}) {
        read([](std::string_view b) { return vorn::read_dxf_data(theEngine, b); }, *f);
        read([](std::string_view b) { return vorn::read_dxf_old_data(theEngine, b); }, *f);
    }
}
