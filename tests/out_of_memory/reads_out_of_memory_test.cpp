// Memory that runs out at any allocation of a read: the read is refused as too large and the
// drawing, its remarks and the undo ring stay as they were. Memory that runs out while many
// pieces move into fresh blocks in a new order: the order applies all the same. This program replaces the global
// operator new so that the nth allocation from arming fails; it is a program of its own so that
// no other test runs with the replacement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document_json.h"
#include "import/import_fixture.h"

namespace {
// Allocations left before the one that fails; 0 disarmed.
long g_countdown = 0;
// Allocations made while armed, for the count of a whole read.
long g_made = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (g_countdown > 0) {
        ++g_made;
        if (--g_countdown == 0) throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The document and the whole undo ring, as text.
std::string state() {
    Cengine& e = theEngine;
    std::string s = document_json(e, true);
    s += "undo " + std::to_string(e.m_undo_count) + " " + std::to_string(e.m_undo_head) + " " +
         std::to_string(e.m_undo_slot) + " " + std::to_string(e.m_pending_edit) + "\n";
    for (size_t i = 0; i < e.m_undo_pieces.size(); ++i) {
        s += "slot " + std::to_string(i) + ":";
        const UndoSnapshot& slot = e.m_undo_pieces[i];
        for (const auto& p : slot.pieces())
            for (const auto& l : slot.lines_of(p)) s += " " + std::to_string(l.points);
        s += " remarks " + std::to_string(e.m_undo_remarks[i].size()) + "\n";
    }
    return s;
}

// One reader entry and a file it reads.
struct ReaderCase {
    const char* name;
    std::string file;
    std::function<int(const std::string&)> read;
};

class ReadsOutOfMemoryTest : public ImportTest, public testing::WithParamInterface<int> {
protected:
    // A drawing with a remark and two undo steps, to be kept.
    void make_drawing() {
        theEngine.m_add_file = 0;
        theEngine.m_add_file_remain_workrect = 0;
        theEngine.new_document(nullptr);
        ASSERT_EQ(read_hpgl_text("IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;"), 0);
        theEngine.end_edit(1);
        theEngine.m_pieces[0]->move(5, 5);
        theEngine.end_edit(1);
        theEngine.m_remarks.push_back(Cremark{});
        theEngine.m_remarks.back().text = "kept";
    }

    // 0 replacing, 1 appending, 2 appending with the keep-area step.
    static void set_appending(int how) {
        theEngine.m_add_file = how != 0;
        theEngine.m_add_file_remain_workrect = how == 2;
    }

    std::vector<ReaderCase> cases() {
        Cengine& e = theEngine;
        const std::string data = std::string(VORN_TEST_DATA) + "/import/";
        // An ARR file of the drawing, from the writer.
        make_drawing();
        const std::string arr = fixture("drawing.arr", "");
        EXPECT_EQ(e.write_arr(arr), 0);
        return {
            {"hpgl", fixture("t1.plt", "IN;SP1;PU0,0;PD100,0,100,100;AA50,50,180;PU;LBab\x03;"),
             [&e](const std::string& p) { return e.read_hpgl(p, 0); }},
            {"hpgl old", fixture("t2.plt", "IN;SP2;PU0,0;PD100,0,100,100;PU;"),
             [&e](const std::string& p) { return e.read_hpgl_old(p); }},
            {"dxf", data + "ezdxf_sample.dxf", [&e](const std::string& p) { return e.read_dxf(p); }},
            {"dxf old", data + "ezdxf_sample.dxf", [&e](const std::string& p) { return e.read_dxf_old(p); }},
            {"nc", data + "handwritten_nc.nc", [&e](const std::string& p) { return e.read_nc_gerber_cut(p, 0, 1.0); }},
            {"json", data + "handwritten_pattern.json", [&e](const std::string& p) { return e.read_json(p, 0); }},
            {"xml", data + "handwritten_cutlist.xml", [&e](const std::string& p) { return e.read_xml(p); }},
            {"svg", data + "svgwrite_sample.svg", [&e](const std::string& p) { return e.read_svg(p); }},
            {"ai", fixture("t.ai", "%!PS-Adobe-3.0\n0 0 m\n100 0 L\n10 10 20 20 30 0 c\n"),
             [&e](const std::string& p) { return e.read_ai(p); }},
            {"pce", data + "ezdxf_sample_v4.pce", [&e](const std::string& p) { return e.read_pce(p, 0, 0); }},
            {"zzf", data + "handwritten.zzf", [&e](const std::string& p) { return e.read_zzf(p); }},
            {"arr", arr, [&e](const std::string& p) { return e.read_arr(p); }},
            {"by extension", fixture("t3.plt", "IN;SP1;PU0,0;PD10,0,10,10;PU;"),
             [&e](const std::string& p) { return e.read_by_extension(p, static_cast<int>(ImportFrom::hot_folder)); }},
        };
    }
};

// The allocations at which the read is made to fail: every one of a short read, else an even
// spread and the last few (the steps after parsing).
std::vector<long> failing_allocations(long made) {
    std::vector<long> at;
    const long step = made <= 200 ? 1 : made / 150;
    for (long k = 1; k <= made; k += step) at.push_back(k);
    for (long k = std::max(1L, made - 30); k <= made; ++k) at.push_back(k);
    return at;
}

// Replacing, appending and appending with the keep-area step, each reader refuses the read at
// whichever allocation fails, with the too-large message, and leaves everything as it stood; the
// same read then goes through.
TEST_P(ReadsOutOfMemoryTest, RefusedAndDrawingKeptWhereverMemoryRunsOut) {
    const ReaderCase c = cases()[static_cast<size_t>(GetParam())];
    {
        for (int append : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + (append == 1 ? " appending" : append ? " appending, area kept" : ""));
            make_drawing();
            set_appending(append);
            const std::string before = state();
            // How many allocations the whole read makes.
            g_made = 0;
            g_countdown = 1L << 40;
            int rc = c.read(c.file);
            g_countdown = 0;
            const long made = g_made;
            ASSERT_EQ(rc, 0);
            const std::string after = state();
            for (long k : failing_allocations(made)) {
                make_drawing();
                set_appending(append);
                ASSERT_EQ(state(), before);
                sink.shown.clear();
                g_countdown = k;
                rc = c.read(c.file);
                const bool failed = g_countdown == 0;
                g_countdown = 0;
                if (!failed) continue;  // this run allocated less: nothing failed
                ASSERT_EQ(rc, 1) << "allocation " << k << " of " << made;
                ASSERT_TRUE(sink.saw("file too large")) << "allocation " << k;
                ASSERT_EQ(state(), before) << "allocation " << k << " of " << made;
            }
            make_drawing();
            set_appending(append);
            EXPECT_EQ(c.read(c.file), 0);
            EXPECT_EQ(state(), after);
        }
    }
}

// A new order of many pieces copies them into fresh memory before the old goes; memory running
// out at any copy leaves them to change places only, with the same drawing in the same order.
TEST(PieceOrderOutOfMemory, OrderAppliesWhereverTheCopiesRunOut) {
    Cengine& e = theEngine;
    const int n = 5000;
    const auto make = [&] {
        e.new_document(nullptr);
        for (int i = 0; i < n; ++i) {
            auto pl = std::make_unique<Cpline>();
            pl->points = {Cpt(i, -i), Cpt(i + 0.5, -i, 0.25)};
            pl->sp = 1 + i % 3;
            pl->calc_box(1);
            auto p = std::make_unique<Cpiece>();
            p->plines.push_back(std::move(pl));
            p->calc_box(1);
            e.m_pieces.push_back(std::move(p));
        }
        e.begin_edit(1);  // the undo copy taken: only the order's own blocks are counted
    };
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = (i * 7919) % n;
    make();
    g_made = 0;
    g_countdown = 1L << 40;
    ASSERT_EQ(e.apply_piece_order(order), 1);
    g_countdown = 0;
    const long made = g_made;
    const std::string after = document_json(e, true);
    // The first block is the new list's own, which the order cannot do without.
    for (long k : {2L, 3L, 4L, 5L, made / 3, made / 2, made - 2, made - 1}) {
        make();
        g_countdown = k;
        const int rc = e.apply_piece_order(order);
        ASSERT_EQ(g_countdown, 0) << "allocation " << k << " of " << made;
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(document_json(e, true), after) << "allocation " << k << " of " << made;
    }
    e.new_document(nullptr);
}

const char* const kReaders[] = {"hpgl", "hpgl_old", "dxf", "dxf_old", "nc", "json", "xml",
                                "svg", "ai", "pce", "zzf", "arr", "by_extension"};
INSTANTIATE_TEST_SUITE_P(Readers, ReadsOutOfMemoryTest, testing::Range(0, 13),
                         [](const testing::TestParamInfo<int>& i) { return std::string(kReaders[i.param]); });

}  // namespace
