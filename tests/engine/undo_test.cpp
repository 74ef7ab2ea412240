// The edit protocol and the 20-slot undo ring, run from every position of the ring.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "platform/parallel.h"
#include "platform/work.h"

namespace {

// One command: an edit that adds a piece whose first vertex has x = marker.
void command(int marker) {
    theEngine.begin_edit(1);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{double(marker), 0}, {double(marker), 1}})));
    theEngine.end_edit(1);
}

// The Undo and Redo commands: the engine step, then the end of the edit it opened.
int undo_cmd() {
    int r = theEngine.undo();
    theEngine.end_edit(10);
    return r;
}

int redo_cmd() {
    int r = theEngine.redo();
    theEngine.end_edit(10);
    return r;
}

std::vector<int> undo_markers() {
    std::vector<int> m;
    for (const auto& p : theEngine.m_pieces) m.push_back(int(p->at(0).points[0].x));
    return m;
}

std::vector<int> upto(int n) {
    std::vector<int> m;
    for (int k = 0; k < n; ++k) m.push_back(k);
    return m;
}

}  // namespace

using UndoRing = EngineTest;

// Two commands, undo twice, redo twice, a third redo refused; then an undo followed by a new
// command drops the undone step. Started after 0..19 earlier commands, so every slot of the
// ring serves as the starting slot, with and without a full ring behind it.
TEST_F(UndoRing, UndoRedoFromEveryRingPosition) {
    for (int earlier : {0, 20}) {
        for (int pos = 0; pos < 20; ++pos) {
            SCOPED_TRACE(testing::Message() << "earlier " << earlier << " position " << pos);
            theEngine.new_document(nullptr);
            int n = earlier + pos;
            for (int k = 0; k < n; ++k) command(k);
            if (n > 0) {
                ASSERT_EQ(theEngine.m_undo_slot, n % 20);
            }
            command(n);
            command(n + 1);
            EXPECT_EQ(theEngine.undo_available(), 1);
            EXPECT_EQ(theEngine.redo_available(), 0);
            EXPECT_EQ(undo_cmd(), 0);
            EXPECT_EQ(undo_markers(), upto(n + 1));
            EXPECT_EQ(undo_cmd(), 0);
            EXPECT_EQ(undo_markers(), upto(n));
            EXPECT_EQ(theEngine.undo_available(), n > 0 ? 1 : 0);
            EXPECT_EQ(theEngine.redo_available(), 1);
            EXPECT_EQ(redo_cmd(), 0);
            EXPECT_EQ(undo_markers(), upto(n + 1));
            EXPECT_EQ(redo_cmd(), 0);
            EXPECT_EQ(undo_markers(), upto(n + 2));  // saved by the first undo
            EXPECT_EQ(theEngine.redo_available(), 0);
            EXPECT_EQ(redo_cmd(), 1);
            EXPECT_EQ(undo_markers(), upto(n + 2));
            EXPECT_EQ(undo_cmd(), 0);
            command(n + 1);
            EXPECT_EQ(theEngine.redo_available(), 0);  // the undone step is gone
            EXPECT_EQ(undo_cmd(), 0);
            EXPECT_EQ(undo_markers(), upto(n + 1));
        }
    }
}

// With the ring full, 19 steps can be undone from any position and the twentieth undo is
// refused. (Comparing the head with slot - 1 without going round the ring missed the end at
// one position and walked on into the newest snapshots.)
TEST_F(UndoRing, TwentiethUndoRefusedAtEveryPosition) {
    for (int pos = 0; pos < 20; ++pos) {
        SCOPED_TRACE(pos);
        theEngine.new_document(nullptr);
        int n = 20 + pos;
        for (int k = 0; k < n; ++k) command(k);
        for (int i = 1; i <= 19; ++i) {
            ASSERT_EQ(undo_cmd(), 0) << i;
            ASSERT_EQ(undo_markers(), upto(n - i)) << i;
            EXPECT_EQ(theEngine.m_undo_blocked, i == 19 ? 1 : 0) << i;
        }
        EXPECT_EQ(theEngine.undo_available(), 0);
        EXPECT_EQ(undo_cmd(), 1);
        EXPECT_EQ(undo_markers(), upto(n - 19));
        for (int i = 1; i <= 19; ++i) ASSERT_EQ(redo_cmd(), 0) << i;
        EXPECT_EQ(undo_markers(), upto(n));
        EXPECT_EQ(redo_cmd(), 1);
    }
}

TEST_F(UndoRing, FewerThanTwentyCommandsAllUndo) {
    for (int k = 0; k < 5; ++k) command(k);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(undo_cmd(), 0);
    EXPECT_TRUE(undo_markers().empty());
    EXPECT_EQ(theEngine.undo_available(), 0);  // nothing left, yet not blocked
    EXPECT_EQ(theEngine.m_undo_blocked, 0);
    EXPECT_EQ(undo_cmd(), 0);  // Ctrl+Z past the end shows the oldest state again
    EXPECT_TRUE(undo_markers().empty());
    EXPECT_EQ(theEngine.m_undo_slot, 0);
}

TEST_F(UndoRing, ResetRingRefusesBoth) {
    EXPECT_EQ(theEngine.m_undo_head, -1);
    EXPECT_EQ(theEngine.undo(), 1);
    EXPECT_EQ(theEngine.redo(), 1);
    EXPECT_EQ(theEngine.undo_available(), 0);
    EXPECT_EQ(theEngine.redo_available(), 0);
}

TEST_F(UndoRing, SnapshotsByEditKind) {
    struct Case { int kind; int snapshots; };
    const Case cases[] = {{1, 1}, {320, 1}, {410, 1}, {10, 0}, {11, 0}, {12, 0}, {310, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.begin_edit(c.kind), 0);
        EXPECT_EQ(theEngine.m_pending_edit, c.kind);
        EXPECT_EQ(theEngine.m_undo_count, c.snapshots);
        theEngine.begin_edit(1);  // a further edit of the same command: a snapshot only after 310
        EXPECT_EQ(theEngine.m_undo_count, c.kind == 310 ? 1 : c.snapshots);
        EXPECT_EQ(theEngine.m_pending_edit, c.kind == 310 ? 1 : c.kind);
    }
}

TEST_F(UndoRing, SelectionThenMoveTakesOneSnapshot) {
    command(0);
    Cpline& pl = theEngine.m_pieces[0]->at(0);
    pl.set_selected(1);
    EXPECT_EQ(theEngine.m_pending_edit, 310);
    int before = theEngine.m_undo_count;
    pl.set_point_xy(1, 5, 5);
    pl.set_point_xy(0, 4, 4);
    EXPECT_EQ(theEngine.m_undo_count, before + 1);
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[1].x, 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).selected, 0);  // undo clears the selection
    EXPECT_EQ(theEngine.m_has_arcs, 1);
}

TEST_F(UndoRing, EndEditByTag) {
    struct Case { int tag; bool extents; bool paging_reset; };
    const Case cases[] = {{310, false, false}, {320, true, false}, {1, true, true}, {10, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        theEngine.new_document(nullptr);
        command(7);
        theEngine.m_ext_max_x = -1;
        theEngine.m_page_count = 3;
        theEngine.m_now_page = 2;
        theEngine.m_paging_mode = 1;
        theEngine.begin_edit(1);
        EXPECT_EQ(theEngine.end_edit(c.tag), 0);
        EXPECT_EQ(theEngine.m_pending_edit, 0);
        EXPECT_EQ(theEngine.m_ext_max_x, c.extents ? 7 : -1);
        EXPECT_EQ(theEngine.m_page_count, c.paging_reset ? 0 : 3);
        EXPECT_EQ(theEngine.m_now_page, c.paging_reset ? -1 : 2);
        EXPECT_EQ(theEngine.m_paging_mode, c.paging_reset ? 0 : 1);
    }
    EXPECT_EQ(theEngine.end_edit(1), 1);  // no edit open
}

TEST_F(UndoRing, UndoWhileDrawingAPolyline) {
    struct Case { int mode; int clicks; int mode_after; int clicks_after; };
    const Case cases[] = {{29, 5, 29, 4}, {29, 2, 0, 0}, {80, 3, 80, 2}, {6, 2, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.clicks);
        theEngine.new_document(nullptr);
        command(0);
        command(1);
        theEngine.set_edit_mode(c.mode);
        theEngine.m_click_count = c.clicks;
        theEngine.undo();
        EXPECT_EQ(theEngine.m_edit_mode, c.mode_after);
        EXPECT_EQ(theEngine.m_click_count, c.clicks_after);
    }
}

// Commands made while nobody can undo them take no snapshot and empty the ring: however many
// steps stood behind them, undo then gives back nothing older than they left, and the commands
// after them undo to it as ever. (Keeping the old slots would let undo jump back past them.)
TEST_F(UndoRing, UnseenCommandsEmptyTheRing) {
    struct Case {
        int before, unseen, after;  // commands before, while unseen, after
        std::vector<int> undone;    // the markers once everything that can be undone is
    };
    const Case cases[] = {{0, 1, 0, {0}}, {3, 2, 0, {0, 1, 2, 3, 4}}, {25, 1, 2, upto(26)}, {2, 2, 3, upto(4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << "/" << c.unseen << "/" << c.after);
        theEngine.new_document(nullptr);
        int marker = 0;
        for (int k = 0; k < c.before; ++k) command(marker++);
        ++theEngine.m_undo_unseen;
        for (int k = 0; k < c.unseen; ++k) command(marker++);
        --theEngine.m_undo_unseen;
        for (const UndoSnapshot& slot : theEngine.m_undo_pieces) EXPECT_TRUE(slot.empty());
        EXPECT_EQ(theEngine.undo_available(), 0);
        for (int k = 0; k < c.after; ++k) command(marker++);
        EXPECT_EQ(theEngine.m_undo_count, c.after);
        for (int k = 0; k < c.after; ++k) ASSERT_EQ(undo_cmd(), 0) << k;
        EXPECT_EQ(theEngine.undo_available(), 0);
        EXPECT_EQ(undo_markers(), c.undone);
    }
}

// The snapshot of a drawing of many pieces is copied in runs on the pool: with one thread and
// with eight, undo gives back every piece in its place and the edit count moves alike; a stop
// asked before the copy leaves the slot empty and the step refused, never a slot in part.
TEST_F(UndoRing, SnapshotOfManyPiecesOnSeveralThreads) {
    constexpr int kPieces = 3000;
    uint64_t serial_moved[2] = {0, 0};
    const char* threads[2] = {"1", "8"};
    const int64_t pool_from = vorn::pool_from_vertices();
    vorn::pool_from_vertices() = 0;  // a drawing this small would stay on the calling thread
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(threads[t]);
        setenv("VORN_THREADS", threads[t], 1);
        theEngine.new_document(nullptr);
        for (int k = 0; k < kPieces; ++k)
            theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{double(k), 0}, {double(k), 1}, {double(k) + 0.5, 2}})));
        theEngine.end_edit(1);  // the drawing's own edit: the command below takes the snapshot
        const uint64_t serial = theEngine.m_edit_serial;
        command(kPieces);
        serial_moved[t] = theEngine.m_edit_serial - serial;
        EXPECT_EQ(undo_cmd(), 0);
        EXPECT_EQ(undo_markers(), upto(kPieces));

        vorn::request_stop(SIGTERM);
        theEngine.begin_edit(1);
        vorn::clear_stop();
        EXPECT_TRUE(theEngine.m_undo_pieces[theEngine.m_undo_slot].empty());
        EXPECT_EQ(theEngine.m_undo_blocked, 1);
        theEngine.end_edit(1);
    }
    unsetenv("VORN_THREADS");
    vorn::pool_from_vertices() = pool_from;
    EXPECT_EQ(serial_moved[0], serial_moved[1]);
}

// A snapshot gives back, bit for bit, what a copy of each polyline holds, however it keeps the
// vertices: coordinates as whole numbers of a file unit only where every one comes back the
// same, else as doubles; bulges and flags only for a polyline that has any.
TEST_F(UndoRing, SnapshotGivesBackEveryBit) {
    const double third = 1.0 / 3;
    Cpt flagged(2, 3);
    flagged.flag = 4;
    struct Case {
        const char* name;
        std::vector<Cpt> points;
        size_t bytes_per_point;  // of the snapshot's blocks
    };
    const Case cases[] = {
        {"plotter units", {{901 * 0.025, 200 * 0.025}, {-3 * 0.025, 1e6 * 0.025}}, 8},
        {"whole numbers", {{0, -7}, {2147483000, 5}}, 8},
        {"decimals", {{12.345, -0.001}, {99999.999, 0.5}}, 8},
        {"thirds", {{third, 0}, {1, 1}}, 16},
        {"minus zero", {{-0.0, 1}, {2, 2}}, 16},
        {"beyond 32 bits", {{1e12, 0}, {0, 0}}, 16},
        {"not a number", {{std::nan(""), 0}, {0, 1}}, 16},
        {"a third after whole numbers", {{1, 1}, {2, 2}, {third, 3}}, 16},
        // The first vertex's bulge and one too small to be an arc come back as 0.
        {"arcs", {{0, 0, 0.7}, {1, 0, 0.5}, {1, 1, 1e-6}, {2, 1, -0.0}}, 8 + 16},
        {"a flag", {{0, 0}, flagged}, 8 + 16},
        {"a single point", {{third, 2}}, 16},
        {"no points", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Cpiece>> pieces;
        pieces.push_back(std::make_unique<Cpiece>());
        auto pl = std::make_unique<Cpline>();
        pl->points = c.points;  // raw: as an operation may leave them before the box is measured
        pl->sp = 3;
        pl->tag = 9;
        pieces[0]->plines.push_back(std::move(pl));
        const Cpline copy(*pieces[0]->plines[0]);
        std::vector<Cpt> want = copy.points;
        if (want.size() == 1) want.push_back(want[0]);

        UndoSnapshot snap;
        ASSERT_EQ(snap.take(pieces), 0);
        EXPECT_EQ(snap.point_bytes(), c.bytes_per_point * want.size());
        const std::vector<std::unique_ptr<Cpiece>> back = UndoSnapshot(snap).copy_pieces();
        ASSERT_EQ(back.size(), 1u);
        ASSERT_EQ(back[0]->plines.size(), want.empty() ? 0u : 1u);
        if (want.empty()) continue;
        const Cpline& got = *back[0]->plines[0];
        EXPECT_EQ(got.sp, 3);
        EXPECT_EQ(got.tag, 9);
        ASSERT_EQ(got.points.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::bit_cast<uint64_t>(got.points[i].x), std::bit_cast<uint64_t>(want[i].x));
            EXPECT_EQ(std::bit_cast<uint64_t>(got.points[i].y), std::bit_cast<uint64_t>(want[i].y));
            EXPECT_EQ(std::bit_cast<uint64_t>(got.points[i].bulge), std::bit_cast<uint64_t>(want[i].bulge));
            EXPECT_EQ(got.points[i].flag, want[i].flag);
        }
    }
}
