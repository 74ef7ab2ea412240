// Damaged copies of every fixture: each prefix (a file cut off anywhere) and copies with
// bytes changed at random places load without a crash, a hang or a sanitizer report. What
// they read into is not checked; that the reader comes back with a result is.
#include <random>

#include "import/frame.h"
#include "import_fixture.h"
#include "platform/files.h"

namespace {

const std::string kDirDamaged = std::string(VORN_TEST_DATA) + "/import/";

// Small inline fixtures that reach every command and entity kind between them.
const char* const kHpgl[] = {
    "IN;SP1;PU400,400;PD800,400,800,800;PU;PA0,0;PD;AA0,4000,90;CI400;AT4000,2000;TB1,40,20;"
    "SI0.2,0.3;DI0,1;DT#;LBA;B#S#2;SP3;PD10, 20;PU;",
    "G0 0 L400 0 L400 400 MK5,5,4000,2000; G-800 800 L1200 -800 LBabc;",
};

const char* const kDamagedDxf =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n1\n20\n1\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5\n21\n5\n"
    "0\nINSERT\n2\nC\n10\n1\n20\n2\n41\n-1\n50\n30\n0\nENDBLK\n0\nBLOCK\n2\nC\n0\nCIRCLE\n10\n0\n20\n0\n40\n2\n"
    "0\nELLIPSE\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n0\n42\n3\n230\n-1\n0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n9\n20\n9\n41\n2\n42\n-2\n"
    "0\nARC\n10\n0\n20\n0\n40\n5\n50\n350\n51\n10\n0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n"
    "0\nPOLYLINE\n70\n1\n0\nVERTEX\n8\n3\n10\n0\n20\n0\n42\n0.5\n0\nVERTEX\n10\n5\n20\n5\n0\nSEQEND\n"
    "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
    "10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n2\n10\n3\n20\n0\n0\nPOINT\n10\n1\n20\n1\n0\nTEXT\n1\nX\n0\nENDSEC\n0\nEOF\n";

// Bytes a damaged file most often holds where it matters: line ends, signs, digits, the
// end-of-data byte, command letters.
const char kNastyDamaged[] = {'\n', '\r', '-', '9', '0', '.', ',', ';', 0x1a, 0x03, 'P', 'D', 'A', ' ', '\0'};

class DamagedTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_import_text_mode = 2;
    }
    // Reads the bytes with the reader; the drawing is cleared by each read (appending off).
    static void read(bool is_dxf, std::string_view bytes) {
        int rc = is_dxf ? vorn::read_dxf_data(theEngine, bytes) : vorn::read_hpgl_data(theEngine, bytes, 1);
        EXPECT_TRUE(rc == 0 || rc == 1);
        theEngine.end_edit(1);
    }
    // Every prefix of small data, a spread of prefixes of large data.
    static void prefixes(bool is_dxf, const std::string& data, size_t max_cuts) {
        size_t step = std::max<size_t>(1, data.size() / max_cuts);
        for (size_t n = 0; n <= data.size(); n += step) read(is_dxf, std::string_view(data).substr(0, n));
    }
    static void flips(bool is_dxf, const std::string& data, int count, unsigned seed) {
        std::mt19937 rng(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (int i = 0; i < count && !data.empty(); ++i) {
            std::string copy = data;
            for (int k = 0; k < 3; ++k) {
                size_t at = rng() % copy.size();
                copy[at] = rng() % 2 ? kNastyDamaged[rng() % sizeof kNastyDamaged] : static_cast<char>(rng() % 256);
            }
            read(is_dxf, copy);
        }
    }
};

}  // namespace

TEST_F(DamagedTest, HpglPrefixesAndFlips) {
    for (const char* f : kHpgl) {
        prefixes(false, f, 100000);
        flips(false, f, 300, 7);
    }
    for (int splt = 0; splt <= 1; ++splt) {
        theEngine.m_splt = splt;
        flips(false, kHpgl[1], 200, 11);
    }
    theEngine.m_splt = 0;
    std::string real;
    ASSERT_EQ(vorn::read_file(kDirDamaged + "pstoedit_sample.hpgl", &real), vorn::ReadResult::ok);
    prefixes(false, real, 100000);
    flips(false, real, 300, 13);
}

TEST_F(DamagedTest, DxfPrefixesAndFlips) {
    prefixes(true, kDamagedDxf, 100000);
    flips(true, kDamagedDxf, 600, 17);
}

TEST_F(DamagedTest, WrittenDxfPrefixesAndFlips) {
    std::string real;
    ASSERT_EQ(vorn::read_file(kDirDamaged + "ezdxf_sample.dxf", &real), vorn::ReadResult::ok);
    prefixes(true, real, 1200);
    flips(true, real, 200, 19);
}

TEST_F(DamagedTest, HugeNumbersStayBounded) {
    // Values no writer makes: sweeps of many turns, radii and scales past any machine.
    read(false, "PU0,0;PD;AA0,40,99999999999;CI99999999999999999999;PU;");
    read(false, "PU0,0;PD;AA0,40," + std::string(400, '9') + ";PU;");
    // Three points nearly on a line, near and past where the circle through them overflows.
    const std::string far(300, '9');
    read(false, "PU0,0;PD;RT50000000,1,100000000,0;RT1,1," + far + ",0;RT" + far + "," + far + ",-" + far + ",1;PU;");
    // One whose circle lies past what a double holds is the line it nearly is, as a PD would draw.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_text("PU0,0;PD;RT1,1," + far + ",0;PU;"), 0);
    ASSERT_EQ(pieces(), 1);
    EXPECT_EQ(pline(0).points.size(), 2u);
    EXPECT_TRUE(pline(0).all_finite());
    read(true, "0\nSECTION\n2\nENTITIES\n0\nARC\n10\n0\n20\n0\n40\n1e300\n50\n-1e300\n51\n1e300\n"
               "0\nELLIPSE\n11\n1e300\n40\n1e300\n41\n-1e300\n42\n1e300\n0\nCIRCLE\n40\nnan\n0\nLWPOLYLINE\n10\n0\n20\n0\n"
               "42\n1e300\n10\n1\n20\n0\n0\nSPLINE\n71\n2147483647\n72\n1\n73\n1\n40\n0\n10\n0\n20\n0\n0\nENDSEC\n");
    theEngine.m_arc_mode = 1;
    read(false, "PU0,0;PD;AA0,40,99999999999;PU;");
}
