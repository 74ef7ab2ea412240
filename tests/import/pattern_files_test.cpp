// The hand-written JSON pattern and XML cut list of tests/data/import: what they hold as the
// open command reads them, the dump tool's JSON of them, and every prefix and damaged copy
// either read or refused with the drawing kept.
#include <cmath>

#include "document_json.h"
#include "import/frame.h"
#include "import_fixture.h"
#include "kept_state.h"
#include "platform/files.h"
#include "settings/settings_record.h"
#include "test_data.h"

namespace {

// A failed read is reported with the file name, but the helper still returns, since ASSERT cannot
// be used in a function that returns a value. An empty result would leave the damaged-copy loops
// with nothing to run.
std::string slurp_import_data(const std::string& name) {
    std::string s;
    EXPECT_EQ(vorn::read_file(kImportData + name, &s), vorn::ReadResult::ok) << name;
    return s;
}

// Goes through the choice by extension, unlike the damaged-copy test, which hands bytes straight
// to the two readers.
int open_file(const std::string& name) {
    return theEngine.read_by_extension(kImportData + name, static_cast<int>(ImportFrom::open));
}

// Checks the vertices only, not the chords between them. The count comes first, so a polyline of a
// few points that happen to lie on the circle does not pass. The ASSERT leaves this helper, not
// the test that called it.
void expect_circle(const Cpline& pl, double cx, double cy, double r) {
    ASSERT_GT(pl.count(), 8);
    for (const Cpt& p : pl.points) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-6);
}

}  // namespace

class PatternFilesTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // Set after the base SetUp, so these values stand over whatever it left.
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_auto_del_near = 0;
        theEngine.m_text_height = 10;
    }
};

TEST_F(PatternFilesTest, PatternHoldsItsTwoPlacedBlocks) {
    ASSERT_EQ(open_file("handwritten_pattern.json"), 0);
    // Pieces 0 to 4 come from Front, 5 and 6 from Back; the indexes below rely on this order.
    // Back's corners follow x' = 650 - x, y' = y - 25, so (250, 300) lands on (400, 275).
    ASSERT_EQ(pieces(), 7);
    // Front, size M, as written.
    expect_points(pline(0), {{0, 0}, {300, 0}, {300, 400}, {150, 450}, {0, 400}, {0, 0}});
    EXPECT_EQ(pline(0).sp, 1);
    EXPECT_EQ(static_cast<uint32_t>(pline(0).tag), Cengine::garment_size_code("M"));
    expect_points(pline(1), {{150, 50}, {150, 350}});
    EXPECT_EQ(pline(1).sp, 2);
    expect_points(pline(2), {{0, 380}, {300, 380}});
    EXPECT_EQ(pline(2).sp, 3);
    // Both holes are polylines of one piece, hence the second index of pline below.
    ASSERT_EQ(theEngine.m_pieces[3]->count(), 2);
    expect_circle(pline(3, 0), 150, 200, 4);
    expect_circle(pline(3, 1), 100, 100, 2);
    EXPECT_EQ(pline(3, 0).sp, 8);
    EXPECT_EQ(pline(3, 1).sp, 8);  // the pen holds for the array's later holes
    EXPECT_EQ(pline(4).sp, 0);     // the label "M"
    // Back, size 7.5, mirrored in x and moved by (650, -25).
    expect_points(pline(5), {{650, -25}, {400, -25}, {400, 275}, {650, 275}, {650, -25}});
    // The size sits in the top byte as 15, twice 7.5, which gives 0x0F000000.
    EXPECT_EQ(static_cast<uint32_t>(pline(5).tag), 15u << 24);
    EXPECT_EQ(theEngine.m_text, "7.5");
}

TEST_F(PatternFilesTest, CutListHoldsItsPathsAndMarks) {
    // The expected positions are whole or half inches in millimetres: 254 is 10 x 25.4 and 12.7 is
    // half an inch. The radius of 3 is not.
    ASSERT_EQ(open_file("handwritten_cutlist.xml"), 0);
    ASSERT_EQ(pieces(), 6);
    const Cpline& plate = pline(0);
    EXPECT_EQ(plate.sp, 1);
    EXPECT_NEAR(plate.points.front().x, 25.4, 1e-9);
    EXPECT_NEAR(plate.points.back().y, 25.4, 1e-9);
    // The corner may stand anywhere along the path, so the test does not depend on how many points
    // come before it.
    EXPECT_TRUE(std::any_of(plate.points.begin(), plate.points.end(),
                            [](const Cpt& p) { return std::fabs(p.x - 254) < 1e-9 && std::fabs(p.y - 152.4) < 1e-9; }));
    expect_points(pline(1), {{50.8, 76.2}, {203.2, 76.2}});
    EXPECT_EQ(pline(1).sp, 2);
    expect_points(pline(2), {{76.2, 50.8}, {76.2, 127}});
    EXPECT_EQ(pline(2).sp, 1);  // the GBK layer name met again
    expect_points(pline(3), {{50.8, 101.6}, {203.2, 101.6}});
    EXPECT_EQ(pline(3).sp, 2);
    expect_circle(pline(4), 12.7, 12.7, 3);
    expect_circle(pline(5), 279.4, 177.8, 3);
    EXPECT_EQ(pline(4).sp, 7);
}

TEST_F(PatternFilesTest, DumpMatchesGolden) {
    Csettings fresh;
    // Assigns only the settings part of the engine, so the dump does not depend on settings left
    // by the fixture. The language must be set after this, or the assignment could overwrite it.
    static_cast<Csettings&>(theEngine) = fresh;
    theEngine.m_language = 2;
    for (const char* name : {"handwritten_pattern.json", "handwritten_cutlist.xml"}) {
        SCOPED_TRACE(name);
        theEngine.new_document(nullptr);
        ASSERT_EQ(open_file(name), 0);
        std::string got = document_json(theEngine);
        std::string base = std::string(name).substr(0, std::string(name).find('.'));
        std::string want;
        ASSERT_EQ(vorn::read_file(kImportData + base + ".golden.json", &want), vorn::ReadResult::ok);
        // On a mismatch the dump is kept beside the test's other output for comparison; the golden
        // itself is never rewritten.
        if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + base + ".actual.json", got);
        EXPECT_EQ(got, want);
    }
}

// A file of n bytes gives n prefixes, from empty to one byte short, and 3n copies with one byte
// changed, each read with appending off and on: 8n reads.
TEST_F(PatternFilesTest, DamagedCopiesReadOrLeaveTheDrawing) {
    struct File {
        const char* name;
        int (*read)(std::string_view);
    };
    const File files[] = {
        {"handwritten_pattern.json", [](std::string_view b) { return vorn::read_json_data(theEngine, b, 0); }},
        {"handwritten_cutlist.xml", [](std::string_view b) { return vorn::read_xml_data(theEngine, b); }},
    };
    // A drawing of one line, its edit closed, as the operator would have it.
    auto one_line = [] {
        // Appending is off while the line is built and then put back, so the loop's setting
        // applies to the read alone.
        const int append = theEngine.m_add_file;
        theEngine.m_add_file = 0;
        theEngine.new_document(nullptr);
        Cpline line;
        line.add_point(0, 0);
        line.add_point(10, 10);
        theEngine.add_pline(line);
        theEngine.end_edit(1);
        theEngine.m_add_file = append;
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        const std::string whole = slurp_import_data(f.name);
        std::vector<std::string> copies;
        for (size_t n = 0; n < whole.size(); ++n) copies.push_back(whole.substr(0, n));
        for (size_t i = 0; i < whole.size(); ++i)
            for (unsigned char x : {0x01, 0x20, 0xFF}) {
                std::string c = whole;
                // 0x01 turns '0' into '1', 0x20 switches the case of a letter, and 0xFF turns an
                // ASCII byte into one above 0x7F.
                c[i] = static_cast<char>(c[i] ^ x);
                copies.push_back(c);
            }
        for (int append : {0, 1}) {
            theEngine.m_add_file = append;
            one_line();
            for (size_t k = 0; k < copies.size(); ++k) {
                // The k printed on failure identifies the copy: below the file size it is a prefix
                // of k bytes, after that byte (k - size) / 3 was changed. With 100 bytes, k = 205
                // is byte 35 with the first mask.
                KeptState before = kept_state();
                int rc = f.read(copies[k]);
                if (rc != 0) {
                    ASSERT_EQ(rc, 1) << k;
                    ASSERT_TRUE(kept_state() == before) << k;
                } else {
                    // A successful read changed the drawing, so the single line is rebuilt;
                    // otherwise pieces would pile up from copy to copy when appending. After a
                    // refusal the unchanged drawing serves the next copy.
                    one_line();
                }
            }
        }
    }
}
