// Texts of the readers: DXF TEXT and MTEXT as strokes, remarks or nothing, in the drawing and
// in blocks; HPGL labels as strokes at the pen position.
#include <cmath>
#include <fstream>
#include <sstream>

#include "import_fixture.h"
#include "platform/status.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

std::string entities_text(const std::string& body) {
    return dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + body + dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

std::vector<Pts> all_strokes() {
    std::vector<Pts> out;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) {
            out.emplace_back();
            for (const Cpt& q : pl->points) out.back().emplace_back(q.x, q.y);
        }
    return out;
}

// What the text generator draws for this text in a drawing of its own.
std::vector<Pts> strokes_of(const std::string& text, double h, double angle, double x, double y) {
    theEngine.new_document(nullptr);
    theEngine.m_text = text;
    theEngine.m_text_height = h;
    theEngine.m_text_angle = angle;
    theEngine.make_text(x, y, nullptr);
    std::vector<Pts> s = all_strokes();
    theEngine.new_document(nullptr);
    return s;
}

// How far below its top and its baseline the generator draws an H of height 1 from y = 0: a
// TEXT stands on its insertion point, an MTEXT (attached top left) hangs from it.
double drop_below(bool top) {
    double lo = 1e300, hi = -1e300;
    for (const Pts& s : strokes_of("H", 1, 0, 0, 0))
        for (auto [x, y] : s) lo = std::min(lo, y), hi = std::max(hi, y);
    return top ? hi : lo;
}

// The generator's strokes of a DXF text of height h and angle whose box the reader put on (x, y):
// drawn at the size whose capitals stand h tall.
std::vector<Pts> placed_strokes(const std::string& text, double h, double angle, double x, double y, bool mtext) {
    const double size = h / (drop_below(true) - drop_below(false));
    const double d = drop_below(mtext) * size, a = angle * kPi / 180;
    return strokes_of(text, size, angle, x + d * std::sin(a), y - d * std::cos(a));
}

void expect_same(const std::vector<Pts>& got, const std::vector<Pts>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    ASSERT_FALSE(want.empty()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << what << " stroke " << i;
        for (size_t k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].first, want[i][k].first, 1e-9) << what;
            EXPECT_NEAR(got[i][k].second, want[i][k].second, 1e-9) << what;
        }
    }
}

class TextEntitiesTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        theEngine.m_auto_del_near = 0;
        theEngine.m_auto_del_isolate = 0;
        theEngine.m_smooth_del_mid = 0;
        theEngine.m_import_encoding = 1;
        theEngine.m_big_font_choice = theEngine.m_ascii_font_choice = 0;
        theEngine.m_big_font.clear();
        theEngine.m_text_pen = 7;
    }
};

}  // namespace

TEST_F(TextEntitiesTest, DxfTextsByModeEncodingAndKind) {
    struct Row {
        const char* what;
        int mode, encoding, special;
        std::string pairs;
        // Strokes (mode 0) or the remark (mode 2) of this text, height and angle; none when
        // text is null.
        const char* text;
        double h, angle;
    };
    const std::string chinese_utf8 = "\xE4\xB8\xAD", chinese_gbk = "\xD6\xD0";
    const Row rows[] = {
        {"TEXT", 0, 1, 0, "0\nTEXT\n10\n10\n20\n20\n40\n2.5\n50\n30\n1\nAB\n", "AB\n", 2.5, 30},
        {"TEXT halved", 0, 1, 11, "0\nTEXT\n10\n10\n20\n20\n40\n2.5\n50\n30\n1\nAB\n", "AB\n", 1.25, 30},
        {"TEXT too low", 0, 1, 0, "0\nTEXT\n10\n10\n20\n20\n40\n0.01\n1\nAB\n", nullptr, 0, 0},
        {"MTEXT along its direction", 0, 1, 0, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n11\n0\n21\n1\n1\nA\n", "A\n", 3, 90},
        {"MTEXT rotation first", 0, 1, 0, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n50\n45\n11\n0\n21\n1\n1\nA\n", "A\n", 3, 45},
        {"MTEXT not halved", 0, 1, 11, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n1\nA\n", "A\n", 3, 0},
        {"MTEXT font code", 0, 1, 0, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n1\n{\\fArial|b0;ABC}\n", "ABC\n", 3, 0},
        {"MTEXT chunks", 2, 1, 0, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n3\nabc\n3\ndef\n1\nghi\n", "abcdefghi\n", 3, 0},
        {"remark", 2, 1, 0, "0\nTEXT\n10\n10\n20\n20\n40\n2.5\n50\n30\n1\nHELLO\n", "HELLO\n", 2.5, 30},
        {"remark without codes", 2, 1, 0, "0\nMTEXT\n10\n1\n20\n2\n40\n3\n1\n{\\H2x;AB}\\PC\n", "AB\nC\n", 3, 0},
        {"skipped", 1, 1, 0, "0\nTEXT\n10\n10\n20\n20\n40\n2.5\n1\nAB\n", nullptr, 0, 0},
        {"other mode", 3, 1, 0, "0\nTEXT\n10\n10\n20\n20\n40\n2.5\n1\nAB\n", nullptr, 0, 0},
        {"UTF-8", 2, 1, 0, "0\nTEXT\n10\n1\n20\n2\n40\n3\n1\n" + chinese_utf8 + "\n", "\xE4\xB8\xAD\n", 3, 0},
        {"GBK", 2, 0, 0, "0\nTEXT\n10\n1\n20\n2\n40\n3\n1\n" + chinese_gbk + "\n", "\xE4\xB8\xAD\n", 3, 0},
        {"no encoding", 2, 2, 0, "0\nTEXT\n10\n1\n20\n2\n40\n3\n1\nAB\n", "", 3, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        theEngine.m_import_text_mode = r.mode;
        theEngine.m_import_encoding = r.encoding;
        theEngine.m_special_mode = r.special;
        double x = r.pairs.find("10\n10\n") != std::string::npos ? 10 : 1;
        double y = x == 10 ? 20 : 2;
        ASSERT_EQ(read_dxf_text(entities_text("0\nLINE\n10\n0\n20\n0\n11\n50\n21\n0\n" + r.pairs)), 0);
        std::vector<Pts> got = all_strokes();
        std::vector<Cremark> remarks = theEngine.m_remarks;
        ASSERT_FALSE(got.empty());
        got.erase(got.begin());  // the line
        if (!r.text) {
            EXPECT_TRUE(got.empty());
            EXPECT_TRUE(remarks.empty());
            continue;
        }
        EXPECT_NEAR(theEngine.m_text_height, r.h, 1e-12);
        EXPECT_NEAR(theEngine.m_text_angle, r.angle, 1e-9);
        EXPECT_EQ(theEngine.m_text_pen, 1);
        if (r.mode == 2) {
            EXPECT_TRUE(got.empty());
            ASSERT_EQ(remarks.size(), 1u);
            EXPECT_EQ(remarks[0].text, r.text);
            EXPECT_NEAR(remarks[0].x, x, 1e-12);
            EXPECT_NEAR(remarks[0].y, y, 1e-12);
            EXPECT_NEAR(remarks[0].size, r.h, 1e-12);
            EXPECT_NEAR(remarks[0].angle, r.angle, 1e-9);
            continue;
        }
        EXPECT_TRUE(remarks.empty());
        for (size_t k = 1; k < theEngine.m_pieces.size(); ++k) {
            for (const auto& pl : theEngine.m_pieces[k]->plines) EXPECT_EQ(pl->sp, 1);
        }
        expect_same(got, placed_strokes(r.text, r.h, r.angle, x, y, r.pairs.find("MTEXT") != std::string::npos), r.what);
    }
}

// A DXF text's height is its capitals' height, as CAD draws it: before, a TEXT of height 10 was
// cut with capitals 7.35 mm high. Texts of capitals written by ezdxf (make_ezdxf_heights.py),
// measured in each text's own frame against ezdxf's reading: a TEXT's capitals stand on its
// insertion point as tall as its height, also turned or narrowed; an MTEXT's hang from it, its
// lines' baselines 5/3 of the height apart times the spacing factor. The text tool keeps its
// own layout.
TEST_F(TextEntitiesTest, DxfCapitalsStandAsTallAsTheirHeight) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    struct Fact {
        std::string kind;
        double x, y, h, angle;
        int lines;
        double spacing;
    };
    std::vector<Fact> facts;
    std::ifstream in(dir + "ezdxf_heights.facts");
    for (Fact f; in >> f.kind >> f.x >> f.y >> f.h >> f.angle >> f.lines >> f.spacing;) facts.push_back(f);
    ASSERT_EQ(facts.size(), 8u);
    theEngine.m_import_text_mode = 0;
    ASSERT_EQ(read_dxf_text(data_file(dir + "ezdxf_heights.dxf")), 0);
    const std::vector<Pts> got = all_strokes();
    for (const Fact& f : facts) {
        SCOPED_TRACE(f.kind + " " + std::to_string(f.h) + " at " + std::to_string(f.x) + ", " + std::to_string(f.y));
        // The box of its strokes (the only ones within 100 mm of its point) across and up its frame.
        const double a = f.angle * kPi / 180, ux = std::cos(a), uy = std::sin(a);
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (const Pts& stroke : got)
            for (auto [px, py] : stroke) {
                const double dx = px - f.x, dy = py - f.y;
                if (std::hypot(dx, dy) > 100) continue;
                const double u = dx * ux + dy * uy, v = -dx * uy + dy * ux;
                u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
            }
        ASSERT_LT(u0, u1);
        const double pitch = 5.0 / 3 * f.h * f.spacing;
        const double tall = f.h + pitch * (f.lines - 1);
        EXPECT_NEAR(v1 - v0, tall, 0.05);
        EXPECT_NEAR(f.kind == "text" ? v0 : v1, 0, 0.05);
    }
    // The text tool draws as it always has: its capitals are 0.735 of its height.
    theEngine.new_document(nullptr);
    theEngine.m_text = "HEXLT";
    theEngine.m_text_height = 10;
    theEngine.m_text_angle = 0;
    theEngine.make_text(0, 0, nullptr);
    double lo = 1e300, hi = -1e300;
    for (const Pts& stroke : all_strokes())
        for (auto [px, py] : stroke) lo = std::min(lo, py), hi = std::max(hi, py);
    EXPECT_NEAR(hi - lo, 7.35, 0.05);
}

TEST_F(TextEntitiesTest, FontFailureRetriesInTheBuiltInFont) {
    theEngine.m_import_text_mode = 0;
    theEngine.m_big_font_choice = 1;  // no font file in the program folder
    ASSERT_EQ(read_dxf_text(entities_text("0\nTEXT\n10\n0\n20\n0\n40\n5\n1\nAB\n")), 0);
    EXPECT_TRUE(sink.saw(theEngine.m_exe_dir + "gbcbig.shx  error"));
    EXPECT_EQ(theEngine.m_big_font_choice, 0);
    std::vector<Pts> got = all_strokes();
    expect_same(got, placed_strokes("AB\n", 5, 0, 0, 0, false), "retried");
}

// Texts of a block go with every reference to it: strokes into the block's piece, remarks
// moved with the reference.
TEST_F(TextEntitiesTest, BlockTextsGoWithTheirReferences) {
    const std::string blk = dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "T"}, {10, "0"}, {20, "0"}}) +
                            "0\nTEXT\n10\n1\n20\n0\n40\n2\n1\nAB\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n" +
                            dxf({{0, "ENDBLK"}, {0, "ENDSEC"}});
    const std::string refs = "0\nINSERT\n2\nT\n10\n100\n20\n0\n0\nINSERT\n2\nT\n10\n0\n20\n50\n50\n90\n";
    theEngine.m_import_text_mode = 2;
    ASSERT_EQ(read_dxf_text(blk + entities_text(refs)), 0);
    ASSERT_EQ(theEngine.m_remarks.size(), 2u);
    EXPECT_NEAR(theEngine.m_remarks[0].x, 101, 1e-9);
    EXPECT_NEAR(theEngine.m_remarks[0].y, 0, 1e-9);
    EXPECT_NEAR(theEngine.m_remarks[1].x, 0, 1e-9);
    EXPECT_NEAR(theEngine.m_remarks[1].y, 51, 1e-9);

    std::vector<Pts> text = placed_strokes("AB\n", 2, 0, 1, 0, false);
    theEngine.m_import_text_mode = 0;
    ASSERT_EQ(read_dxf_text(blk + entities_text(refs)), 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), static_cast<int>(text.size()) + 1);
    // The first reference moves the block by (100, 0).
    const Cpline& first = theEngine.m_pieces[0]->at(0);
    ASSERT_EQ(first.count(), static_cast<int>(text[0].size()));
    for (int k = 0; k < first.count(); ++k) {
        EXPECT_NEAR(first.points[k].x, text[0][k].first + 100, 1e-9);
        EXPECT_NEAR(first.points[k].y, text[0][k].second, 1e-9);
    }
}

TEST_F(TextEntitiesTest, HpglLabelsBecomeStrokes) {
    theEngine.m_import_text_mode = 0;
    // Height 10 (SI 0.5, 1 in cm), direction 90 degrees, pen at (10, 20) mm.
    ASSERT_EQ(read_hpgl_text("SI0.5,1;DI0,1;PU400,800;LBTEXT;PU;"), 0);
    std::vector<Pts> got = all_strokes();
    expect_same(got, strokes_of("TEXT", 10, 90, 10, 20), "LB");
    EXPECT_TRUE(theEngine.m_remarks.empty());

    // A changed terminator: one label of three bytes.
    theEngine.new_document(nullptr);
    ASSERT_EQ(read_hpgl_text("SI0.5,1;PU0,0;DT#;LBA;B#PU;"), 0);
    got = all_strokes();
    expect_same(got, strokes_of("A;B", 10, 0, 0, 0), "DT");
    EXPECT_EQ(theEngine.m_text, "A;B");
}

// A file written by ezdxf: the remarks agree with what ezdxf reads back (block texts placed by
// each INSERT; their angle is the text's own), and the strokes start where the texts stand.
TEST_F(TextEntitiesTest, EzdxfFileTexts) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    std::string file;
    ASSERT_EQ(vorn::read_file(dir + "ezdxf_texts.dxf", &file), vorn::ReadResult::ok);
    struct Fact {
        bool block;
        double x, y, h, angle;
        std::string text;
    };
    std::vector<Fact> facts;
    std::ifstream in(dir + "ezdxf_texts.facts");
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string kind;
        Fact f;
        ls >> kind >> f.x >> f.y >> f.h >> f.angle;
        std::getline(ls, f.text);
        f.text = f.text.substr(1);
        for (size_t p; (p = f.text.find("\\n")) != std::string::npos;) f.text.replace(p, 2, "\n");
        f.text += "\n";
        f.block = kind == "block";
        facts.push_back(f);
    }
    ASSERT_EQ(facts.size(), 9u);

    theEngine.m_import_text_mode = 2;
    ASSERT_EQ(read_dxf_text(file), 0);
    std::vector<Cremark> remarks = theEngine.m_remarks;
    ASSERT_EQ(remarks.size(), facts.size());
    for (const Fact& f : facts) {
        SCOPED_TRACE(f.text);
        auto same = [&](const Cremark& r) {
            return std::fabs(r.x - f.x) < 1e-6 && std::fabs(r.y - f.y) < 1e-6 && r.text == f.text;
        };
        auto it = std::find_if(remarks.begin(), remarks.end(), same);
        ASSERT_NE(it, remarks.end());
        EXPECT_NEAR(it->size, f.h, 1e-9);
        if (!f.block) {
            EXPECT_NEAR(it->angle, f.angle, 1e-9);
        }
        remarks.erase(it);
    }

    // Strokes: the drawing-level TEXTs drawn on their insertion points.
    theEngine.new_document(nullptr);
    theEngine.m_import_text_mode = 0;
    ASSERT_EQ(read_dxf_text(file), 0);
    EXPECT_TRUE(theEngine.m_remarks.empty());
    std::vector<Pts> got = all_strokes();
    ASSERT_GT(got.size(), 100u);
    for (const Fact& f : facts) {
        if (f.block || f.angle != 0 || f.text.size() > 20 || static_cast<unsigned char>(f.text[0]) >= 0x80 ||
            f.text.find('\n') + 1 != f.text.size())
            continue;
        SCOPED_TRACE(f.text);
        // The first character's strokes of this text, drawn alone, are among the file's.
        std::vector<Pts> first = placed_strokes(f.text.substr(0, 1), f.h, 0, f.x, f.y, false);
        bool found = false;
        for (size_t i = 0; i + first.size() <= got.size() && !found; ++i) {
            bool all = true;
            for (size_t k = 0; k < first.size() && all; ++k) {
                all = got[i + k].size() == first[k].size();
                for (size_t q = 0; all && q < first[k].size(); ++q)
                    all = std::fabs(got[i + k][q].first - first[k][q].first) < 1e-9 &&
                          std::fabs(got[i + k][q].second - first[k][q].second) < 1e-9;
            }
            found = all;
        }
        EXPECT_TRUE(found);
    }
}

// The control codes of TEXT and MTEXT, as ezdxf renders the same entities as plain text (the
// table's third column is what is drawn; where it differs from ezdxf's, the fourth says why).
// Before, "%%c" and "{\C1;" were cut as letters, "\S1/2;" lost its fraction and "\~", "\\" made
// line breaks.
TEST_F(TextEntitiesTest, ControlCodesAsEzdxfReadsThem) {
    const std::string dir = std::string(VORN_TEST_DATA) + "/import/";
    struct Row {
        std::string kind, ezdxf, ours, why;
    };
    std::vector<Row> rows;
    std::ifstream in(dir + "ezdxf_text_codes.facts");
    auto feeds = [](std::string t) {
        for (size_t p; (p = t.find("\\n")) != std::string::npos;) t.replace(p, 2, "\n");
        return t;
    };
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        for (size_t a = 0;;) {
            const size_t tab = line.find('\t', a);
            f.push_back(line.substr(a, tab == std::string::npos ? std::string::npos : tab - a));
            if (tab == std::string::npos) break;
            a = tab + 1;
        }
        ASSERT_EQ(f.size(), 4u) << line;
        rows.push_back({f[0], feeds(f[1]), feeds(f[2]), f[3]});
    }
    ASSERT_EQ(rows.size(), 18u);

    const std::string file = data_file(dir + "ezdxf_text_codes.dxf");
    theEngine.m_import_text_mode = 2;
    ASSERT_EQ(read_dxf_text(file), 0);
    ASSERT_EQ(theEngine.m_remarks.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.kind + " " + r.ezdxf);
        EXPECT_EQ(r.why.empty(), r.ours == r.ezdxf);
        EXPECT_EQ(theEngine.m_remarks[i].text, r.ours + "\n");
    }

    // Drawn, every character of the signs has a glyph (the diameter, degree and plus-minus
    // signs too), and no code is left to lack one.
    theEngine.new_document(nullptr);
    theEngine.m_import_text_mode = 0;
    vorn::RecordingStatus lines;
    vorn::StatusSink* before = vorn::set_status_sink(&lines);
    ASSERT_EQ(read_dxf_text(file), 0);
    vorn::set_status_sink(before);
    for (const auto& l : lines.panes()) EXPECT_EQ(l.text.find("without a glyph"), std::string::npos) << l.text;
}

// A megabyte of codes, nested, cut off or joined, comes out in one pass: its letters, its
// escaped characters and its line breaks, nothing of the codes.
TEST_F(TextEntitiesTest, MtextCodesOfAnyLengthAndNesting) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"{\\C1;{\\H2x;{\\fA|b1;deep}}}", "deep"},
        {"\\S1/2", "1/2"},             // no ";": the code goes, the text stays
        {"a\\H", "a"},                 // a code cut off by the end
        {"a\\Zb", "a\\Zb"},            // not a code: kept as written
        {"\\\\P", "\\P"},              // an escaped backslash before a P is no paragraph
        {"x\\", "x\\"},                // a lone backslash at the end
        {"\\S;x", "x"},                // an empty stack
    };
    for (const Row& r : rows) {
        theEngine.m_text = r.in;
        theEngine.strip_mtext_codes();
        EXPECT_EQ(theEngine.m_text, r.out) << r.in;
    }
    std::string many, want;
    for (int i = 0; i < 20000; ++i) {
        many += "{\\fA;x\\Py\\C1;\\L\\S1#2;\\~\\\\";
        want += "x\ny1/2 \\";
    }
    many += std::string(20000, '}') + std::string(20000, '\\') + "L";
    want += std::string(10000, '\\') + "L";
    theEngine.m_text = many;
    theEngine.strip_mtext_codes();
    EXPECT_EQ(theEngine.m_text, want);
}
