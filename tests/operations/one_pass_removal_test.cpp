// Pieces removed and inserted in one pass over the list: the same drawing, selection, send
// lists and undo snapshot as the loops that removed and inserted one piece at a time.
#include <gtest/gtest.h>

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
