// Pieces removed and inserted in one pass over the list: the same drawing, selection, send
// lists and undo snapshot as the loops that removed and inserted one piece at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/pline.h"
#include "platform/text.h"
#include "seeded_drawing.h"

namespace {

// Pieces of 0 to 3 polylines: single points, points doubled, tiny and ordinary paths with near
// and collinear points, some selected; a few pieces empty from the start.
Pieces removal_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    Pieces d;
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Cpiece>();
        pc->tag = i + 1;
        pc->selected = pick(4) == 0;
        pc->outer_first = pick(2);
        const int plines = pick(20) == 0 ? 0 : 1 + pick(3);
        for (int k = 0; k < plines; ++k) {
            Cpline pl;
            pl.sp = 1 + pick(5);
            pl.tag = 100 * (i + 1) + k;
            pl.selected = pick(3) == 0;
            const double x = pick(2000), y = pick(1000);
            switch (pick(5)) {
            case 0: pl.points = {{x, y}}; break;
            case 1: pl.points = {{x, y}, {x, y}}; break;
            case 2: pl.points = {{x, y}, {x + 0.01, y}}; break;
            default:
                for (int v = 0; v < 3 + pick(6); ++v) {
                    pl.points.emplace_back(x + v * 2.0, y + (v % 2) * 3.0);
                    if (pick(4) == 0) pl.points.emplace_back(x + v * 2.0 + 0.0001, y + (v % 2) * 3.0);
                    if (pick(4) == 0) pl.points.emplace_back(x + v * 2.0 + 1.0, y + (v % 2) * 3.0 + 1.5);
                }
            }
            pl.calc_box(1);
            pc->plines.push_back(std::make_unique<Cpline>(pl));
        }
        pc->calc_box(1);
        d.push_back(std::move(pc));
    }
    return d;
}

// Send lists pointing at every fifth polyline, in two lists of head 1.
void fill_send_lists(Cengine& e) {
    int n = 0;
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            if (n++ % 5 == 0) e.m_head_lists[n % 2].push_back(pl.get());
}

std::string pieces_state(const Pieces& pieces) {
    std::string s;
    for (const auto& p : pieces) {
        s += vorn::c_format("piece %d sel %d outer %d:", p->tag, p->selected, p->outer_first);
        for (const auto& pl : p->plines) s += vorn::c_format(" [%d sel %d sp %d n %d]", pl->tag, pl->selected, pl->sp, pl->count());
        s += "\n";
    }
    return s;
}

std::string pieces_state(const UndoSnapshot& slot) {
    std::string s;
    for (const auto& p : slot.pieces()) {
        s += vorn::c_format("piece %d sel %d outer %d:", p.tag, p.selected, p.outer_first);
        for (const auto& l : slot.lines_of(p))
            s += vorn::c_format(" [%d sel %d sp %d n %d]", l.tag, l.selected, l.sp, static_cast<int>(l.points));
        s += "\n";
    }
    return s;
}

// The drawing exactly, the selection, where each send-list entry stands, and the undo ring.
std::string state(Cengine& e) {
    std::string s = document_json(e, true) + pieces_state(e.m_pieces);
    for (const auto& list : e.m_head_lists) {
        s += "list:";
        for (const Cpline* q : list)
            for (size_t i = 0; i < e.m_pieces.size(); ++i)
                for (size_t k = 0; k < e.m_pieces[i]->plines.size(); ++k)
                    if (e.m_pieces[i]->plines[k].get() == q) s += vorn::c_format(" %zu.%zu", i, k);
        s += "\n";
    }
    s += vorn::c_format("undo %d %d %d edit %d\n", e.m_undo_count, e.m_undo_head, e.m_undo_slot, e.m_pending_edit);
    for (const auto& slot : e.m_undo_pieces) s += pieces_state(slot);
    return s;
}

// The loops as they were, one piece at a time.
template <class Test>
void plain_remove_plines_if(Cengine& e, Test test) {
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        for (int k = p.count() - 1; k >= 0; --k)
            if (test(p.at(k))) {
                e.drop_head_lists();
                p.remove_pline(k);
            }
        if (p.plines.empty()) e.delete_piece(i);
    }
}

void plain_del_near(Cengine& e, double d) {
    for (auto& p : e.m_pieces) p->delete_near(d);
    for (int i = e.piece_count() - 1; i >= 0; --i)
        if (e.m_pieces[i]->plines.empty()) e.delete_piece(i);
}

void plain_del_mid(Cengine& e, double eps) {
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        e.m_pieces[i]->delete_line_mid(eps);
        if (e.m_pieces[i]->plines.empty()) e.delete_piece(i);
    }
}

void plain_delete_selected(Cengine& e) {
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        if (std::none_of(p.plines.begin(), p.plines.end(), [](const auto& q) { return q->selected != 0; })) continue;
        e.drop_head_lists();
        p.delete_selected();
        if (p.plines.empty()) e.delete_piece(i);
    }
}

// Break at pen-up as it was: each polyline after the first inserted in front of its piece. Its
// undo snapshot came with the first insert, after the outline flags of the pieces before had
// been cleared, so undo kept them cleared; the snapshot is taken before the loop here, as the
// one-pass break takes it.
void plain_break_at_pen_up(Cengine& e, int only_selected) {
    for (const auto& p : e.m_pieces)
        if (p->count() > 1 && !(only_selected && !p->all_plines_selected()) &&
            std::any_of(p->plines.begin() + 1, p->plines.end(), [](const auto& q) { return !q->points.empty(); })) {
            e.begin_edit(1);
            break;
        }
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpiece* p = e.m_pieces[i].get();
        if (p->count() > 1) {
            if (only_selected && !p->all_plines_selected()) continue;
            for (int j = 1; j < p->count(); ++j) e.insert_piece_from_pline(i, p->at(j));
            e.drop_head_lists();
            p->plines.erase(p->plines.begin() + 1, p->plines.end());
            p->box_dirty = 1;
        }
        p->outer_first = 0;
    }
}

// The split at a return to the start as it was: a copy of the rest cut at each return, the
// part before it inserted in front of the piece, and the scan going on at that part.
int plain_return_vertex(const Cpline& pl) {
    const std::vector<Cpt>& v = pl.points;
    const int n = pl.count();
    // Distances as the clean-up measures them, to the last bit: paths end right at the limit.
    auto d = [](const Cpt& a, const Cpt& b) { return std::sqrt((b.y - a.y) * (b.y - a.y) + (b.x - a.x) * (b.x - a.x)); };
    const Cpt& p0 = v[0];
    const double s0 = d(p0, v[1]);
    for (int i = 2; i == 2 || i <= n - 3; ++i) {
        if (i >= n) break;
        if (d(p0, v[i]) < 0.03 && d(p0, v[i]) < s0) return i;
    }
    const Cpt& q = v[n - 1];
    const double sl = d(q, v[n - 2]);
    for (int i = 1; i == 1 || i <= n - 4; ++i) {
        if (i >= n - 1) break;
        if (d(q, v[i]) < 0.03 && d(q, v[i]) < sl) return i;
    }
    return 0;
}

void plain_split_at_return(Cengine& e) {
    e.del_near_points(0.033);
    for (int a = 0; a < e.piece_count(); ++a) {
        Cpiece& p = *e.m_pieces[a];
        for (int k = 0; k < p.count(); ++k) {
            Cpline& pl = p.at(k);
            if (pl.count() <= 3) continue;
            const int i = plain_return_vertex(pl);
            if (i == 0) continue;
            Cpline head(pl);
            head.truncate_from(i + 1);
            pl.remove_points(0, i);
            e.insert_piece_from_pline(a, head);
            --a;
            break;
        }
    }
}

// Paths that return to their start (and pass again through their end) several times: squares
// traced round again, with and without a lead-in, beside paths that never return.
Pieces returning_drawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    Pieces d;
    for (int i = 0; i < count; ++i) {
        auto pc = std::make_unique<Cpiece>();
        pc->tag = i + 1;
        pc->selected = pick(4) == 0;
        for (int k = 0, plines = 1 + pick(3); k < plines; ++k) {
            Cpline pl;
            pl.sp = 1 + pick(5);
            pl.tag = 100 * (i + 1) + k;
            pl.selected = pick(3) == 0;
            const double x = 30.0 * pick(200), y = 30.0 * pick(100), w = 2 + pick(10);
            if (pick(3) == 0) pl.points.emplace_back(x - 5, y - 5);  // a lead-in
            const Cpt corner[4] = {{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}};
            for (int r = 0, rounds = pick(4); r <= rounds; ++r)
                for (int c = 0; c < 4; ++c) pl.points.push_back(corner[(c + pick(2) * r) % 4]);
            pl.points.emplace_back(x + 0.001 * pick(20), y);
            if (pick(4) == 0) pl.points.emplace_back(x + w / 2, y - 3);  // a lead-out
            pl.calc_box(1);
            pc->plines.push_back(std::make_unique<Cpline>(pl));
        }
        pc->calc_box(1);
        d.push_back(std::move(pc));
    }
    return d;
}

using OnePass = EngineTest;

}  // namespace

TEST_F(OnePass, RemovalsGiveTheOneAtATimeLoopsResults) {
    Cengine& e = theEngine;
    const auto isolated = [](Cpline& pl) { return pl.count() == 1 || (pl.count() > 1 && pl.length() < 0.03); };
    struct Run {
        const char* name;
        std::function<void()> plain, fast;
    } runs[] = {
        {"isolated points", [&] { plain_remove_plines_if(e, isolated); }, [&] { e.del_isolated_points(0.03); }},
        {"near points", [&] { plain_del_near(e, 0.03); }, [&] { e.del_near_points(0.03); }},
        {"mid points", [&] { plain_del_mid(e, 0.05); }, [&] { e.del_mid_points(0.05); }},
        {"selected", [&] { plain_delete_selected(e); }, [&] { e.delete_selected(); }},
    };
    for (unsigned seed : {1u, 2u}) {
        const Pieces drawing = removal_drawing(seed, 3000);
        for (const Run& r : runs) {
            for (bool edit_open : {false, true}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " " << r.name << (edit_open ? ", edit open" : ""));
                std::string plain;
                for (int pass = 0; pass < 2; ++pass) {
                    e.reset_undo();
                    load_copy(drawing);
                    fill_send_lists(e);
                    e.m_pending_edit = 0;
                    if (edit_open) e.begin_edit(1);
                    pass == 0 ? r.plain() : r.fast();
                    if (pass == 0) plain = state(e);
                }
                EXPECT_LT(e.piece_count(), static_cast<int>(drawing.size()));  // something went
                EXPECT_TRUE(state(e) == plain);
            }
        }
    }
}

// Break at pen-up makes the list in one pass: the drawing, outline flags, selection, send lists
// and undo snapshot of the loop that inserted one polyline at a time, also for the selected
// pieces alone and for pieces wholly selected; a drawing with nothing to break is untouched.
TEST_F(OnePass, BreakAtPenUpGivesTheOneAtATimeLoopsResult) {
    Cengine& e = theEngine;
    for (unsigned seed : {3u, 4u}) {
        Pieces drawing = removal_drawing(seed, 2000);
        // Some pieces wholly selected, so that the selected-only break has work; some
        // polylines empty, which go without a piece of their own.
        std::mt19937 rng(seed);
        for (auto& p : drawing) {
            if (rng() % 4 == 0)
                for (auto& pl : p->plines) pl->selected = 1;
            if (p->plines.size() > 1 && rng() % 6 == 0) p->plines[1]->points.clear();
        }
        for (int only_selected : {0, 1}) {
            for (bool edit_open : {false, true}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " only_selected " << only_selected
                                                << (edit_open ? ", edit open" : ""));
                std::string plain;
                for (int pass = 0; pass < 2; ++pass) {
                    e.reset_undo();
                    load_copy(drawing);
                    fill_send_lists(e);
                    e.m_pending_edit = 0;
                    if (edit_open) e.begin_edit(1);
                    pass == 0 ? plain_break_at_pen_up(e, only_selected) : void(e.break_at_pen_up(only_selected));
                    if (pass == 0) plain = state(e);
                }
                EXPECT_GT(e.piece_count(), static_cast<int>(drawing.size()));  // something broke
                EXPECT_TRUE(state(e) == plain);
            }
        }
    }
    // Nothing to break: no edit is opened, only the outline flags go.
    Pieces single = removal_drawing(5, 50);
    for (auto& p : single) p->plines.resize(std::min<size_t>(p->plines.size(), 1));
    e.reset_undo();
    load_copy(single);
    e.m_pending_edit = 0;
    const int undo = e.m_undo_count;
    e.break_at_pen_up(0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_undo_count, undo);
    EXPECT_EQ(e.piece_count(), 50);
    for (auto& p : e.m_pieces) EXPECT_EQ(p->outer_first, 0);
}

// The split at a return to the start walks each path once: the drawing, selection, send lists
// and undo snapshot of the loop that cut a copy of the rest at each return.
TEST_F(OnePass, SplitAtReturnGivesTheCopyingLoopsResult) {
    Cengine& e = theEngine;
    for (unsigned seed : {6u, 7u, 8u}) {
        const Pieces drawing = returning_drawing(seed, 1500);
        for (bool edit_open : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (edit_open ? ", edit open" : ""));
            std::string plain;
            for (int pass = 0; pass < 2; ++pass) {
                e.reset_undo();
                load_copy(drawing);
                fill_send_lists(e);
                e.m_pending_edit = 0;
                if (edit_open) e.begin_edit(1);
                pass == 0 ? plain_split_at_return(e) : void(e.split_at_return_to_start(0));
                if (pass == 0) plain = state(e);
            }
            EXPECT_GT(e.piece_count(), static_cast<int>(drawing.size()));  // something was split
            EXPECT_TRUE(state(e) == plain);
        }
    }
}

// A read's clean-ups in one walk: the drawing, send lists, undo snapshot, extents and point
// total of the near-point clean-up, the split at returns and the measuring in turn, with the
// read's edit open; over paths that return, near points and pieces the clean-up empties.
TEST_F(OnePass, ReadCleanUpInOneWalkGivesTheStepsInTurn) {
    Cengine& e = theEngine;
    // The extents and every box, which later steps take as measured.
    auto extents = [&e] {
        std::string s = vorn::c_format("extents %a %a %a %a points %d\n", e.m_ext_min_x, e.m_ext_min_y, e.m_ext_max_x,
                                       e.m_ext_max_y, e.m_point_total);
        for (const auto& p : e.m_pieces) {
            s += vorn::c_format("%d %a %a %a %a:", p->box_dirty, p->min_x, p->min_y, p->max_x, p->max_y);
            for (const auto& pl : p->plines)
                s += vorn::c_format(" %d %a %a %a %a", pl->box_dirty, pl->min_x, pl->min_y, pl->max_x, pl->max_y);
            s += "\n";
        }
        return s;
    };
    const struct {
        const char* name;
        Pieces drawing;
    } drawings[] = {
        {"returning paths", returning_drawing(9, 1500)},
        {"near points and emptied pieces", removal_drawing(10, 3000)},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        std::string plain;
        for (int pass = 0; pass < 2; ++pass) {
            e.reset_undo();
            load_copy(d.drawing);
            fill_send_lists(e);
            e.m_pending_edit = 0;
            e.begin_edit(1);
            e.m_ext_min_x = e.m_ext_min_y = e.m_ext_max_x = e.m_ext_max_y = -1;
            if (pass == 0) {
                e.del_near_points(0.03);
                e.split_at_return_to_start(0);
                e.update_extents(1);
                plain = state(e) + extents();
            } else {
                e.del_near_and_split_read(0.03);
            }
        }
        EXPECT_NE(e.piece_count(), static_cast<int>(d.drawing.size()));  // something was split or went
        EXPECT_TRUE(state(e) + extents() == plain);
    }
}

// Returns just within and just past the 0.03 limit, in every direction, to the start and
// through the end, in paths of four vertices and more: cut exactly where the distance says.
TEST_F(OnePass, SplitAtReturnDecidesAtTheLimitAsTheDistanceDoes) {
    Cengine& e = theEngine;
    const double reaches[] = {0.02, 0.0299, 0.02999999, 0.03, 0.03000001, 0.0301, 0.03011, 0.031, 0.05};
    const double degrees[] = {0, 17, 45, 90, 133, 180, 251, 315};
    // Each path's vertices with (ox, oy) the return's offset from the vertex it comes back to.
    struct Shape {
        const char* name;
        std::vector<Cpt> (*points)(double x, double y, double ox, double oy);
    } shapes[] = {
        {"back to the start, then on",
         [](double x, double y, double ox, double oy) {
             return std::vector<Cpt>{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x + ox, y + oy}, {x + 5, y - 3}, {x + 8, y - 6}};
         }},
        {"through the end, after a lead-in",
         [](double x, double y, double ox, double oy) {
             return std::vector<Cpt>{{x - 5, y - 5}, {x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x + ox, y + oy}};
         }},
        {"four vertices",
         [](double x, double y, double ox, double oy) {
             return std::vector<Cpt>{{x, y}, {x + 10, y}, {x + ox, y + oy}, {x + 5, y + 7}};
         }},
        {"five vertices, through the end",
         [](double x, double y, double ox, double oy) {
             return std::vector<Cpt>{{x + 3, y - 9}, {x, y}, {x + 10, y}, {x + 10, y + 10}, {x + ox, y + oy}};
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Pieces drawing;
        for (double r : reaches)
            for (double deg : degrees) {
                const double a = deg * kPi / 180;
                auto pc = std::make_unique<Cpiece>();
                pc->tag = static_cast<int>(drawing.size()) + 1;
                Cpline pl;
                pl.sp = 1;
                pl.tag = pc->tag;
                pl.points = shape.points(123.4 + 40 * pc->tag, 56.7, r * std::cos(a), r * std::sin(a));
                pl.calc_box(1);
                pc->plines.push_back(std::make_unique<Cpline>(pl));
                pc->calc_box(1);
                drawing.push_back(std::move(pc));
            }
        std::string plain;
        for (int pass = 0; pass < 2; ++pass) {
            e.reset_undo();
            load_copy(drawing);
            e.m_pending_edit = 0;
            pass == 0 ? plain_split_at_return(e) : void(e.split_at_return_to_start(0));
            if (pass == 0) plain = state(e);
        }
        // Some paths were cut and some were not.
        EXPECT_GT(e.piece_count(), static_cast<int>(drawing.size()));
        EXPECT_LT(e.piece_count(), static_cast<int>(2 * drawing.size()));
        EXPECT_TRUE(state(e) == plain);
    }
}

// Offset results go in right after their pieces, copies of moved lines right before theirs,
// and sources emptied by the offset go: in the order the loops inserting one at a time made.
TEST_F(OnePass, OffsetResultsStandBesideTheirPieces) {
    Cengine& e = theEngine;
    auto square = [](double x, int tag, int selected) {
        Cpline pl;
        pl.points = {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 0}};
        pl.sp = 3;
        pl.tag = tag;
        pl.selected = selected;
        pl.calc_box(1);
        return pl;
    };
    // Piece i: unselected (i % 3 == 0), wholly selected (1), or one line of two selected (2).
    auto load = [&] {
        e.new_document(nullptr);
        for (int i = 0; i < 30; ++i) {
            auto pc = std::make_unique<Cpiece>();
            pc->tag = i + 1;
            pc->plines.push_back(std::make_unique<Cpline>(square(20 * i, 10 * (i + 1), i % 3 != 0)));
            if (i % 3 == 2) pc->plines.push_back(std::make_unique<Cpline>(square(20 * i + 2, 10 * (i + 1) + 1, 0)));
            pc->calc_box(1);
            e.m_pieces.push_back(std::move(pc));
        }
        fill_send_lists(e);
    };
    auto tags = [&] {
        std::string s;
        for (const auto& p : e.m_pieces) s += vorn::c_format(" %d", p->tag);
        return s;
    };
    for (int keep : {1, 2}) {
        SCOPED_TRACE(keep);
        load();
        EXPECT_EQ(e.offset_pieces(-1.5, 0, 2, keep, 1, 0, 9, 0, 1), 1);
        // A result piece carries tag 0; with keep 2 a wholly selected piece goes.
        std::string want;
        for (int i = 0; i < 30; ++i) {
            if (!(keep == 2 && i % 3 == 1)) want += vorn::c_format(" %d", i + 1);
            if (i % 3 != 0) want += " 0";
        }
        EXPECT_EQ(tags(), want);
        EXPECT_EQ(e.m_head_lists[0].empty(), keep == 2);  // only a removal drops the send lists
    }
    // A copy of a moved line is a piece of its own, before the line's piece, with the line's tag.
    load();
    EXPECT_EQ(e.offset_left(1.0), 1);
    std::string want;
    std::vector<size_t> copies;
    for (int i = 0; i < 30; ++i) {
        if (i % 3 != 0) {
            copies.push_back(copies.size() + static_cast<size_t>(i));
            want += vorn::c_format(" %d", 10 * (i + 1));
        }
        want += vorn::c_format(" %d", i + 1);
    }
    EXPECT_EQ(tags(), want);
    for (size_t k : copies) EXPECT_EQ(e.m_pieces[k]->at(0).sp, 0);
}
