// The piece operations that run on the worker pool give, with eight threads, exactly what one
// thread gives: the drawing bit for bit, the undo ring, the messages, the engine's edit count
// and arc flag, and the rows a recorded command leaves; run directly, as recorded commands
// replayed as a flow, and through the after-open chain, on seeded drawings of a few thousand
// pieces with holes, arcs, pens, selections and degenerate pieces (one point, NaN, no area).
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_fixture.h"
#include "document_json.h"
#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "flows/after_open.h"
#include "geometry/drawing_walk.h"
#include "geometry/clip.h"
#include "operations/pool_passes.h"
#include "platform/work.h"
#include "seeded_drawing.h"

namespace {

// ThreadSanitizer runs every step some ten times slower: a smaller drawing still has hundreds
// of pieces per thread. Under AddressSanitizer the time goes into the allocator's page faults
// (every edit copies the drawing into the undo ring): half the drawing still gives each of
// eight threads over a hundred pieces and each odd kind dozens of times.
#if defined(__SANITIZE_THREAD__)
constexpr int kScale = 4;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 2;
#else
constexpr int kScale = 1;
#endif

// Outlines with arcs now and then and ends left a little open, holes turning either way, open
// inner lines, pens 0 to 6, about a third selected, and every so often a piece that is one
// point, holds a NaN, has no area or is empty.
Pieces parallel_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 100) / 100;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto ring = [&](double cx, double cy, double r, int n, bool arcs) {
        Cpline pl;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n, rr = r * real(0.7, 1.0);
            pl.points.emplace_back(std::round((cx + rr * std::cos(a)) * 100) / 100,
                                   std::round((cy + rr * std::sin(a)) * 100) / 100,
                                   i > 0 && arcs && pick(3) == 0 ? real(-0.4, 0.4) : 0.0);
        }
        Cpt end = pl.points.front();
        if (pick(6) == 0) end.x += 0.02;  // closed within the tolerance, snapped when looked at
        pl.points.push_back(end);
        if (pick(2)) pl.reverse();
        return pl;
    };
    Pieces pieces;
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Cpiece>();
        const double cx = (i % 60) * 40 + real(0, 5), cy = (i / 60) * 40 + real(0, 5);
        const int pen = pick(8) == 0 ? pick(2) : 2 + pick(5);
        const int odd = pick(30);
        if (odd == 0) {
            Cpline pl;
            pl.points.emplace_back(cx, cy);
            pc->plines.push_back(std::make_unique<Cpline>(pl));
        } else if (odd == 1) {
            Cpline pl = ring(cx, cy, 12, 8, false);
            pl.points[3].y = std::numeric_limits<double>::quiet_NaN();
            pc->plines.push_back(std::make_unique<Cpline>(pl));
        } else if (odd == 2) {
            Cpline pl;
            pl.points = {{cx, cy}, {cx + 10, cy}, {cx + 20, cy}, {cx, cy}};
            pc->plines.push_back(std::make_unique<Cpline>(pl));
        } else if (odd != 3) {
            pc->plines.push_back(std::make_unique<Cpline>(ring(cx, cy, real(8, 15), 5 + pick(30), pick(4) == 0)));
            for (int h = pick(3); h > 0; --h)
                pc->plines.push_back(std::make_unique<Cpline>(ring(cx + real(-3, 3), cy + real(-3, 3), real(1, 3),
                                                                   4 + pick(8), pick(3) == 0)));
            for (int l = pick(3); l > 0; --l) {
                Cpline pl;
                double x = cx + real(-4, 4), y = cy + real(-4, 4);
                for (int k = 2 + pick(4); k > 0; --k) {
                    pl.points.emplace_back(x, y);
                    x += real(-3, 3), y += real(-3, 3);
                }
                pc->plines.push_back(std::make_unique<Cpline>(pl));
            }
        }
        for (auto& pl : pc->plines) {
            pl->sp = pick(5) == 0 ? 2 + pick(5) : pen;
            pl->selected = pick(3) == 0;
            pl->calc_box(1);
        }
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// Outlines and open strokes with vertices a little apart (near points) and extra vertices on or
// just beside their chords (mid points), and after every third piece a repeat of its polyline,
// reversed and shifted by less than the repeat distance; most of them selected, now and then an
// arc, a piece that is one point, holds a NaN, has pen 0 or is empty. Each piece and polyline carries its number as
// its tag.
Pieces cleanup_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Corners a to b with extra vertices: one near the corner, and some on the chord or beside it
    // by less than the chord tolerance or by more.
    auto side = [&](Cpline& pl, double x0, double y0, double x1, double y1) {
        pl.points.emplace_back(x0, y0);
        if (pick(3) == 0) pl.points.emplace_back(x0 + real(0.01, 0.08), y0 + real(-0.05, 0.05));
        std::vector<double> at;
        for (int m = pick(5); m > 0; --m) at.push_back(real(0.1, 0.9));
        std::sort(at.begin(), at.end());
        const double len = std::hypot(x1 - x0, y1 - y0), nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
        for (double t : at) {
            const double off = pick(4) == 0 ? real(-0.06, 0.06) : pick(2) ? 0.0 : real(-0.015, 0.015);
            pl.points.emplace_back(x0 + t * (x1 - x0) + off * nx, y0 + t * (y1 - y0) + off * ny);
        }
    };
    Pieces pieces;
    auto add = [&](Cpline pl) {
        auto pc = std::make_unique<Cpiece>();
        pc->tag = pl.tag = static_cast<int>(pieces.size()) + 1;
        pl.calc_box(1);
        pc->plines.push_back(std::make_unique<Cpline>(pl));
        pieces.push_back(std::move(pc));
    };
    for (int i = 0; static_cast<int>(pieces.size()) < count; ++i) {
        const double cx = (i % 50) * 40 + real(0, 5), cy = (i / 50) * 40 + real(0, 5);
        const int odd = pick(40);
        Cpline pl;
        pl.sp = pick(10) == 0 ? 0 : 1 + pick(4);
        pl.selected = pick(4) != 0;
        if (odd == 0) {
            pl.points.emplace_back(cx, cy);
        } else if (odd == 1) {
            pl.points = {{cx, cy}, {cx + 5, cy}, {cx + 5, std::numeric_limits<double>::quiet_NaN()}, {cx, cy}};
        } else if (odd == 2) {
            add(pl);  // a piece whose polyline has no points
            continue;
        } else if (pick(3) == 0) {
            double x = cx, y = cy;
            for (int k = 2 + pick(5); k > 0; --k) {
                const double x1 = x + real(-12, 12), y1 = y + real(-12, 12);
                side(pl, x, y, x1, y1);
                x = x1, y = y1;
            }
            pl.points.emplace_back(x, y);
        } else {
            const int n = 3 + pick(6);
            const double r = real(6, 15);
            for (int k = 0; k < n; ++k) {
                const double a = 2 * kPi * k / n, b = 2 * kPi * (k + 1) / n;
                side(pl, cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b), cy + r * std::sin(b));
            }
            Cpt end = pl.points.front();
            if (pick(5) == 0) end.x += 0.02;  // closed within the tolerance
            if (pick(6) == 0) end.bulge = real(0.2, 0.5);
            pl.points.push_back(end);
        }
        const bool repeat = pick(3) == 0 && pl.count() > 1;
        Cpline again = pl;
        add(pl);
        if (!repeat) continue;
        std::reverse(again.points.begin(), again.points.end());
        const double dx = real(-0.1, 0.1), dy = real(-0.1, 0.1);
        for (Cpt& q : again.points) q.x += dx, q.y += dy, q.bulge = 0;
        add(again);
    }
    return pieces;
}

// The pieces exactly: fields, and every vertex with its bulge and flag in hexadecimal.
std::string piece_text(int outer_first, int selected) {
    return "piece " + std::to_string(outer_first) + " " + std::to_string(selected) + "\n";
}
template <class Line, class Points>
std::string pline_text(const Line& pl, const Points& points) {
    std::string s = " " + std::to_string(pl.sp) + " " + std::to_string(pl.selected) + " " +
                    std::to_string(pl.sort_key) + " " + std::to_string(pl.tag) + ":";
    for (const Cpt& q : points) {
        char buf[128];
        std::snprintf(buf, sizeof buf, " %a,%a,%a,%d", q.x, q.y, q.bulge, q.flag);
        s += buf;
    }
    return s + "\n";
}
// Undo and redo clear the selection: selected = false shows every piece and polyline unselected.
std::string pieces_text(const Pieces& list, bool selected = true) {
    std::string s;
    for (const auto& p : list) {
        s += piece_text(p->outer_first, selected ? p->selected : 0);
        for (const auto& pl : p->plines) {
            struct {
                int sp, selected, sort_key, tag;
            } fields = {pl->sp, selected ? pl->selected : 0, pl->sort_key, pl->tag};
            s += pline_text(fields, pl->points);
        }
    }
    return s;
}

// Everything an operation may change, exactly: the drawing with the selection, flags and sort
// keys, every slot of the undo ring, the ring's counters, the open edit, the edit count, the
// arc flag, the messages and the flow tables.
std::string exact_state(Cengine& e, const vorn::RecordingSink& sink) {
    std::string s = document_json(e, true) + pieces_text(e.m_pieces);
    for (size_t k = 0; k < e.m_undo_pieces.size(); ++k) {
        const UndoSnapshot& slot = e.m_undo_pieces[k];
        s += "undo " + std::to_string(k) + "\n";
        for (const auto& p : slot.pieces()) {
            s += piece_text(p.outer_first, p.selected);
            for (const auto& l : slot.lines_of(p)) s += pline_text(l, slot.points_of(l));
        }
    }
    s += "ring " + std::to_string(e.m_undo_head) + " " + std::to_string(e.m_undo_slot) + " " +
         std::to_string(e.m_undo_count) + " " + std::to_string(e.m_undo_blocked) + " " +
         std::to_string(e.m_redo_blocked) + " edit " + std::to_string(e.m_pending_edit) + " serial " +
         std::to_string(e.m_edit_serial) + " arcs " + std::to_string(e.m_has_arcs) + "\n";
    for (const auto& m : sink.shown) s += "message " + std::to_string(m.style) + " " + m.text + "\n";
    for (const flow_table& t : e.m_flows) {
        s += "flow " + std::to_string(t.rows);
        for (int r = 0; r < t.rows && r < kFlowRows; ++r)
            s += " " + std::to_string(t.code[r]) + "/" + std::to_string(t.checked[r]) + "/" + std::to_string(t.param[r]);
        s += "\n";
    }
    return s;
}

// The settings the operations below read, at values that make each of them do something.
void settings(Cengine& e) {
    e.m_chord_tol = 0.02;
    e.m_near_dist = 0.2;
    e.m_sort_weight = 6;
    e.m_overcut_dist = -1.5;
    e.m_overcut_angle = 30;
    e.m_up_angle = 30;
    e.m_consider_other = 1;
    e.m_offset_in_out = 1.2;
    e.m_offset_join = 2;
    e.m_offset_keep = 1;
    e.m_offset_pen = 0;
    e.m_smooth_error = 0.3;
    e.m_min_smooth_error = 0.01;
    e.m_smooth_passes = 2;
    e.m_round_radius = 2;
    e.m_round_dist = 1;
    e.m_round_error = 0.3;
    e.m_pen_offset_sp[0] = 3, e.m_pen_offset_sp[1] = 4, e.m_pen_offset_sp[2] = 5;
    e.m_pen_offset_dist[0] = 0.8, e.m_pen_offset_dist[1] = 0.5, e.m_pen_offset_dist[2] = 0.3;
    e.m_pen_offset_done = 0;
    e.m_compensated = 0;
    e.m_comp_pen_min = 0, e.m_comp_pen_max = 19;
}

class ParallelOps : public CommandTest<> {
protected:
    // The drawings here are small: every operation is sent to the pool however small, or none
    // of them would reach it.
    void SetUp() override {
        CommandTest<>::SetUp();
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        vorn::pool_from_vertices() = 0;
    }
    void TearDown() override {
        unsetenv("VORN_THREADS");
        vorn::pool_from_vertices() = pool_from_;
        CommandTest<>::TearDown();
    }
    const int64_t pool_from_ = vorn::pool_from_vertices();

    // The state after `run` on a fresh copy of the drawing, with this many threads.
    std::string run_with(const char* threads, const Pieces& drawing, const std::function<void()>& run) {
        setenv("VORN_THREADS", threads, 1);
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.reset_undo();
        for (flow_table& t : e.m_flows) t = flow_table{};
        settings(e);
        load_copy(drawing);
        e.m_has_arcs = 1;
        e.m_edit_serial = 0;
        sink.shown.clear();
        run();
        return exact_state(e, sink);
    }

    // One thread against eight on a seeded drawing; the drawing must have changed.
    void expect_same(const char* name, unsigned seed, const std::function<void()>& run, int pieces = 2000) {
        SCOPED_TRACE(testing::Message() << name << ", seed " << seed);
        expect_same_on(parallel_drawing(seed, pieces / kScale), run);
    }

    void expect_same_on(const Pieces& drawing, const std::function<void()>& run) {
        load_copy(drawing);
        const std::string before = document_json(theEngine, true);
        const std::string one = run_with("1", drawing, run);
        const std::string changed = document_json(theEngine, true);
        const std::string eight = run_with("8", drawing, run);
        EXPECT_NE(changed, before) << "the operation did nothing to compare";
        EXPECT_TRUE(one == eight) << "one and eight threads differ";
    }
};

struct Op {
    const char* name;
    std::function<void(Cengine&)> run;
};

// Each operation twice in a row, so the second runs with its edit already open, then undone
// once: both the first snapshot and the ring's movement are compared.
const Op kOps[] = {
    {"OffsetInSelected", [](Cengine& e) { e.offset_pieces(-1.2, 0, 2, 1, 1, 0, 0, 0, 0); }},
    {"OffsetOutAllOutlinesOnlyPen5", [](Cengine& e) { e.offset_pieces(1.5, 0, 1, 2, 0, 1, 5, 0, 0); }},
    {"OffsetInSquareJoinsOriginalsDeleted", [](Cengine& e) { e.offset_pieces(-0.8, 0, 0, 2, 1, 0, 0, 0, 0); }},
    {"ThreeConcentricCopies", [](Cengine& e) { e.offset_pieces(-1.0, 0, 2, 0, 1, 0, 0, 0, 3); }},
    {"OffsetByPenOutlinesClockwise", [](Cengine& e) { e.offset_eccentric(4); }},
    {"OffsetByPenInward", [](Cengine& e) { e.offset_eccentric(5); }},
    {"MeanSmoothing", [](Cengine& e) { e.smooth(0, 0); }},
    {"InsertedSmoothingSelected", [](Cengine& e) { e.smooth(100, 1); }},
    {"ArcFitting", [](Cengine& e) { e.form_arc(0, 0.3); }},
    {"LongLines", [](Cengine& e) { e.form_long_line(0, 0.3); }},
    {"ForwardCut", [](Cengine& e) { e.forward_cut(0); }},
    {"BackwardCutSelected", [](Cengine& e) {
         e.m_overcut_dist = 1.5;
         e.backward_cut(1);
     }},
    {"CornerOvercut", [](Cengine& e) { e.corner_overcut(0); }},
    {"RoundCornersByRadius", [](Cengine& e) { e.round_corners_all(2, 140, 15, 0, 0); }},
    {"RoundCornersByDistanceSelected", [](Cengine& e) { e.round_corners_all(1, 140, 15, 1, 1); }},
    {"RoundCornersByError", [](Cengine& e) { e.round_corners_all(0.3, 140, 15, 0, 2); }},
    {"CutOutward", [](Cengine& e) { e.cut_outward(30); }},
    {"SharpenGrooves", [](Cengine& e) { e.sharpen_grooves(3); }},
    {"Straighten", [](Cengine& e) { e.straighten(1.65); }},
    {"StraightenNotLookingAtOthers", [](Cengine& e) {
         e.m_consider_other = 0;
         e.straighten(1.65);
     }},
    {"OvercutMarkedSplit", [](Cengine& e) { e.overcut(11, 0, 1); }},
    {"OvercutMarkedSplitEndsLeftOpen", [](Cengine& e) {
         // The clean-up before the marking snaps no end 0.02 from its start, so the closed
         // tests do and the marking keeps to one thread.
         e.m_near_dist = 0.03;
         e.overcut(11, 0, 1);
     }},
    {"NoOvercutSelected", [](Cengine& e) { e.overcut(1, 1, 0); }},
    {"DirectionalSortLeftFirst", [](Cengine& e) { e.sort_pieces_directional(1, 6, 1); }},
    {"DirectionalSortByCentres", [](Cengine& e) { e.sort_pieces_directional(202, 2, 0); }},
    {"CloseToAxis", [](Cengine& e) {
         e.m_origin_x = 7.5;
         e.close_to_axis();
     }},
};

void PrintTo(const Op& op, std::ostream* os) { *os << op.name; }

class ParallelOp : public ParallelOps, public testing::WithParamInterface<Op> {};

TEST_P(ParallelOp, EightThreadsGiveWhatOneGives) {
    const Op& op = GetParam();
    const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(op.name));
    expect_same(op.name, seed, [&op] {
        Cengine& e = theEngine;
        op.run(e);
        e.end_edit(1);
        op.run(e);
        e.end_edit(1);
        e.undo();
        e.end_edit(10);
    });
}

INSTANTIATE_TEST_SUITE_P(Ops, ParallelOp, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<Op>& i) { return std::string(i.param.name); });

// The clean-ups of the after-open chain, on a drawing with near points, mid points on chords and
// repeated polylines. stops_between_pieces: a stop leaves every piece done or as it was.
struct Cleanup {
    const char* name;
    std::function<void(Cengine&)> run;
    bool stops_between_pieces;
};

const Cleanup kCleanups[] = {
    {"NearPoints", [](Cengine& e) { e.del_near_points(0.2); }, true},
    {"MidPoints", [](Cengine& e) { e.del_mid_points(0.02); }, true},
    {"RepeatedPolylines", [](Cengine& e) { e.del_repeat_plines(0.5, 0, 0, 0.0); }, true},
    {"RepeatedSelectedPolylines", [](Cengine& e) { e.del_repeat_plines(0.5, 1, 0, 0.0); }, true},
    // Each repeat found extends the line it repeats again, so a stop may leave one in between.
    {"RepeatedPolylinesExtended", [](Cengine& e) { e.del_repeat_plines(0.5, 0, 1, 2.0); }, false},
    // One-point pieces and the short strokes beside outlines go, pieces emptied with them; the
    // step runs whole once begun.
    {"IsolatedPoints", [](Cengine& e) { e.del_isolated_points(0.6); }, false},
};

void PrintTo(const Cleanup& c, std::ostream* os) { *os << c.name; }

class CleanupStep : public ParallelOps, public testing::WithParamInterface<Cleanup> {
protected:
    Pieces drawing() const {
        return cleanup_drawing(static_cast<unsigned>(std::hash<std::string>{}(GetParam().name)), 3000 / kScale);
    }
    // The drawing loaded with its own edit closed, so the step takes the snapshot.
    void load(const Pieces& d) {
        load_copy(d);
        theEngine.end_edit(1);
    }
    // Each piece's text by its tag.
    static std::map<int, std::string> by_tag(const Pieces& list) {
        std::map<int, std::string> out;
        for (const auto& p : list) {
            std::string s = piece_text(p->outer_first, p->selected);
            for (const auto& pl : p->plines) s += pline_text(*pl, pl->points);
            out[p->tag] = s;
        }
        return out;
    }
};

// Twice in a row, so the second runs with its edit open, then undone once.
TEST_P(CleanupStep, EightThreadsGiveWhatOneGives) {
    const Cleanup& c = GetParam();
    expect_same_on(drawing(), [&c] {
        Cengine& e = theEngine;
        c.run(e);
        e.end_edit(1);
        c.run(e);
        e.end_edit(1);
        e.undo();
        e.end_edit(10);
    });
}

// The snapshot the step takes gives back the drawing as it was, bit for bit, and redo the
// drawing as the step left it (both with the selection cleared, as undo and redo leave it).
TEST_P(CleanupStep, UndoAndRedoGiveBackEachDrawingExactly) {
    const Cleanup& c = GetParam();
    const Pieces d = drawing();
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        setenv("VORN_THREADS", threads, 1);
        Cengine& e = theEngine;
        e.reset_undo();
        load(d);
        // The closed test snaps an end that nearly closes without opening an edit (it cleans as
        // it tests, as the repeat search does): the drawing compared has had it already.
        for (const auto& p : e.m_pieces)
            for (const auto& pl : p->plines) pl->is_closed(1);
        const std::string before = pieces_text(e.m_pieces, false);
        const int count = e.m_undo_count;
        c.run(e);
        e.end_edit(1);
        const std::string after = pieces_text(e.m_pieces, false);
        ASSERT_NE(after, before) << "the step did nothing to undo";
        EXPECT_EQ(e.m_undo_count, count + 1);
        ASSERT_EQ(e.undo(), 0);
        e.end_edit(10);
        EXPECT_TRUE(pieces_text(e.m_pieces, false) == before) << "undo did not give back the drawing";
        ASSERT_EQ(e.redo(), 0);
        e.end_edit(10);
        EXPECT_TRUE(pieces_text(e.m_pieces, false) == after) << "redo did not give back the step's drawing";
    }
}

// A stop while the step runs on eight threads (a signal: the program ends) leaves every piece
// either as the whole step makes it or as it was, and removes no piece the whole step keeps,
// wherever it lands; a stop asked before the step changes no piece (a piece without polylines
// may still go).
TEST_P(CleanupStep, AStopLeavesEachPieceDoneOrAsItWas) {
    const Cleanup& c = GetParam();
    if (!c.stops_between_pieces) GTEST_SKIP() << "a stop may leave a piece in between";
    setenv("VORN_THREADS", "8", 1);
    Cengine& e = theEngine;
    const Pieces d = drawing();
    load(d);
    c.run(e);
    const auto done = by_tag(e.m_pieces);
    load(d);
    const auto before = by_tag(e.m_pieces);
    auto expect_done_or_as_it_was = [&](bool stopped_before) {
        const auto left = by_tag(e.m_pieces);
        for (const auto& [tag, text] : left) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(before.count(tag));
            if (stopped_before) EXPECT_EQ(text, before.at(tag));
            else EXPECT_TRUE(text == before.at(tag) || (done.count(tag) && text == done.at(tag)));
        }
        for (const auto& [tag, text] : done) EXPECT_TRUE(left.count(tag)) << "piece " << tag << " went";
    };

    vorn::request_stop(SIGTERM);
    c.run(e);
    vorn::clear_stop();
    expect_done_or_as_it_was(true);
}

INSTANTIATE_TEST_SUITE_P(Cleanups, CleanupStep, testing::ValuesIn(kCleanups),
                         [](const testing::TestParamInfo<Cleanup>& i) { return std::string(i.param.name); });

// Outlines the near-point removal changes without an edit (bulges too small to be arcs made 0,
// and now and then an end 0.03 from its start, snapped onto it) and whose sides are all longer
// than the distance, then `rest` pieces of the clean-up drawing.
Pieces near_late_drawing(unsigned seed, int clean, int rest) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    Pieces pieces;
    for (int i = 0; i < clean; ++i) {
        Cpline pl;
        const int n = 3 + static_cast<int>(rng() % 6);
        const double cx = (i % 50) * 40 + real(0, 5), cy = -40 - (i / 50) * 40 + real(0, 5), r = real(6, 15);
        for (int k = 0; k < n; ++k)
            pl.points.emplace_back(cx + r * std::cos(2 * kPi * k / n), cy + r * std::sin(2 * kPi * k / n),
                                   k > 0 && rng() % 4 == 0 ? (rng() % 2 ? 1e-9 : -0.0) : 0.0);
        Cpt end = pl.points.front();
        if (rng() % 2) end.x += 0.03;
        pl.points.push_back(end);
        pl.sp = 1 + static_cast<int>(rng() % 4);
        pl.selected = rng() % 3 == 0;
        auto pc = std::make_unique<Cpiece>();
        pc->tag = pl.tag = i + 1;
        pc->plines.push_back(std::make_unique<Cpline>(pl));
        pieces.push_back(std::move(pc));
    }
    for (auto& p : cleanup_drawing(seed, rest)) pieces.push_back(std::move(p));
    return pieces;
}

// The near-point removal cleans the pieces before the first it changes on the pool, with its edit
// still closed: the snapshot the first change takes then holds their ends snapped, as on one
// thread, and a drawing it changes only so takes no snapshot at all.
TEST_F(ParallelOps, NearPointsChangedLateOrOnlyWithoutAnEditAsOnOneThread) {
    struct Case {
        const char* name;
        int clean, rest;
    };
    const Case cases[] = {{"FirstChangeLate", 2000 / kScale, 1000 / kScale}, {"NoEdit", 3000 / kScale, 0}};
    // Looking ahead at once, however fast the first pieces go.
    const int64_t was = vorn::serial_steps_budget_us();
    vorn::serial_steps_budget_us() = 0;
    struct PutBack {
        int64_t was;
        ~PutBack() { vorn::serial_steps_budget_us() = was; }
    } put_back{was};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces d = near_late_drawing(5, c.clean, c.rest);
        std::string before, after;
        auto run = [&] {
            Cengine& e = theEngine;
            e.end_edit(1);
            before = pieces_text(e.m_pieces, false);
            const int count = e.m_undo_count;
            e.del_near_points(0.2);
            e.end_edit(1);
            after = pieces_text(e.m_pieces, false);
            EXPECT_EQ(e.m_undo_count, count + (c.rest > 0 ? 1 : 0));
        };
        const std::string one = run_with("1", d, run);
        EXPECT_NE(after, before) << "no end was snapped";
        const std::string eight = run_with("8", d, run);
        EXPECT_TRUE(one == eight) << "one and eight threads differ";
    }
}

// Repeats that snap, repeats of repeats, pieces whose repeat went already, open lines repeated
// reversed, a stack of forty copies and a cell of six hundred strokes: the search's partners
// found ahead on the pool give what one thread gives, with and without the selection.
TEST_F(ParallelOps, RepeatSearchOnRepeatsOfEveryKind) {
    for (int only_selected : {0, 1}) {
        SCOPED_TRACE(only_selected);
        expect_same_on(repeats_drawing(7, 3000 / kScale), [only_selected] {
            Cengine& e = theEngine;
            e.del_repeat_plines(0.2, only_selected, 0, 0.0);
            e.end_edit(1);
            e.del_repeat_plines(0.2, only_selected, 0, 0.0);
            e.end_edit(1);
            e.undo();
            e.end_edit(10);
        });
    }
}

// The handlers record their codes into the main flow, then the recorded flow runs again.
TEST_F(ParallelOps, RecordedCommandsAndTheirFlowGiveWhatOneThreadGives) {
    const int codes[] = {3021, 1019, 1096, 1014, 1052};
    expect_same("recorded and replayed", 40, [&] {
        Cengine& e = theEngine;
        e.m_pen_offset_type = 3;
        e.m_param_prompt = 0;  // each command runs on its stored values, as a flow replays it
        for (int code : codes) {
            e.m_flow_recording = 1;
            doc.RunOperation(0, code);
        }
        // The replay runs the five codes whatever the handlers chose to record.
        e.m_flows[0].rows = static_cast<int>(std::size(codes));
        for (int r = 0; r < e.m_flows[0].rows; ++r) {
            e.m_flows[0].code[r] = codes[r];
            e.m_flows[0].checked[r] = 1;
        }
        e.m_pen_offset_done = 0;
        e.m_compensated = 0;
        doc.RunOperationList(0, 0);
    }, 600);
}

TEST_F(ParallelOps, AfterOpenChainGivesWhatOneThreadGives) {
    expect_same("after-open chain", 41, [] {
        Cengine& e = theEngine;
        for (int* s : after_open_switches(e)) *s = 0;
        e.m_auto_mean_smooth = 1;
        e.m_auto_form_arc = 1;
        e.m_auto_form_long_line = 1;
        e.m_auto_round1_sp4 = 1;
        e.m_auto_round2_sp1 = 1;
        e.m_pen_offset_type = 6;
        e.m_auto_forward_cut = 1;
        e.m_auto_do_overcut = 1;
        e.m_auto_overcut_mode = 0;
        e.after_open(0);
    }, 600);
}

// Strokes a gap linking joins: chains of short open polylines, each a piece of its own, whose
// ends lie 0 to 0.3 apart (some exactly on each other, some reversed), fans of strokes from
// one point, pens 1 to 3, about a quarter selected, now and then a NaN, and pieces of several
// open polylines for the linking inside pieces.
Pieces stroke_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Pieces pieces;
    auto add = [&](std::vector<Cpline> plines) {
        auto pc = std::make_unique<Cpiece>();
        for (Cpline& pl : plines) {
            pl.calc_box(1);
            pc->plines.push_back(std::make_unique<Cpline>(std::move(pl)));
        }
        pieces.push_back(std::move(pc));
    };
    while (static_cast<int>(pieces.size()) < count) {
        double x = real(0, 600), y = real(0, 400);
        const int pen = 1 + pick(3);
        if (pick(10) == 0) {  // a fan: strokes from one point
            for (int k = 3 + pick(4); k > 0; --k) {
                Cpline pl;
                pl.sp = pen;
                pl.points = {{x, y}, {x + real(-5, 5), y + real(-5, 5)}, {x + real(-9, 9), y + real(-9, 9)}};
                if (pick(2)) pl.reverse();
                add({pl});
            }
            continue;
        }
        if (pick(8) == 0) {  // a piece of open polylines end to end
            std::vector<Cpline> plines;
            for (int k = 2 + pick(3); k > 0; --k) {
                Cpline pl;
                pl.sp = pen;
                for (int j = 2 + pick(3); j > 0; --j) {
                    pl.points.emplace_back(x, y);
                    x += real(-3, 3), y += real(-3, 3);
                }
                x += real(-0.1, 0.1);
                plines.push_back(pl);
            }
            add(plines);
            continue;
        }
        for (int k = 2 + pick(6); k > 0; --k) {  // a chain broken into strokes
            Cpline pl;
            pl.sp = pick(12) == 0 ? 1 + pick(3) : pen;
            pl.selected = pick(4) == 0;
            for (int j = 2 + pick(4); j > 0; --j) {
                pl.points.emplace_back(x, y);
                x += real(-4, 4), y += real(-4, 4);
            }
            if (pick(40) == 0) pl.points[1].x = std::numeric_limits<double>::quiet_NaN();
            const double gap = pick(4) == 0 ? 0 : real(0, 0.3);
            x = pl.points.back().x + gap, y = pl.points.back().y;
            if (pick(3) == 0) pl.reverse();
            add({pl});
        }
    }
    return pieces;
}

// Sends every pass of gap linking and making pieces to the pool, however small the drawing,
// while it lives.
class PoolForAnySize {
public:
    PoolForAnySize() : was_(vorn::pool_pass_from_points()) { vorn::pool_pass_from_points() = 0; }
    ~PoolForAnySize() { vorn::pool_pass_from_points() = was_; }
    PoolForAnySize(const PoolForAnySize&) = delete;
    PoolForAnySize& operator=(const PoolForAnySize&) = delete;

private:
    int64_t was_;
};

// Gap linking across the drawing and inside pieces, and the closing after it, on one thread
// and on eight: the same joins in the same order, bit for bit, the undo ring included; with
// the near distance and with the joined-ends distance, any turn and a turn limit, all
// polylines or the selected. A stop asked before a pass leaves everything as it was. The
// drawing is small enough to stay on the calling thread, and is run again through the pool.
TEST_F(ParallelOps, GapLinkingGivesWhatOneThreadGives) {
    struct Case {
        const char* name;
        double gap, angle;
        int only_selected;
    };
    const Case cases[] = {
        {"near distance, any turn", 0.2, kPi, 0},
        {"joined ends, any turn", 0.03, kPi, 0},
        {"near distance, 60 degrees", 0.2, kPi / 3, 0},
        {"wide gap, selected only", 0.3, kPi, 1},
    };
    for (const bool pool : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (pool ? ", on the pool" : ", on the calling thread"));
            std::optional<PoolForAnySize> any_size;
            if (pool) any_size.emplace();
            const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(c.name));
            const Pieces drawing = stroke_drawing(seed, 4000 / kScale);
            auto run = [&] {
                Cengine& e = theEngine;
                e.m_near_dist = 0.2;
                e.link_gaps_all(c.gap, c.angle, c.only_selected, 0);
                e.end_edit(1);
            };
            expect_same_on(drawing, run);
            // Each pass on its own, as the step calls them, with the stop already asked.
            auto stopped = [&] {
                Cengine& e = theEngine;
                vorn::request_stop(vorn::kStopCancel);
                for (int type : {0, 1, 2}) {
                    e.link_gaps(type, c.gap, 0, c.angle, c.only_selected);
                    e.link_gaps_in_pieces(type, c.gap, 0, c.angle, c.only_selected);
                }
                vorn::clear_stop();
                e.end_edit(1);
            };
            const std::string untouched = run_with("1", drawing, [] { theEngine.end_edit(1); });
            EXPECT_TRUE(run_with("1", drawing, stopped) == untouched) << "a stop on one thread changed the drawing";
            EXPECT_TRUE(run_with("8", drawing, stopped) == untouched) << "a stop on eight threads changed the drawing";
        }
    }
}

// Rings for making pieces, in groups of three nested ones (each a piece of its own, some
// turning the other way): some whole, some with their end a little off their start (the
// closed test snaps it, and that write must land where one thread puts it), some broken
// into strokes whose gaps chain them closed, and inside each group open strokes to gather,
// among them fans of strokes alike to the bit (ties in the linking's key order). Pens 1 to
// 3, now and then a pen 0, a NaN or a piece of one point.
Pieces nested_drawing(unsigned seed, int groups) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Pieces pieces;
    auto add = [&](Cpline pl) {
        auto pc = std::make_unique<Cpiece>();
        pl.calc_box(1);
        pc->plines.push_back(std::make_unique<Cpline>(std::move(pl)));
        pieces.push_back(std::move(pc));
    };
    auto ring = [&](double cx, double cy, double r, int pen) {
        Cpline pl;
        pl.sp = pen;
        const int n = 8 + pick(10);
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * kPi * (i % n) / n;
            pl.points.emplace_back(std::round((cx + r * std::cos(a)) * 1000) / 1000,
                                   std::round((cy + r * std::sin(a)) * 1000) / 1000);
        }
        if (pick(2)) pl.reverse();
        return pl;
    };
    for (int g = 0; g < groups; ++g) {
        const double cx = real(0, 900), cy = real(0, 600);
        const int pen = 1 + pick(3);
        for (const double r : {20.0, 12.0, 5.0}) {
            Cpline pl = ring(cx + real(-1, 1), cy + real(-1, 1), r * real(0.9, 1.1), pick(15) == 0 ? 0 : pen);
            switch (pick(4)) {
                case 0:  // its end a little off its start
                    pl.points.back().x += 0.02;
                    add(pl);
                    break;
                case 1: {  // strokes whose gaps chain it closed
                    const int n = pl.count();
                    for (int from = 0; from < n - 1;) {
                        const int to = std::min(n - 1, from + 2 + pick(4));
                        Cpline part;
                        part.sp = pl.sp;
                        part.points.assign(pl.points.begin() + from, pl.points.begin() + to + 1);
                        if (to < n - 1) part.points.back().x += real(0, 0.1);
                        if (pick(3) == 0) part.reverse();
                        add(part);
                        from = to;
                    }
                    break;
                }
                default:
                    add(pl);
            }
        }
        for (int k = pick(4); k > 0; --k) {  // strokes inside
            Cpline pl;
            pl.sp = pen;
            double x = cx + real(-3, 3), y = cy + real(-3, 3);
            for (int j = 2 + pick(3); j > 0; --j) {
                pl.points.emplace_back(x, y);
                x += real(-2, 2), y += real(-2, 2);
            }
            if (pick(30) == 0) pl.points[0].y = std::numeric_limits<double>::quiet_NaN();
            add(pl);
        }
        if (pick(3) == 0) {  // a fan of strokes alike to the bit
            Cpline pl;
            pl.sp = pen;
            pl.points = {{cx + 8, cy}, {cx + 9.5, cy + 1}, {cx + 10.5, cy - 1}};
            for (int k = 2 + pick(3); k > 0; --k) add(pl);
        }
        if (pick(20) == 0) {
            Cpline dot;
            dot.sp = pen;
            dot.points = {{cx, cy}};
            add(dot);
        }
    }
    return pieces;
}

// Making pieces (its closing, its gathers of what each outline holds, its gap linking and its
// second gathers) on one thread and on eight, through the pool and on the calling thread:
// the same moves and joins in the same order, bit for bit, the undo ring included. A stop
// asked before the step leaves its closing of small gaps alone done, alike on any count.
TEST_F(ParallelOps, MakingPiecesGivesWhatOneThreadGives) {
    const Pieces drawing = nested_drawing(43, 1200 / kScale);
    auto run = [] {
        theEngine.make_piece();
        theEngine.end_edit(1);
    };
    auto stopped = [&] {
        vorn::request_stop(vorn::kStopCancel);
        theEngine.make_piece();
        vorn::clear_stop();
        EXPECT_EQ(theEngine.piece_count(), static_cast<int>(drawing.size())) << "a stopped step gathered or joined";
        theEngine.end_edit(1);
    };
    for (const bool pool : {false, true}) {
        SCOPED_TRACE(pool ? "on the pool" : "on the calling thread");
        std::optional<PoolForAnySize> any_size;
        if (pool) any_size.emplace();
        expect_same_on(drawing, run);
        EXPECT_TRUE(run_with("1", drawing, stopped) == run_with("8", drawing, stopped)) << "a stop acted otherwise";
    }
    // The step gathered: fewer pieces than rings and strokes went in.
    load_copy(drawing);
    const int before = theEngine.piece_count();
    theEngine.make_piece();
    EXPECT_LT(theEngine.piece_count(), before / 2);
}

// Deep nests of rings (each a piece of its own, every seventh with its end a little off its
// start, so its closed test snaps it at its turn), a few strokes inside each; listed from the
// outermost ring in, so that the first gathers the others before their turns, or from the
// innermost out, so that each gathers the one before it at its own turn. After `nests` deep
// nests, when `frames` is given: rectangles crossing one another (none inside another) around
// a field of `field` strokes, so that each frame in turn takes all of them from the one before.
Pieces nests_and_frames(unsigned seed, int nests, int depth, bool outermost_first, int frames, int field) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    Pieces pieces;
    auto add = [&](Cpline pl) {
        pl.sp = 2;
        pl.calc_box(1);
        auto pc = std::make_unique<Cpiece>();
        pc->plines.push_back(std::make_unique<Cpline>(std::move(pl)));
        pieces.push_back(std::move(pc));
    };
    auto stroke = [&](double x0, double y0, double x1, double y1) {
        Cpline pl;
        for (int k = 0; k < 3; ++k) pl.points.emplace_back(real(x0, x1), real(y0, y1));
        add(pl);
    };
    for (int n = 0; n < nests; ++n) {
        const double cx = 1000 + 400 * n, cy = 1000;
        std::vector<Cpline> rings;
        for (int d = 0; d < depth; ++d) {
            Cpline pl;
            const double r = 150 - d;
            for (int i = 0; i <= 16; ++i) {
                const double a = 2 * kPi * (i % 16) / 16;
                pl.points.emplace_back(std::round((cx + r * std::cos(a)) * 1000) / 1000,
                                       std::round((cy + r * std::sin(a)) * 1000) / 1000);
            }
            if (d % 7 == 3) pl.points.back().x += 0.02;
            rings.push_back(pl);
        }
        if (!outermost_first) std::reverse(rings.begin(), rings.end());
        for (Cpline& pl : rings) add(pl);
        for (int k = 0; k < 10; ++k) stroke(cx - 10, cy - 10, cx + 10, cy + 10);
    }
    for (int f = 0; f < frames; ++f) {
        // Wider and lower, or taller and narrower, than the frame before: each crosses the others.
        const double grow = 10 + f, shrink = 5 - 0.2 * f;
        Cpline pl;
        if (f % 2 == 0) pl.points = {{-grow, -shrink}, {100 + grow, -shrink}, {100 + grow, 100 + shrink}, {-grow, 100 + shrink}};
        else pl.points = {{-shrink, -grow}, {100 + shrink, -grow}, {100 + shrink, 100 + grow}, {-shrink, 100 + grow}};
        pl.points.push_back(pl.points.front());
        add(pl);
    }
    for (int k = 0; k < field; ++k) stroke(1, 1, 99, 99);
    return pieces;
}

// Making pieces tests on the pool what a window of coming outlines contains and takes the
// answers at their turns: on nests deep enough that testing every ring ahead would throw away
// the square of their depth, and on frames that together find more than a window may keep
// (after nests that shrank the windows, so that a frame alone is over it and is tested at its
// turn). One thread and eight give the same pieces to the bit, the undo ring included; what
// eight threads tested ahead and threw away stays within a few times the polylines, however
// deep the nests.
TEST_F(ParallelOps, MakingPiecesTestsAheadWithinItsBounds) {
    struct Case {
        const char* name;
        int nests, depth;
        bool outermost_first;
        int frames, field;
        bool over_cap;  // some outline is tested at its turn for finding more than its window keeps
        bool ahead;     // else every pass is worked out from where each polyline ends
    };
    const Case cases[] = {
        {"nests from the outermost ring, gathered before their turns", 8, 120, true, 0, 0, false, false},
        {"half as many nests twice as deep", 4, 240, true, 0, 0, false, true},
        {"nests from the innermost ring, each gathered at its turn", 8, 120, false, 0, 0, false, false},
        {"crossing frames over the window's bound", 3, 120, true, 16, 2500, true, false},
    };
    PoolForAnySize any_size;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces drawing = nests_and_frames(7, c.nests, c.depth, c.outermost_first, c.frames, c.field);
        auto run = [] {
            theEngine.make_piece();
            theEngine.end_edit(1);
            theEngine.undo();
            theEngine.end_edit(10);
            theEngine.redo();
        };
        const std::string one = run_with("1", drawing, run);
        const int pieces = theEngine.piece_count();
        const vorn::GatherAheadTally was = vorn::gather_ahead_tally();
        const std::string eight = run_with("8", drawing, run);
        const vorn::GatherAheadTally& now = vorn::gather_ahead_tally();
        EXPECT_TRUE(one == eight) << "one and eight threads differ";
        EXPECT_LE(pieces, c.nests + c.frames) << "make piece gathered too little to compare";
        if (!c.ahead) {
            EXPECT_GT(now.by_owners, was.by_owners);
            continue;
        }
        EXPECT_GT(now.ahead - was.ahead, c.nests) << "the outlines were not tested ahead";
        EXPECT_GT(now.kept - was.kept, 0) << "no answer tested ahead was taken";
        EXPECT_EQ(now.over_cap > was.over_cap, c.over_cap) << "outlines over the window's bound";
        // Every ring of a nest tested ahead would throw away some 67,000 finds in the first case
        // and twice that in the second; the windows throw away a few thousand in each.
        EXPECT_LE(now.thrown - was.thrown, 8 * static_cast<int64_t>(drawing.size()))
            << "tested ahead for nothing: " << now.thrown - was.thrown << " finds";
    }
}

// The sort the linking and the gathering order their keys with, against std::sort: keys of
// few values told apart by an index, at sizes where it sorts in place, merges parts of equal
// length and parts one longer than others, in a random, a sorted and a reversed order.
TEST_F(ParallelOps, PoolSortGivesThePlainSortsOrder) {
    setenv("VORN_THREADS", "8", 1);
    using Key = std::pair<int, int>;
    const size_t from = vorn::kPoolSortFrom;
    for (const size_t n : {from - 1, from, 16 * from, 3 * from + 7})
        for (const int order : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << n << " keys, order " << order);
            std::mt19937 rng(static_cast<unsigned>(n) + order);
            std::vector<Key> keys(n);
            for (size_t k = 0; k < n; ++k) keys[k] = {static_cast<int>(rng() % 50), static_cast<int>(k)};
            if (order == 1) std::sort(keys.begin(), keys.end());
            if (order == 2) std::sort(keys.begin(), keys.end(), std::greater<Key>());
            std::vector<Key> plain = keys;
            std::sort(plain.begin(), plain.end());
            vorn::sort_on_pool(keys, std::less<Key>());
            EXPECT_TRUE(keys == plain);
        }
}

// The k-th of values read in runs, counted on the pool, against std::nth_element on the runs
// joined: values over many powers of two, values of one power of two that share all but their
// last bits (so that the counting goes down to those), many equal values, and zeros of both
// signs among ones; in runs of uneven length, some empty, on one thread and on eight.
TEST_F(ParallelOps, PoolSelectionGivesNthElementsValue) {
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::pair<const char*, std::function<double()>> kinds[] = {
        {"spread", [&] { return std::ldexp(1 + pick(1000) / 1000.0, pick(200) - 100); }},
        {"shared leading bits", [&] { return 1 + pick(5000) * std::numeric_limits<double>::epsilon(); }},
        {"many equal", [&] { return pick(50) == 0 ? 7.25 + pick(3) * 0.25 : 7.5; }},
        {"zeros of both signs", [&] { return pick(3) == 0 ? 1.0 : pick(2) ? 0.0 : -0.0; }},
    };
    for (const auto& [name, draw] : kinds)
        for (const size_t n : {size_t(1), size_t(3), size_t(5000), size_t(60000)}) {
            std::vector<vorn::FilledVector<double>> runs;
            std::vector<double> joined;
            while (joined.size() < n) {
                runs.emplace_back();
                for (int k = pick(4) == 0 ? 0 : pick(600); k > 0 && joined.size() < n; --k) {
                    runs.back().push_back(draw());
                    joined.push_back(runs.back().back());
                }
            }
            for (const size_t k : {size_t(0), n / 2, n - 1}) {
                std::vector<double> want = joined;
                std::nth_element(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(k), want.end());
                for (const char* threads : {"1", "8"}) {
                    SCOPED_TRACE(testing::Message() << name << ", " << n << " values, place " << k << ", "
                                                    << threads << " threads");
                    setenv("VORN_THREADS", threads, 1);
                    EXPECT_EQ(vorn::nth_on_pool(runs, k), want[k]);
                }
            }
        }
}

// The drawing's extents gathered in the pool's runs and joined in list order: where a +0 and a
// -0 tie for a smallest coordinate in pieces of different runs, the first in the list stays
// (the +0 of x, the -0 of y), on one thread's runs and on eight's, as one walk keeps it.
TEST_F(ParallelOps, ExtentsKeepTheFirstOfTiedCoordinates) {
    std::vector<Cpline> lines;
    for (int i = 0; i < 200; ++i) {
        const double x = i == 3 ? 0.0 : i == 160 ? -0.0 : 1 + i % 7;
        const double y = i == 5 ? -0.0 : i == 150 ? 0.0 : 2 + i % 5;
        lines.push_back(make_pline({{x, y}, {x + 3, y + 1}, {x + 4, y + 2}}, 1));
        if (i % 9 == 0) lines.back().points.emplace_back(x + 5, y + 5);
    }
    Pieces drawing = group_lines(lines, [] { return 0; });
    PieceExtents walk;
    for (const auto& p : drawing) {
        p->calc_box(1);
        walk.add(*p);
    }
    ASSERT_FALSE(std::signbit(walk.x0));
    ASSERT_TRUE(std::signbit(walk.y0));
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        setenv("VORN_THREADS", threads, 1);
        load_copy(drawing);
        Cengine& e = theEngine;
        EXPECT_EQ(e.update_extents(1), 1);
        EXPECT_EQ(bits(e.m_ext_min_x), bits(walk.x0));
        EXPECT_EQ(bits(e.m_ext_min_y), bits(walk.y0));
        EXPECT_EQ(bits(e.m_ext_max_x), bits(walk.x1));
        EXPECT_EQ(bits(e.m_ext_max_y), bits(walk.y1));
        EXPECT_EQ(e.m_point_total, walk.points);
    }
}

// Open lines cut by a concave outline with a hole, and by a work area, on one thread and on
// eight: the same cuts in the same order, bit for bit, and by the outline the same as the
// library asked line by line. A line that is no number fails the whole cut on any thread count,
// wherever it lies.
TEST_F(ParallelOps, OpenLinesAreCutAsOnOneThread) {
    std::mt19937 rng(42);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    Cpiece lines;
    for (int i = 0; i < 6000 / kScale; ++i) {
        Cpline pl;
        double x = real(-30, 130), y = real(-30, 130);
        for (int k = 2 + static_cast<int>(rng() % 5); k > 0; --k) {
            pl.points.emplace_back(x, y);
            x += real(-15, 15), y += real(-15, 15);
        }
        lines.add_pline(pl, 1);
    }
    Cpiece clip;
    Cpline star, hole;
    for (int i = 0; i <= 24; ++i) {
        const double a = 2 * kPi * (i % 24) / 24, r = i % 2 ? 25 : 50;
        star.points.emplace_back(50 + r * std::cos(a), 50 + r * std::sin(a));
        hole.points.emplace_back(50 + 8 * std::cos(-a), 50 + 8 * std::sin(-a));
    }
    clip.add_pline(star, 1);
    clip.add_pline(hole, 1);
    Cpiece area;
    Cpline frame;
    frame.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    area.add_pline(frame, 1);

    auto cut = [&](const char* threads, Cpiece& subject, Cpiece& by) {
        setenv("VORN_THREADS", threads, 1);
        Cpiece out;
        const int n = theEngine.clip_intersection(&subject, &by, &out, 0, 3);
        std::string s = std::to_string(n) + "\n";
        for (const auto& pl : out.plines) {
            for (const Cpt& q : pl->points) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " %a,%a", q.x, q.y);
                s += buf;
            }
            s += "\n";
        }
        return s;
    };
    for (Cpiece* by : {&clip, &area}) {
        const std::string one = cut("1", lines, *by);
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 6000 / kScale / 4);  // many lines cut
        EXPECT_TRUE(one == cut("8", lines, *by)) << "one and eight threads differ";
    }

    std::vector<const std::vector<Cpt>*> l, c;
    for (const auto& pl : lines.plines) l.push_back(&pl->points);
    for (const auto& pl : clip.plines) c.push_back(&pl->points);
    ClipGrid grid;
    std::vector<ClipBoolResult> plain, skipping;
    ASSERT_EQ(clip_open_lines(l, c, grid, 1, &plain), 0);
    ASSERT_EQ(clip_open_lines(l, c, grid, 0, &skipping), 0);
    ASSERT_EQ(plain.size(), skipping.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        ASSERT_EQ(plain[k].points.size(), skipping[k].points.size()) << "cut " << k;
        for (size_t i = 0; i < plain[k].points.size(); ++i) {
            EXPECT_EQ(plain[k].points[i].x, skipping[k].points[i].x);
            EXPECT_EQ(plain[k].points[i].y, skipping[k].points[i].y);
        }
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<const std::vector<Cpt>*> frame_only = {&area.at(0).points};
    for (const auto* by : {&c, &frame_only})
        for (size_t at : {size_t(0), l.size() / 2, l.size() - 1}) {
            for (const char* threads : {"1", "8"}) {
                SCOPED_TRACE(testing::Message() << "line " << at << ", threads " << threads);
                setenv("VORN_THREADS", threads, 1);
                std::vector<Cpt> broken = *l[at];
                broken[1].y = nan;
                std::vector<const std::vector<Cpt>*> with_nan = l;
                with_nan[at] = &broken;
                std::vector<ClipBoolResult> out = plain;
                EXPECT_EQ(clip_open_lines(with_nan, *by, grid, 0, &out), 1);
                EXPECT_TRUE(out.empty());
            }
        }
}

// Lines longer than a page, to be broken at the page lines several times and halved again and
// again: open zigzags up to four pages long, closed outlines across two or three page lines,
// pieces of such lines beside short ones, and pieces with nothing to break; now and then a
// NaN, a one-point line or an empty piece.
Pieces long_line_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 1000) / 1000;
    };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto line = [&] {
        Cpline pl;
        pl.sp = 1 + pick(4);
        pl.selected = pick(3) == 0;
        const double x0 = real(-50, 500), y0 = real(0, 300);
        switch (pick(4)) {
        case 0: {  // a zigzag up to four pages long
            const double len = real(20, 800);
            const int n = 2 + pick(12);
            for (int k = 0; k < n; ++k) pl.points.emplace_back(x0 + len * k / (n - 1), y0 + (k % 2 ? real(1, 30) : 0));
            break;
        }
        case 1: {  // a closed outline across page lines
            const double w = real(150, 600), h = real(5, 60);
            pl.points = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0 + w / 3, y0 + h / 2}, {x0, y0 + h}, {x0, y0}};
            break;
        }
        case 2:  // short
            pl.points = {{x0, y0}, {x0 + real(0.5, 40), y0 + real(-10, 10)}};
            break;
        default:  // a straight line exactly on, or ending on, a page line
            pl.points = {{190.0 * (1 + pick(2)), y0}, {190.0 * (1 + pick(2)) + real(-100, 400), y0 + real(0, 3)}};
            break;
        }
        if (pick(60) == 0) pl.points[0].y = std::numeric_limits<double>::quiet_NaN();
        if (pick(60) == 0) pl.points.resize(1);
        return pl;
    };
    Pieces pieces;
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Cpiece>();
        if (pick(80) != 0)
            for (int m = 1 + (pick(3) == 0 ? pick(3) : 0); m > 0; --m) {
                Cpline pl = line();
                pl.tag = i;
                pl.calc_box(1);
                pc->plines.push_back(std::make_unique<Cpline>(pl));
            }
        pc->tag = i;
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// Breaking long lines at the page lines and in halves, on one thread and on eight: the same
// parts in the same places of the list, bit for bit, the undo ring included; with its edit
// closed (the walk opens it) and open. A stop asked before the step breaks nothing.
TEST_F(ParallelOps, LongLinesBreakAsOnOneThread) {
    struct Case {
        const char* name;
        int type;
        bool edit_open;
    };
    const Case cases[] = {
        {"at page lines", 0, false},
        {"at page lines, edit open", 0, true},
        {"at page lines plus one", 1, false},
        {"in halves", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pieces drawing = long_line_drawing(static_cast<unsigned>(std::hash<std::string>{}(c.name)), 3000 / kScale);
        auto prepare = [&](Cengine& e) {
            e.m_work_x = 200;
            e.m_page_len_setting = 0;
            e.m_origin_x = 0;
            e.m_beams = 1;
            e.end_edit(1);
            if (c.edit_open) e.begin_edit(1);
        };
        expect_same_on(drawing, [&] {
            Cengine& e = theEngine;
            prepare(e);
            const size_t before = e.m_pieces.size();
            EXPECT_EQ(e.break_long(c.type), 0);
            EXPECT_GT(e.m_pieces.size(), before + before / 10);  // many parts, of many pieces
            e.end_edit(1);
            e.undo();
            e.end_edit(10);
            e.redo();
            e.end_edit(10);
        });
        auto stopped = [&] {
            Cengine& e = theEngine;
            prepare(e);
            vorn::request_stop(vorn::kStopCancel);
            e.break_long(c.type);
            vorn::clear_stop();
            e.end_edit(1);
        };
        const std::string untouched = run_with("1", drawing, [&] {
            prepare(theEngine);
            theEngine.end_edit(1);
        });
        EXPECT_TRUE(run_with("1", drawing, stopped) == untouched) << "a stop on one thread broke lines";
        EXPECT_TRUE(run_with("8", drawing, stopped) == untouched) << "a stop on eight threads broke lines";
    }
}

// Squares on a coarse grid, each drawn twice or more, in runs of pieces far apart in the list:
// the first piece's key and most links tie, and the ties go to the earliest piece on any thread
// count; every mode family, with the first piece moved ahead and not.
TEST_F(ParallelOps, DirectionalSortTiesGoAsOnOneThread) {
    std::mt19937 rng(11);
    std::vector<Cpline> lines;
    for (int i = 0; i < 3000 / kScale; ++i) {
        const double x = 20.0 * static_cast<double>(rng() % 12), y = 20.0 * static_cast<double>(rng() % 12);
        Cpline pl;
        pl.sp = 1 + static_cast<int>(rng() % 2);
        pl.points = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}};
        pl.tag = i;
        lines.push_back(pl);
    }
    const Pieces drawing = group_lines(lines, [] { return 0; });
    for (int mode : {0, 1, 2, 11, 20, 51, 101, 152, 200, 210, 222})
        for (int move_first : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", move first " << move_first);
            expect_same_on(drawing, [&] {
                theEngine.sort_pieces_directional(mode, 3, move_first);
                theEngine.end_edit(1);
            });
        }
}

// A stop a step asks ends a loop over few pieces: no step runs twice, the asking step ran, and
// the merges are those of the steps that ran, in order; on one thread exactly the steps up to
// the stop ran. Whether the pool's other threads join such a loop depends on what its first
// steps cost the caller, so with eight threads a neighbour of the asking step may have started
// before it or not at all; the benchmark's small loops show what the pool costs.
// Below the work from which the pool pays, an operation's loops stay on the calling thread on
// any number of threads, and take the paths they take on one thread, even where each step
// takes long enough that the pool would ask its threads in.
TEST_F(ParallelOps, ASmallDrawingStaysOnTheCallingThread) {
    constexpr int kSteps = 64;
    setenv("VORN_THREADS", "8", 1);
    vorn::pool_from_vertices() = pool_from_;
    Cengine& e = theEngine;
    load_copy(long_line_drawing(7, kSteps));
    ASSERT_LT(e.count_points(), pool_from_);
    e.begin_edit(1);  // open: the steps may go to the pool at once
    std::vector<std::thread::id> ran_on(kSteps);
    std::vector<int> threads_seen(kSteps);
    auto cpu_us = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
    };
    run_piece_steps(e, kSteps, [&](int k) {
        for (const int64_t until = cpu_us() + 100; cpu_us() < until;) {}
        ran_on[k] = std::this_thread::get_id();
        threads_seen[k] = vorn::thread_count();
    });
    e.end_edit(1);
    for (int k = 0; k < kSteps; ++k) {
        EXPECT_EQ(ran_on[k], std::this_thread::get_id()) << "step " << k;
        EXPECT_EQ(threads_seen[k], 1) << "step " << k;
    }
}

TEST_F(ParallelOps, ASmallPieceLoopStopsWhereAStepAsksIt) {
    constexpr int kSteps = 5, kStopAt = 2;
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        setenv("VORN_THREADS", threads, 1);
        Cengine& e = theEngine;
        load_copy(long_line_drawing(7, kSteps));
        e.begin_edit(1);  // open: the steps may go to the pool at once
        std::vector<std::atomic<int>> stepped(kSteps);
        std::vector<int> merged;
        merged.reserve(kSteps);
        run_piece_runs(e, kSteps, [&](int k) {
            ++stepped[k];
            if (k == kStopAt) vorn::request_stop(vorn::kStopCancel);
        }, [&](int k) { merged.push_back(k); });
        vorn::clear_stop();
        e.end_edit(1);
        std::vector<int> ran;
        for (int k = 0; k < kSteps; ++k) {
            EXPECT_LE(stepped[k].load(), 1) << "step " << k;
            if (stepped[k].load() == 1) ran.push_back(k);
        }
        EXPECT_EQ(stepped[kStopAt].load(), 1);
        EXPECT_EQ(merged, ran);
        if (std::string(threads) == "1") {
            EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
        }
    }
}

}  // namespace
