// Piece sorting (near, directional, zones) and the manual cutting order: small fixtures for
// each rule, degenerate drawings, and a comparison with a plain step-by-step scan on seeded
// drawings full of equal keys and coincident starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/remark.h"

namespace {

class Sorting : public EngineTest {
public:
    // A piece of the given polylines (pen, vertices), tagged with its name.
    Cpiece& add(int tag, std::initializer_list<std::pair<int, std::vector<Cpt>>> plines, int selected = 0) {
        auto p = std::make_unique<Cpiece>();
        for (auto& [sp, pts] : plines) {
            auto pl = std::make_unique<Cpline>();
            pl->points = pts;
            pl->sp = sp;
            pl->selected = selected;
            pl->calc_box(1);
            p->plines.push_back(std::move(pl));
        }
        p->tag = tag;
        p->calc_box(1);
        theEngine.m_pieces.push_back(std::move(p));
        return *theEngine.m_pieces.back();
    }
    // A closed square of pen 1 with its lower-left corner at (x, y); the cut starts and ends there.
    Cpiece& square(int tag, double x, double y, double side = 10) {
        return add(tag, {{1, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}}});
    }
    static std::string order() {
        std::string s;
        for (auto& p : theEngine.m_pieces) s += static_cast<char>(p->tag);
        return s;
    }
};

TEST_F(Sorting, NearSortChainsPastMarksAndReversesOnlyBeyondTheMargin) {
    // Lines ending at (0,0), (20,0) and (40,0); two lone marks (pen 7 and pen 0) in between.
    add('C', {{1, {{40, 0}, {50, 0}}}});
    add('m', {{7, {{1, 0}, {2, 0}}}});
    add('A', {{1, {{-10, 0}, {0, 0}}}});
    add('z', {{0, {{3, 0}, {4, 0}}}});
    add('B', {{1, {{20, 0}, {10, 0}}}});  // starts 10 away, ends 20 away: reversed
    theEngine.sort_pieces_near(0, 6, 1, 1);
    EXPECT_EQ(order(), "ABCmz");
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points.front().x, 10);
    EXPECT_EQ(theEngine.m_pending_edit, 1);
    // One edit for the whole sort: one undo brings back the order and the unreversed line.
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(order(), "CmAzB");
    EXPECT_EQ(theEngine.m_pieces[4]->at(0).points.front().x, 20);

    // The margin: an end 1.5 nearer than any start does not reverse, 2.5 nearer does.
    for (double lead : {1.5, 2.5}) {
        SCOPED_TRACE(lead);
        theEngine.new_document(nullptr);
        add('A', {{1, {{-10, 0}, {0, 0}}}});
        add('B', {{1, {{10, 0}, {10 - lead, 0}}}});
        theEngine.sort_pieces_near(0, 6, 1, 1);
        EXPECT_EQ(theEngine.m_pieces[1]->at(0).points.front().x, lead < 2 ? 10 : 10 - lead);
    }

    // Same pen only: a nearer piece of another pen is passed over.
    theEngine.new_document(nullptr);
    add('A', {{1, {{-10, 0}, {0, 0}}}});
    add('X', {{3, {{5, 5}, {6, 5}}}});
    add('B', {{1, {{30, 0}, {40, 0}}}});
    theEngine.sort_pieces_near(0, 6, 1, 1);
    EXPECT_EQ(order(), "ABX");
    theEngine.sort_pieces_near(0, 6, 1, 0);
    EXPECT_EQ(order(), "AXB");
}

TEST_F(Sorting, DirectionalModesOnSmallFixtures) {
    struct Case {
        const char* name;
        int mode;
        std::function<void(Sorting&)> build;
        const char* expect;
    };
    auto row_right_to_left = [](Sorting& t) {
        t.square('C', 40, 0), t.square('B', 20, 0), t.square('A', 0, 0);
    };
    auto column_top_down = [](Sorting& t) {
        t.square('C', 0, 40), t.square('B', 0, 20), t.square('A', 0, 0);
    };
    const Case cases[] = {
        {"mode 1 left to right", 1, row_right_to_left, "ABC"},
        {"mode 2 left to right", 2, row_right_to_left, "ABC"},
        {"mode 52 right to left", 52, row_right_to_left, "CBA"},
        {"mode 101 bottom up", 101, column_top_down, "ABC"},
        {"mode 152 top down", 152, column_top_down, "CBA"},
        {"mode 20 left to right", 20, row_right_to_left, "ABC"},
        {"mode 200 outward", 200, [](Sorting& t) { t.square('C', 60, 60), t.square('A', 0, 0), t.square('B', 30, 0); }, "ABC"},
        {"mode 1 leaves marks behind",
         1,
         [](Sorting& t) {
             t.add('m', {{7, {{0, 0}, {1, 1}}}});
             t.square('B', 20, 0), t.square('A', 0, 0);
         },
         "ABm"},
        {"mode 3 is no mode", 3, row_right_to_left, "CBA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        c.build(*this);
        theEngine.sort_pieces_directional(c.mode, 6, 1);
        EXPECT_EQ(order(), c.expect);
    }

    // Remarks at (10, 0) and (0, 50) have keys 60 and 50 under weight 6.
    theEngine.new_document(nullptr);
    Cremark a, b;
    a.x = 10, a.text = "a";
    b.y = 50, b.text = "b";
    Cremark c;  // no number: stays behind
    c.x = std::numeric_limits<double>::quiet_NaN(), c.text = "c";
    theEngine.m_remarks = {c, a, b};
    theEngine.sort_pieces_directional(1, 6, 1);
    EXPECT_EQ(theEngine.m_remarks[0].text, "b");
    EXPECT_EQ(theEngine.m_remarks[1].text, "a");
    EXPECT_EQ(theEngine.m_remarks[2].text, "c");

    // A drawing already in order: nothing moves, no edit opens, but a link ends paging.
    theEngine.new_document(nullptr);
    square('A', 0, 0), square('B', 20, 0);
    theEngine.m_paging_mode = theEngine.m_send_lists_ready = 1;
    theEngine.sort_pieces_directional(1, 6, 1);
    EXPECT_EQ(order(), "AB");
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);

    // The near sort's types 1 to 3 are the directional modes 20 to 22.
    theEngine.new_document(nullptr);
    row_right_to_left(*this);
    theEngine.sort_pieces_near(1, 6, 1, 1);
    EXPECT_EQ(order(), "ABC");
}

TEST_F(Sorting, ZonesInZAndS) {
    auto rows = [this](bool single_top) {
        theEngine.new_document(nullptr);
        // Listed top row first, right to left, so every placement is a move.
        if (single_top)
            square('d', 0, 30);
        else
            square('f', 40, 30), square('e', 20, 30), square('d', 0, 30);
        square('c', 40, 0), square('b', 20, 0), square('a', 0, 0);
    };
    rows(false);
    theEngine.sort_pieces_zones(3, 5, 1);
    EXPECT_EQ(order(), "abcfed");
    rows(false);
    theEngine.sort_pieces_zones(1, 5, 1);
    EXPECT_EQ(order(), "abcdef");
    rows(true);  // a row narrower than half the one below keeps its direction
    theEngine.sort_pieces_zones(3, 5, 1);
    EXPECT_EQ(order(), "abcd");

    // Columns (type 2): bottom to top in each column, columns left to right.
    theEngine.new_document(nullptr);
    square('d', 20, 20), square('c', 20, 0), square('b', 0, 20), square('a', 0, 0);
    theEngine.sort_pieces_zones(2, 5, 2);
    EXPECT_EQ(order(), "abcd");

    // Gap 0 is 0.1: bands starting 0.05 apart join, 0.2 apart do not.
    theEngine.new_document(nullptr);
    square('b', 0, 0.05), square('a', 20, 0), square('c', 10, 0.2);
    theEngine.sort_pieces_zones(1, 0, 2);
    EXPECT_EQ(order(), "bac");
}

TEST_F(Sorting, ZoneSortEndsWhenNoBandForms) {
    // A band coordinate beyond the search start never forms a band: the sort ends (it used to
    // loop for ever) and that piece stays behind the sorted ones, as does a lone mark.
    square('z', 0, 3e7);
    add('m', {{7, {{0, 0}, {1, 1}}}});
    square('b', 20, 0), square('a', 0, 0);
    theEngine.sort_pieces_zones(1, 5, 2);
    EXPECT_EQ(order(), "abzm");
}

TEST_F(Sorting, ManualOrder) {
    struct Case {
        const char* list;  // capitals S and T and lower case letters are selected
        std::function<int()> op;
        const char* expect;
    };
    const Case cases[] = {
        {"ABSCTD", [] { return theEngine.order_first(); }, "STABCD"},
        {"ABSCTD", [] { return theEngine.order_last(); }, "ABCDST"},
        {"ABSCTD", [] { return theEngine.order_set_sequence(0); }, "STABCD"},
        {"ABSCTD", [] { return theEngine.order_set_sequence(5); }, "ABCDST"},
        {"ABCSDT", [] { return theEngine.order_set_sequence(2); }, "ABSTCD"},
        {"STABCD", [] { return theEngine.order_set_sequence(3); }, "ABSTCD"},
        {"ASTB", [] { return theEngine.order_forward(); }, "STAB"},
        {"STAB", [] { return theEngine.order_forward(); }, "STAB"},
        {"SATB", [] { return theEngine.order_backward(); }, "ASBT"},
        {"ASTB", [] { return theEngine.order_backward(); }, "ABST"},
        // Selected pieces on both sides of the position: one block ending there.
        {"SABTCD", [] { return theEngine.order_set_sequence(2); }, "ASTBCD"},
        // One at the position and one before: the one at the position leads the block.
        {"SABTCD", [] { return theEngine.order_set_sequence(3); }, "ABTSCD"},
        {"ABSCTD", [] { return theEngine.order_set_sequence(99); }, "ABCDST"},
        {"ABSCTD", [] { return theEngine.order_set_sequence(-4); }, "STABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " -> " + c.expect);
        theEngine.new_document(nullptr);
        for (const char* s = c.list; *s; ++s) square(*s, 0, 0).plines[0]->selected = (*s == 'S' || *s == 'T');
        EXPECT_EQ(c.op(), 0);
        EXPECT_EQ(order(), c.expect);
    }

    // A piece with one unselected polyline is not moved.
    theEngine.new_document(nullptr);
    square('A', 0, 0);
    add('S', {{1, {{0, 0}, {1, 0}}}, {1, {{0, 0}, {1, 0}}}}, 1).plines[1]->selected = 0;
    theEngine.order_first();
    EXPECT_EQ(order(), "AS");
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

TEST_F(Sorting, DegenerateDrawings) {
    const std::vector<std::pair<const char*, std::function<int()>>> ops = {
        {"near", [] { return theEngine.sort_pieces_near(0, 6, 1, 1); }},
        {"near other", [] { return theEngine.sort_pieces_near(0, 6, 1, 0); }},
        {"directional 1", [] { return theEngine.sort_pieces_directional(1, 6, 1); }},
        {"directional 101", [] { return theEngine.sort_pieces_directional(101, 6, 1); }},
        {"directional 20", [] { return theEngine.sort_pieces_directional(20, 6, 1); }},
        {"directional 200", [] { return theEngine.sort_pieces_directional(200, 6, 1); }},
        {"zone Z", [] { return theEngine.sort_pieces_zones(1, 40, 1); }},
        {"zone S", [] { return theEngine.sort_pieces_zones(3, 40, 1); }},
        {"first", [] { return theEngine.order_first(); }},
        {"last", [] { return theEngine.order_last(); }},
        {"forward", [] { return theEngine.order_forward(); }},
        {"backward", [] { return theEngine.order_backward(); }},
        {"sequence", [] { return theEngine.order_set_sequence(0); }},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, std::function<void(Sorting&)>>> drawings = {
        {"empty", [](Sorting&) {}},
        {"not numbers",
         [&](Sorting& t) {
             t.add('a', {{1, {{nan, 0}, {5, 5}}}}, 1);
             t.add('b', {{1, {{0, 0}, {5, inf}}}}, 1);
             t.add('c', {{2, {{-inf, 3}, {1, 1}}}}, 1);
         }},
        // Every point of every piece is the same: nothing wins on distance, position decides.
        {"coincident",
         [](Sorting& t) {
             for (int k = 0; k < 4; ++k) t.add('a' + k, {{1, {{5, 5}, {5, 5}}}});
         }},
    };
    for (auto& [dname, build] : drawings)
        for (auto& [oname, op] : ops) {
            SCOPED_TRACE(std::string(dname) + " / " + oname);
            theEngine.new_document(nullptr);
            build(*this);
            theEngine.update_extents(1);
            const std::string before = document_json(theEngine);
            EXPECT_EQ(op(), 0);
            EXPECT_EQ(document_json(theEngine), before);
            EXPECT_EQ(theEngine.m_pending_edit, 0);
        }

    // Pieces that are not numbers drift behind the sortable ones.
    theEngine.new_document(nullptr);
    add('n', {{1, {{nan, 0}, {5, 5}}}});
    square('b', 20, 0), square('a', 0, 0);
    theEngine.sort_pieces_near(0, 6, 1, 1);
    EXPECT_EQ(order(), "abn");
    theEngine.sort_pieces_directional(52, 6, 1);
    EXPECT_EQ(order(), "ban");
}

TEST_F(Sorting, PiecesWhosePointsCoincideSortByTheirPosition) {
    // Each piece is a dot (a one-vertex path stored doubled, or a closed path of one point
    // repeated): it has no length and no direction, only a position, and sorts by it.
    auto dots = [this] {
        theEngine.new_document(nullptr);
        add('c', {{1, {{30, 0}, {30, 0}}}});
        add('a', {{1, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}});
        add('d', {{1, {{30, 40}, {30, 40}}}});
        add('b', {{1, {{10, 0}, {10, 0}}}});
    };
    const std::vector<std::tuple<const char*, std::function<int()>, const char*>> cases = {
        {"near", [] { return theEngine.sort_pieces_near(0, 6, 1, 1); }, "abcd"},
        {"directional 1", [] { return theEngine.sort_pieces_directional(1, 6, 1); }, "abcd"},
        {"directional 52", [] { return theEngine.sort_pieces_directional(52, 6, 1); }, "dcba"},
        {"directional 101", [] { return theEngine.sort_pieces_directional(101, 6, 1); }, "abcd"},
        {"zone Z", [] { return theEngine.sort_pieces_zones(1, 5, 1); }, "abcd"},
        {"zone S", [] { return theEngine.sort_pieces_zones(3, 5, 1); }, "abcd"},
    };
    for (auto& [name, op, want] : cases) {
        SCOPED_TRACE(name);
        dots();
        EXPECT_EQ(op(), 0);
        EXPECT_EQ(order(), want);
        for (auto& p : theEngine.m_pieces) EXPECT_EQ(p->at(0).points.front().x, p->at(0).points.back().x);
    }
}

// A new order of many pieces moves them into fresh memory: every piece and polyline keeps each
// field and point as it was (a single point stays one, a box left stale stays so, a coordinate
// that is no number stays). While a send list points at a polyline, the pieces only change
// places and the list still reads the drawing's own polyline.
TEST_F(Sorting, ManyPiecesReorderedKeepEveryField) {
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "a send list held" : "no send list");
        Cengine& e = theEngine;
        e.new_document(nullptr);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int n = 6000;
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<Cpiece>();
            const int lines = i % 7 == 0 ? 0 : 1 + i % 3;
            for (int k = 0; k < lines; ++k) {
                auto pl = std::make_unique<Cpline>();
                const int count = (i + k) % 5 == 0 ? 1 : 2 + (i + k) % 4;
                for (int j = 0; j < count; ++j) pl->points.push_back(Cpt(i + j * 0.5, k - j * 0.25, j % 2 ? 0.3 : 0));
                if (i % 11 == 0) pl->points.back().x = nan;
                pl->points.front().flag = 1 + i % 3;
                pl->sp = i % 9, pl->selected = i % 2, pl->sort_key = i, pl->tag = -i;
                if (i % 4)
                    pl->calc_box(1);
                else
                    pl->min_x = i;  // stale: the box is still to be measured
                p->plines.push_back(std::move(pl));
            }
            p->tag = i, p->selected = i % 5 == 0, p->outer_first = i % 2;
            if (i % 6) p->calc_box(1);
            e.m_pieces.push_back(std::move(p));
        }
        const auto fields = [](const Cpiece& p) {
            std::string s;
            const auto put = [&s](double v) {
                char b[40];
                std::snprintf(b, sizeof b, " %a", v);
                s += b;
            };
            s += std::to_string(p.box_dirty) + " " + std::to_string(p.selected) + " " + std::to_string(p.outer_first) +
                 " " + std::to_string(p.tag);
            for (double v : {p.min_x, p.min_y, p.max_x, p.max_y}) put(v);
            for (const auto& pl : p.plines) {
                s += " | " + std::to_string(pl->box_dirty) + " " + std::to_string(pl->selected) + " " +
                     std::to_string(pl->sp) + " " + std::to_string(pl->sort_key) + " " + std::to_string(pl->tag);
                for (double v : {pl->min_x, pl->min_y, pl->max_x, pl->max_y}) put(v);
                for (const Cpt& q : pl->points) {
                    for (double v : {q.x, q.y, q.bulge}) put(v);
                    s += " " + std::to_string(q.flag);
                }
            }
            return s;
        };
        std::vector<std::string> before;
        std::vector<const Cpiece*> old;
        for (const auto& p : e.m_pieces) before.push_back(fields(*p)), old.push_back(p.get());
        std::vector<int> order(n);
        for (int i = 0; i < n; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        Cpline* const sent = &e.m_pieces[1]->at(0);
        if (listed) e.m_head_lists[1].push_back(sent);
        ASSERT_EQ(e.apply_piece_order(order), 1);
        ASSERT_EQ(e.m_pieces.size(), static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            ASSERT_EQ(fields(*e.m_pieces[r]), before[order[r]]) << "rank " << r;
            if (listed) {
                ASSERT_EQ(e.m_pieces[r].get(), old[order[r]]);
            } else {
                ASSERT_NE(e.m_pieces[r].get(), old[order[r]]);
            }
        }
        if (listed) {
            ASSERT_EQ(e.m_head_lists[1].size(), 1u);
            EXPECT_EQ(e.m_head_lists[1][0], sent);
            EXPECT_EQ(sent->tag, -1);  // still the drawing's own polyline
            e.m_head_lists[1].clear();
        }
        for (const auto& list : e.m_head_lists) EXPECT_TRUE(list.empty());
    }
}

}  // namespace
