// Rebuilding the pen-up moves of the path list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "geometry/cline.h"

using Linking = EngineTest;

namespace {

// One row of a path list as the table writes it: kind 0 is a pen-up move, any other kind a cut.
// The defaulted == compares the doubles exactly, and the field order is the order of the brace
// lists below.
struct LinkRecord {
    int kind, pen;
    double x0, y0, x1, y1;
    int group;
    bool operator==(const LinkRecord&) const = default;
};

// Reading the list also checks it: zero and one have no place in LinkRecord, so they are tested
// here on the way. EXPECT is used because ASSERT needs a function returning void.
std::vector<LinkRecord> records() {
    std::vector<LinkRecord> v;
    for (const Cline& c : theEngine.m_lines) {
        v.push_back({c.kind, c.pen, c.x0, c.y0, c.x1, c.y1, c.group});
        EXPECT_EQ(c.zero, 0.0);
        EXPECT_EQ(c.one, 1.0);
    }
    return v;
}

// gtest finds this by argument-dependent lookup and prints a failing row in the same form as the
// table.
[[maybe_unused]] void PrintTo(const LinkRecord& r, std::ostream* os) {
    *os << "{" << r.kind << "," << r.pen << "," << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "," << r.group << "}";
}

}  // namespace

// Each row gives the list before, the return value (-100 when no cut is left to join) and the list
// after. The 9s given as groups show that old group numbers are overwritten.
TEST_F(Linking, JoinLines) {
    struct Row {
        const char* what;
        std::vector<LinkRecord> in;
        int result;
        std::vector<LinkRecord> out;
    } rows[] = {
        {"empty", {}, -100, {}},
        {"moves only", {{0, 1, 5, 5, 6, 6, 9}, {0, 1, 7, 7, 8, 8, 9}}, -100, {}},
        {"a move in front, groups by kind",
         {{1, 2, 3, 4, 10, 4, 9}, {1, 2, 10, 4, 10, 9, 9}},
         0,
         {{0, 2, 0, 0, 3, 4, 0}, {1, 2, 3, 4, 10, 4, 1}, {1, 2, 10, 4, 10, 9, 1}}},
        {"cuts within 0.006 stay together",
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 0}, {1, 2, 10.002, 0.002, 20, 0, 0}},
         0,
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 1}, {1, 2, 10.002, 0.002, 20, 0, 1}}},
        {"cuts 0.006 apart get a move",
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 0}, {1, 2, 10.006, 0, 20, 0, 0}},
         0,
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 1}, {0, 2, 10, 0, 10.006, 0, 2}, {1, 2, 10.006, 0, 20, 0, 3}}},
        {"a pen change gets a zero-length move",
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 0}, {1, 3, 10, 0, 20, 0, 0}},
         0,
         {{0, 2, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 10, 0, 1}, {0, 3, 10, 0, 10, 0, 2}, {1, 3, 10, 0, 20, 0, 3}}},
        {"moves rejoined, doubles and a trailing move dropped",
         {{1, 1, 0, 0, 5, 0, 0}, {0, 1, 99, 99, 98, 98, 0}, {0, 1, 97, 97, 96, 96, 0}, {1, 1, 10, 0, 20, 0, 0},
          {0, 1, 50, 50, 60, 60, 0}},
         0,
         {{0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 5, 0, 1}, {0, 1, 5, 0, 10, 0, 2}, {1, 1, 10, 0, 20, 0, 3}}},
        // A move already leads to the next cut: another in a row would make an empty path.
        {"no second move after a move of another pen",
         {{0, 1, 0, 0, 0, 0, 0}, {1, 4, 3, 3, 8, 8, 0}},
         0,
         {{0, 1, 0, 0, 3, 3, 0}, {1, 4, 3, 3, 8, 8, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.m_lines.clear();
        for (const LinkRecord& in : r.in) {
            Cline c;
            c.kind = in.kind, c.pen = in.pen, c.group = in.group;
            c.x0 = in.x0, c.y0 = in.y0, c.x1 = in.x1, c.y1 = in.y1;
            theEngine.m_lines.push_back(c);
        }
        EXPECT_EQ(theEngine.join_lines(), r.result);
        EXPECT_EQ(records(), r.out);
    }
}

namespace {

// The join as it was first written, into a second list: the reference for the in-place join.
std::vector<Cline> joined_beside(std::vector<Cline> v) {
    // Collapses each run of moves to its first record, so that one's pen survives, then derives
    // both ends from the neighbours: a cut ending at (5, 0), two moves and a cut starting at (10,
    // 0) leave one move from (5, 0) to (10, 0).
    for (size_t j = 0; j < v.size(); ++j) {
        if (v[j].kind != 0) continue;
        while (j + 1 < v.size() && v[j + 1].kind == 0) v.erase(v.begin() + long(j) + 1);
        v[j].x0 = j == 0 ? 0 : v[j - 1].x1;
        v[j].y0 = j == 0 ? 0 : v[j - 1].y1;
        // A last move has no cut to lead to. Dropping it can empty the list, hence the test before
        // v[0] is read.
        if (j + 1 == v.size()) {
            v.pop_back();
            break;
        }
        v[j].x1 = v[j + 1].x0;
        v[j].y1 = v[j + 1].y0;
    }
    if (v.empty()) return v;
    // kind is left at Cline's default, which has to be 0 for the result to be a move.
    auto move = [](int pen, double x0, double y0, double x1, double y1) {
        Cline r;
        r.pen = pen;
        r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
        return r;
    };
    if (v[0].kind != 0) v.insert(v.begin(), move(v[0].pen, 0, 0, v[0].x0, v[0].y0));
    std::vector<Cline> out{v[0]};
    for (size_t k = 1; k < v.size(); ++k) {
        const Cline a = out.back();
        const Cline& b = v[k];
        // The gap is |dx| + |dy|, not the straight distance: 10 to 10.002 and 0 to 0.002 give
        // 0.004, so no move. A pen change needs one even at gap 0, but only between two cuts.
        if (a.kind != 0 && b.kind != 0 && (std::fabs(b.x0 - a.x1) + std::fabs(b.y0 - a.y1) >= 0.006 || a.pen != b.pen))
            out.push_back(move(b.pen, a.x1, a.y1, b.x0, b.y0));
        out.push_back(b);
    }
    // The group rises by one wherever kind or pen changes: move, cut, cut, move, cut become 0, 1,
    // 1, 2, 3.
    int g = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        if (k > 0 && (out[k].kind != out[k - 1].kind || out[k].pen != out[k - 1].pen)) ++g;
        out[k].group = g;
    }
    return out;
}

// Moves and cuts from a seed: cuts that meet, a hair or a gap apart, pen changes, and moves
// alone or in a row; the first record a cut or a move by the seed.
std::vector<Cline> seeded_records(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::vector<Cline> v;
    double x = 0, y = 0;
    int pen = 1;
    for (int k = 0; k < n; ++k) {
        Cline c;
        // An even seed forces a cut first, so the leading move must be inserted; an odd seed may
        // start with either.
        c.kind = (k > 0 || seed % 2) && rng() % 6 == 0 ? 0 : 1;
        if (rng() % 7 == 0) pen = int(1 + rng() % 3);
        // Gaps below, at and above the 0.006 limit; at the limit, rounding of x can decide.
        static constexpr double kGaps[] = {0, 0, 0.003, 0.006, 0.2};
        const double g = kGaps[rng() % 5];
        c.pen = pen;
        c.x0 = x + g, c.y0 = y;
        // x and y carry this end on to the next record.
        c.x1 = x = c.x0 + double(rng() % 9), c.y1 = y = c.y0 + double(rng() % 5);
        v.push_back(c);
    }
    return v;
}

}  // namespace

// The moves are spread into the list in place: the same records as a list built beside it,
// whether the list has room for them already or must grow first.
TEST_F(Linking, JoinInPlaceMatchesAListBuiltBeside) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        for (bool room : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (room ? ", with room" : ", exact"));
            const std::vector<Cline> in = seeded_records(seed, 2000);
            theEngine.m_lines = in;
            // At most one move is added per cut, so twice the size is enough. Copy assignment can
            // keep the capacity of the round before, so the other case has to shrink it.
            if (room) theEngine.m_lines.reserve(2 * in.size());
            else theEngine.m_lines.shrink_to_fit();
            ASSERT_EQ(theEngine.join_lines(), 0);
            const std::vector<Cline> want = joined_beside(in);
            ASSERT_EQ(theEngine.m_lines.size(), want.size());
            ASSERT_GT(want.size(), in.size() + 100);  // moves were added
            for (size_t k = 0; k < want.size(); ++k) {
                const Cline& a = theEngine.m_lines[k];
                const Cline& b = want[k];
                // Exact comparison is right because the reference copies coordinates and never
                // computes new ones.
                ASSERT_TRUE(a.kind == b.kind && a.pen == b.pen && a.group == b.group && a.x0 == b.x0 && a.y0 == b.y0 &&
                            a.x1 == b.x1 && a.y1 == b.y1 && a.zero == 0.0 && a.one == 1.0)
                    << "record " << k;
            }
        }
    }
    theEngine.m_lines.clear();
}
