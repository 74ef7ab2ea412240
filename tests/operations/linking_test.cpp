// Rebuilding the pen-up moves of the path list.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "geometry/cline.h"

using Linking = EngineTest;

namespace {

struct R {
    int kind, pen;
    double x0, y0, x1, y1;
    int group;
    bool operator==(const R&) const = default;
};

std::vector<R> records() {
    std::vector<R> v;
    for (const Cline& c : theEngine.m_lines) {
        v.push_back({c.kind, c.pen, c.x0, c.y0, c.x1, c.y1, c.group});
        EXPECT_EQ(c.zero, 0.0);
        EXPECT_EQ(c.one, 1.0);
    }
    return v;
}

[[maybe_unused]] void PrintTo(const R& r, std::ostream* os) {
    *os << "{" << r.kind << "," << r.pen << "," << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "," << r.group << "}";
}

}  // namespace

TEST_F(Linking, JoinLines) {
    struct Row {
        const char* what;
        std::vector<R> in;
        int result;
        std::vector<R> out;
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
        for (const R& in : r.in) {
            Cline c;
            c.kind = in.kind, c.pen = in.pen, c.group = in.group;
            c.x0 = in.x0, c.y0 = in.y0, c.x1 = in.x1, c.y1 = in.y1;
            theEngine.m_lines.push_back(c);
        }
        EXPECT_EQ(theEngine.join_lines(), r.result);
        EXPECT_EQ(records(), r.out);
    }
}
