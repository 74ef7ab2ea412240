// The index of boxes that hold a box: every answer is the one a plain walk over the boxes gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "geometry/holding_boxes.h"

namespace {

using Box = vorn::HoldingBoxes::Box;
constexpr double kUnheldNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUnheldFar = std::numeric_limits<double>::infinity();

bool plain_holds(const Box& o, const Box& b) { return !(o[0] > b[0] || o[1] > b[1] || b[2] > o[2] || b[3] > o[3]); }

// The boxes with their numbers (-1: none), asked as the outline gathering asks: the latest
// below a bound, then again below each answer, down to none.
struct FiledBoxes {
    std::vector<Box> boxes;
    std::vector<int> numbers;
    vorn::HoldingBoxes index;

    void build() {
        for (size_t i = 0; i < boxes.size(); ++i) index.file(static_cast<int>(i), boxes[i]);
        index.build();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (numbers[i] >= 0) index.number(static_cast<int>(i), numbers[i]);
    }
    int plain_latest(const Box& b, int below) const {
        int best = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (numbers[i] >= 0 && numbers[i] < below && numbers[i] > best && plain_holds(boxes[i], b))
                best = numbers[i];
        return best;
    }
    std::vector<int> chain(const Box& b, bool plain) {
        std::vector<int> out;
        for (int below = std::numeric_limits<int>::max();;) {
            const int k = plain ? plain_latest(b, below) : index.latest_holding(b, below);
            if (k < 0) return out;
            out.push_back(k);
            below = k;
        }
    }
    std::vector<int> held(const Box& o, bool plain) const {
        std::vector<int> out;
        if (plain) {
            for (size_t i = 0; i < boxes.size(); ++i)
                if (plain_holds(o, boxes[i])) out.push_back(static_cast<int>(i));
        } else {
            index.held_by(o, out);
            std::sort(out.begin(), out.end());
        }
        return out;
    }
};

}  // namespace

TEST(HoldingBoxes, AnswersAsThePlainWalkOverATableOfBoxes) {
    // Nested, equal, sharing a side, crossing, wide over narrow, inverted and not numbers; some
    // without a number, numbers not in the order of filing.
    FiledBoxes f;
    f.boxes = {
        {0, 0, 100, 100},
        {10, 10, 90, 90},
        {10, 10, 90, 90},
        {20, 20, 30, 30},
        {0, 0, 100, 100},
        {50, -5, 60, 105},
        {-1e9, 40, 1e9, 41},
        {40, -1e9, 41, 1e9},
        {5, 5, 4, 4},
        {kUnheldNaN, 0, 10, 10},
        {0, 0, kUnheldNaN, kUnheldNaN},
        {-kUnheldFar, -kUnheldFar, kUnheldFar, kUnheldFar},
        {10, 10, 90 + 1e-12, 90},
        {20, 20, 20, 20},
        {-0.0, -0.0, 0.0, 0.0},
        {0.0, 0.0, -0.0, -0.0},
    };
    f.numbers = {0, 3, 2, 5, 7, -1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    f.build();
    std::vector<Box> asked = f.boxes;
    asked.push_back({25, 25, 26, 26});
    asked.push_back({kUnheldNaN, kUnheldNaN, kUnheldNaN, kUnheldNaN});
    asked.push_back({1e300, 1e300, kUnheldFar, kUnheldFar});
    asked.push_back({-kUnheldFar, 0, 5, 5});
    // held_by is asked of filed boxes that are numbers (a box that is no number asks it).
    FiledBoxes numbers_only;
    for (const Box& b : f.boxes)
        if (std::none_of(b.begin(), b.end(), [](double v) { return std::isnan(v); })) numbers_only.boxes.push_back(b);
    numbers_only.numbers.assign(numbers_only.boxes.size(), -1);
    numbers_only.build();
    for (size_t a = 0; a < asked.size(); ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(f.chain(asked[a], false), f.chain(asked[a], true));
        for (int below : {0, 3, 6, 12, 100})
            EXPECT_EQ(f.index.latest_holding(asked[a], below), f.plain_latest(asked[a], below)) << below;
        const std::vector<int> held = numbers_only.held(asked[a], true);
        EXPECT_EQ(numbers_only.held(asked[a], false), held);
        // Asked for one box, find_held answers whether o holds it and reads nothing after it.
        for (int target = 0; target < static_cast<int>(numbers_only.boxes.size()); ++target) {
            int after = 0;
            bool hit = false;
            const bool found = numbers_only.index.find_held(asked[a], [&](int id) {
                after += hit;
                hit = id == target;
                return hit;
            });
            EXPECT_EQ(found, std::binary_search(held.begin(), held.end(), target)) << target;
            EXPECT_EQ(after, 0) << target;
        }
    }
}

TEST(HoldingBoxes, AnswersAsThePlainWalkWhereManyBoxesPileUp) {
    // Thousands of boxes over one place (enough for a tree several levels deep), of a few sizes
    // so that many hold one another, numbered as they are given between questions.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 50), size(1, 400);
    FiledBoxes f;
    for (int i = 0; i < 3000; ++i) {
        const double x = at(rng), y = at(rng), w = i % 3 == 0 ? 1000 : size(rng), h = i % 5 == 0 ? 1000 : size(rng);
        f.boxes.push_back({x, y, x + w, y + h});
    }
    f.numbers.assign(f.boxes.size(), -1);
    for (size_t i = 0; i < f.boxes.size(); ++i) f.index.file(static_cast<int>(i), f.boxes[i]);
    f.index.build();
    std::vector<int> order(f.boxes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    int next = 0;
    for (size_t t = 0; t < order.size(); ++t) {
        if (t % 4 != 0) {  // a quarter never numbered
            f.numbers[order[t]] = next;
            f.index.number(order[t], next++);
        }
        if (t % 97 == 0) {
            const Box& b = f.boxes[order[(t * 31) % order.size()]];
            SCOPED_TRACE(t);
            EXPECT_EQ(f.chain(b, false), f.chain(b, true));
            EXPECT_EQ(f.index.latest_holding(b, next / 2), f.plain_latest(b, next / 2));
            EXPECT_EQ(f.held(b, false), f.held(b, true));
        }
    }
}

TEST(HoldingBoxes, AnswersAsThePlainWalkAlongARowOfPiledBoxes) {
    // Boxes of a few sizes along a row, each far wider than the step between them (as text set
    // close and tall piles them): near the origin, far from it, and where sums round. Asked for
    // filed boxes (a holder at the very edge), boxes a hair larger or smaller, boxes of no size
    // on a side, narrow ones between: each walked down its holders, then below several bounds with
    // another box asked in between, so that every answer is looked for afresh.
    const double sizes[][2] = {{4286, 7347}, {3980, 7347}, {1531, 7347}, {4286, 3000}, {200, 100}};
    for (double origin : {0.0, -3e7, 1e12, 1e12 + 0.1, 12345.678}) {
        SCOPED_TRACE(origin);
        FiledBoxes f;
        for (int i = 0; i < 1500; ++i) {
            const double x = origin + 60.0 * i, y = (i % 7) * 8.0;
            const double* s = sizes[i % 5];
            f.boxes.push_back({x, y, x + s[0], y + s[1]});
            f.numbers.push_back(i % 9 == 0 ? -1 : i);
        }
        f.build();
        std::vector<Box> asked;
        for (size_t i = 0; i < f.boxes.size(); i += 7) {
            const Box& b = f.boxes[i];
            asked.push_back(b);
            asked.push_back({std::nextafter(b[0], -kUnheldFar), b[1], b[2], b[3]});
            asked.push_back({b[0], b[1], std::nextafter(b[2], kUnheldFar), b[3]});
            asked.push_back({std::nextafter(b[0], kUnheldFar), b[1], std::nextafter(b[2], -kUnheldFar), b[3]});
            asked.push_back({b[0], b[1], b[0], b[1]});
            asked.push_back({b[2], b[3], b[2], b[3]});
            asked.push_back({b[0] + 700, 30, b[0] + 2231, 7000});
        }
        const Box between{origin, 0, origin + 1, 1};
        for (size_t a = 0; a < asked.size(); ++a) {
            ASSERT_EQ(f.chain(asked[a], false), f.chain(asked[a], true)) << a;
            for (int below : {std::numeric_limits<int>::max(), 1000, static_cast<int>(a / 7), 3, 0}) {
                f.index.latest_holding(between, below);
                ASSERT_EQ(f.index.latest_holding(asked[a], below), f.plain_latest(asked[a], below)) << a << " " << below;
            }
        }
    }
}

TEST(HoldingBoxes, AskedAgainOfOneBoxAnswersAsThePlainWalk) {
    // A box asked again and again answers from what it found before: bounds that rise again, a
    // number given between two questions, two boxes of one number, another box asked between,
    // each against the plain walk.
    FiledBoxes f;
    f.boxes = {{0, 0, 100, 100}, {10, 10, 90, 90}, {-5, -5, 50, 50},
               {20, 20, 30, 30}, {0, 0, 100, 100}, {25, 25, 26, 26}};
    f.numbers = {4, 1, -1, 6, -1, -1};
    f.build();
    const Box asked{25, 25, 26, 26}, other{0, 0, 40, 40};
    struct Step {
        int number_id, number;  // first give box number_id this number (-1: none)
        const Box* box;
        int below;
    };
    const Step steps[] = {
        {-1, 0, &asked, 100}, {-1, 0, &asked, 6}, {-1, 0, &asked, 4}, {-1, 0, &asked, 100}, {-1, 0, &asked, 1},
        {2, 5, &asked, 100},  {-1, 0, &asked, 6}, {-1, 0, &asked, 5}, {-1, 0, &other, 100}, {-1, 0, &asked, 5},
        {-1, 0, &asked, 4},   {4, 2, &asked, 3},  {-1, 0, &asked, 2}, {-1, 0, &asked, 0},   {5, 6, &asked, 8},
        {-1, 0, &other, 8},   {-1, 0, &other, 3}, {-1, 0, &asked, 8}, {-1, 0, &asked, 7},   {-1, 0, &asked, 6},
    };
    for (size_t s = 0; s < std::size(steps); ++s) {
        const Step& step = steps[s];
        if (step.number_id >= 0) {
            f.numbers[step.number_id] = step.number;
            f.index.number(step.number_id, step.number);
        }
        EXPECT_EQ(f.index.latest_holding(*step.box, step.below), f.plain_latest(*step.box, step.below)) << s;
    }
}

TEST(HoldingBoxes, EmptyIndexHoldsNothing) {
    vorn::HoldingBoxes none;
    none.build();
    std::vector<int> out{1};
    none.held_by({0, 0, 1, 1}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(none.latest_holding({0, 0, 1, 1}, 10), -1);
}
