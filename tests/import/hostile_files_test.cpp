// Files made to hurt the readers within their limits: values that parse as numbers but make
// vertices that are none, and reading that must stay within the file's share of memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document_json.h"
#include "import_fixture.h"
#include "platform/text.h"
#include "kept_state.h"
#include "geometry/point_budget.h"

namespace {

class HostileFilesTest : public ImportTest {
protected:
    // A drawing to keep: one square read from HPGL, its edit closed.
    void read_kept_drawing() {
        theEngine.m_add_file = 0;
        ASSERT_EQ(read_hpgl_text("PU0,0;PD400,0,400,400,0,400,0,0;PU;"), 0);
        theEngine.end_edit(1);
    }
};

std::string dxf_entities(const std::string& body) {
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// One hostile file, the reader that takes it, and its extension; labels drawn (0) or kept as
// remarks (2).
struct Hostile {
    const char* name;
    const char* ext;
    std::string bytes;
    int text_mode = 2;
};

std::vector<Hostile> non_finite_files() {
    const std::string circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1e308\n";
    const std::string arc = "0\nARC\n8\n0\n10\n0\n20\n0\n40\n5\n50\n1e308\n51\n-1e308\n";
    const std::string ellipse = "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n1e308\n21\n0\n40\n0.5\n41\n0\n42\n6.28\n";
    const std::string insert = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n"
                               "10\n21\n10\n0\nENDBLK\n0\nENDSEC\n" +
                               dxf_entities("0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n1e308\n42\n1e308\n");
    const std::string digits(400, '9');
    const std::string huge = "17" + std::string(307, '0');
    std::vector<Hostile> files = {
        {"circle radius", "dxf", dxf_entities(circle)},
        {"arc angles", "dxf", dxf_entities(arc)},
        {"ellipse axis", "dxf", dxf_entities(ellipse)},
        {"insert scale", "dxf", insert},
        {"ai number", "ai", "%!PS-Adobe-3.0\n0 0 m\n" + digits + " 5 L\n"},
        {"ai curve", "ai", "%!PS-Adobe-3.0\n0 0 m\n1 1 2 2 " + digits + " 3 c\n"},
        // A text height of 1.7e308 read, ten times it drawn or kept.
        {"hpgl text height, drawn", "plt", "IN;SP1;SI1," + huge + ";PU0,0;LBA\x03;", 0},
        {"hpgl text height, drawn among circles and paths", "plt",
         "IN;SP1;PU0,0;CI400;PD400,0;PU;SI1," + huge + ";PU40,40;LBA\x03;PU0,0;PD10,10;PU;CI100;", 0},
        {"hpgl text height, a remark", "plt", "IN;SP1;SI1," + huge + ";PU0,0;LBA\x03;", 2},
    };
    return files;
}

}  // namespace

// Each reader refuses the file with the format message and leaves the drawing, its remarks and
// the undo ring as they were, whether it would have replaced the drawing or joined it; the old
// DXF method, which scales no block and flattens circles its own way, may also read what stays
// finite.
TEST_F(HostileFilesTest, ValuesThatMakeNoFiniteVertexRefuseTheFile) {
    for (const Hostile& h : non_finite_files()) {
        const std::string path = fixture(std::string("hostile.") + h.ext, h.bytes);
        for (bool old_method : {false, true}) {
            if (old_method && std::string(h.ext) != "dxf") continue;
            for (int append : {0, 1}) {
                SCOPED_TRACE(std::string(h.name) + (old_method ? " old method" : "") + (append ? " appending" : ""));
                read_kept_drawing();
                theEngine.m_remarks.push_back(Cremark{});
                theEngine.m_add_file = append;
                theEngine.m_import_text_mode = h.text_mode;
                KeptState before = kept_state();
                sink.shown.clear();
                int rc = old_method ? theEngine.read_dxf_old(path)
                                    : theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open));
                if (rc == 0) {
                    // A method whose own steps keep every value finite may read the file.
                    for (const auto& p : theEngine.m_pieces)
                        for (const auto& pl : p->plines) EXPECT_TRUE(pl->all_finite());
                    EXPECT_TRUE(old_method) << "the current methods refuse every one of these";
                } else {
                    EXPECT_TRUE(kept_state() == before);
                    EXPECT_TRUE(sink.saw("format error!"));
                }
                theEngine.m_remarks.clear();
            }
        }
    }
}

// Values that are huge but stay finite through every step are read, and what was read saves as
// a PCE that opens again.
TEST_F(HostileFilesTest, HugeFiniteValuesSaveAndOpenAgain) {
    const std::string files[] = {
        dxf_entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1e150\n"),
        dxf_entities("0\nARC\n8\n0\n10\n0\n20\n0\n40\n5\n50\n1e15\n51\n-1e15\n"),
        dxf_entities("0\nLINE\n8\n0\n10\n-1e300\n20\n0\n11\n1e300\n21\n1\n"),
    };
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        theEngine.new_document(nullptr);
        if (read_dxf_text(f) != 0) continue;
        theEngine.end_edit(1);
        const std::string pce = theEngine.m_exe_dir + "again.pce";
        if (theEngine.write_pce(pce, 4, 0) != 0) {
            EXPECT_TRUE(sink.saw("graph data error"));
            continue;
        }
        std::string before = drawing_bytes();
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.read_pce(pce, 0, 0), 0);
        EXPECT_EQ(drawing_bytes(), before);
    }
}

// A few bytes that ask for many points: arcs of two turns of a 200 mm radius in one path, or
// circles of the largest radius, each a shape of its own. Past the budget (here what an outer
// budget leaves, as a file's size would set it) the read is refused as too large, the drawing
// kept; with room the same file reads.
TEST_F(HostileFilesTest, PointsOutOfProportionToTheFileRefuseIt) {
    std::string arcs = "IN;SP1;PU0,0;PD;", circles = "IN;SP1;PU0,0;";
    for (int i = 0; i < 50; ++i) arcs += "AA8000,0,720;";
    for (int i = 0; i < 200; ++i) circles += "CI99999;";
    for (const std::string& file : {arcs + "PU;", circles}) {
        SCOPED_TRACE(file.substr(0, 24));
        read_kept_drawing();
        KeptState before = kept_state();
        {
            vorn::PointBudget budget(uint64_t{0});
            ASSERT_TRUE(vorn::take_points(vorn::g_points_left - 20000));
            sink.shown.clear();
            EXPECT_EQ(vorn::read_hpgl_data(theEngine, file, 0), 1);
            EXPECT_TRUE(kept_state() == before);
            EXPECT_TRUE(sink.saw("file too large"));
        }
        EXPECT_FALSE(vorn::points_refused());
        sink.shown.clear();
        EXPECT_EQ(read_hpgl_text(file), 0);
        EXPECT_FALSE(sink.saw("file too large"));
        EXPECT_GT(theEngine.count_points(), 20000);  // more than the outer budget left
    }
}

// Labels and texts make a stroke from every byte or so, and a stroke costs the steps after the
// read far more than its few points: each takes its share of the budget, so a file of texts
// whose points alone would fit what the budget left is refused as too large, the drawing kept;
// with room the same file reads, to fewer points than that.
TEST_F(HostileFilesTest, TextsPastTheBudgetRefuseTheFile) {
    std::string labels = "IN;SP1;SI0.3,0.4;", texts;
    for (int i = 0; i < 50; ++i) {
        labels += vorn::c_format("PU%d,0;LBLABEL%06d LABEL;", i * 4000, i);
        texts += vorn::c_format("0\nTEXT\n8\n0\n10\n%d\n20\n0\n40\n5\n1\nLABEL%06d LABEL\n", i * 60, i);
    }
    const std::pair<const char*, std::function<int()>> files[] = {
        {"labels", [&] { return vorn::read_hpgl_data(theEngine, labels, 0); }},
        {"texts", [&] { return read_dxf_text(dxf_entities(texts)); }},
    };
    constexpr uint64_t kLeft = 20000;
    for (const auto& [name, read] : files) {
        SCOPED_TRACE(name);
        read_kept_drawing();
        theEngine.m_import_text_mode = 0;  // drawn as strokes
        KeptState before = kept_state();
        {
            vorn::PointBudget budget(uint64_t{0});
            ASSERT_TRUE(vorn::take_points(vorn::g_points_left - kLeft));
            sink.shown.clear();
            EXPECT_NE(read(), 0);
            EXPECT_TRUE(kept_state() == before);
            EXPECT_TRUE(sink.saw("file too large"));
        }
        EXPECT_FALSE(vorn::points_refused());
        sink.shown.clear();
        read_kept_drawing();
        theEngine.m_import_text_mode = 0;
        ASSERT_EQ(read(), 0);
        EXPECT_FALSE(sink.saw("file too large"));
        EXPECT_GT(theEngine.piece_count(), 500);  // the strokes of 800 characters
        EXPECT_LT(theEngine.count_points(), static_cast<int>(kLeft));
    }
}

namespace {

// The document and the undo ring's counters, as text.
std::string document_and_ring() {
    const Cengine& e = theEngine;
    return document_json(theEngine, true) +
           vorn::c_format("undo %d %d %d\n", e.m_undo_count, e.m_undo_head, e.m_undo_slot);
}

// Processor time of this thread: the read runs on it alone.
double thread_cpu_s() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The one file of the generator named, with what a reader must do with it.
std::vector<std::pair<std::string, std::string>> generated_hostile_file(const std::string& dir, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string list = dir + "list.txt";
    const std::string cmd = "python3 " + std::string(VORN_TEST_DATA) + "/import/make_hostile_files.py '" + dir + "' --small --only '" +
                            name + "' > '" + list + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::pair<std::string, std::string>> files;
    std::ifstream in(list);
    for (std::string name, outcome; in >> name >> outcome;) files.emplace_back(name, outcome);
    return files;
}

}  // namespace

// Each generated hostile file (the small versions) is refused with its message, the drawing, its
// remarks and the undo ring as they were, or read within its budget; the long paths that once
// took time growing with their square read in a fraction of those seconds. One test a file, so
// that the slow one (ten million points made before the budget refuses) runs beside the others.
class GeneratedHostileFileTest : public HostileFilesTest, public testing::WithParamInterface<const char*> {};

TEST_P(GeneratedHostileFileTest, RefusedOrReadWithinItsBudget) {
    const std::string dir = theEngine.m_exe_dir + "hostile/";
    std::string outcome;
    for (const auto& [name, o] : generated_hostile_file(dir, GetParam()))
        if (name == GetParam()) outcome = o;
    ASSERT_FALSE(outcome.empty()) << "the generator makes no " << GetParam();
    const std::string path = dir + GetParam();
    read_kept_drawing();
    theEngine.m_remarks.push_back(Cremark{});
    const std::string before = document_and_ring();
    sink.shown.clear();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = thread_cpu_s();
    const int rc = theEngine.read_by_extension(path, static_cast<int>(ImportFrom::open));
    const double cpu = thread_cpu_s() - cpu0;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-22s %-9s %.3f s, %.3f s of processor time\n", GetParam(), outcome.c_str(), s, cpu);
    if (outcome == "read") {
        EXPECT_EQ(rc, 0);
        EXPECT_NE(document_and_ring(), before);  // the file's own drawing, texts as remarks
        // Generous: these took from 3 s to minutes before; their speed is long_path_bench's. The
        // read's own processor time, which a loaded machine does not stretch as it does the clock.
        EXPECT_LT(cpu, 10.0);
    } else {
        EXPECT_NE(rc, 0);
        EXPECT_EQ(document_and_ring(), before);
        ASSERT_FALSE(sink.shown.empty());
        if (outcome == "too_large") EXPECT_TRUE(sink.saw("file too large"));
        else EXPECT_FALSE(sink.saw("file too large"));
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, GeneratedHostileFileTest,
                         testing::Values("glyph_uses.svg", "clip_uses.svg", "circles.plt", "long_text.dxf",
                                         "lwpolyline_count.dxf", "zzf_count.zzf", "svg_deep.svg", "json_deep.json", "svg_curves.svg",
                                         "hpgl_arcs.plt", "ai_path.ai", "mtext.dxf", "hpgl_big_arcs.plt",
                                         "dxf_circles.dxf", "dxf_ellipses.dxf", "ai_big_curves.ai",
                                         "pce_empty_pieces.pce", "hpgl_labels.plt", "dxf_texts.dxf",
                                         "dxf_texts_one_place.dxf", "hpgl_chord_arcs.plt", "dxf_bulges_page_lines.dxf",
                                         "dxf_bulges_budget.dxf", "dense_sheet_1m.dxf", "rays_1m.plt", "fan_1m.plt",
                                         "huge_circles_1m.plt", "huge_arcs_1m.plt", "pdf_text_256k.pdf",
                                         "pdf_text_1m.pdf", "dxf_text_10m_1m.dxf", "svg_filters.svg", "svg_texts.svg",
                                         "nested_rings_1m.plt", "nested_squares_1m.plt"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });
