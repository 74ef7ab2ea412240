// Boxes filed once, some given numbers later, asked for the highest number below a bound whose
// box holds a given box (or for every box one holds): where outlines pile over one place.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vorn {

// A box is {min x, min y, max x, max y}. Box o holds box b when !(o[0] > b[0] || o[1] > b[1] ||
// b[2] > o[2] || b[3] > o[3]): the comparison as written, so a side that is no number holds.
// One k-d tree over (min x, min y, -max x, -max y), whose nodes know their least and most
// corner and the lowest and highest number below them: a question costs about the logarithm
// of the boxes, however many overlap, and giving a number costs the tree's depth.
class HoldingBoxes {
public:
    using Box = std::array<double, 4>;

    // Files box b under id (ids from 0, each once), without a number; then build() once.
    void file(int id, const Box& b);
    void build();
    // Gives the box of id a number (from 0; each box at most one).
    void number(int id, int number);
    // The highest number below `below` whose box holds b; -1 when there is none. Asked again of
    // the same box, it answers from the numbers found holding it the time before, which it keeps.
    int latest_holding(const Box& b, int below);
    // The id of every box that o holds, numbered or not, in no order; the filed boxes must
    // be numbers here.
    void held_by(const Box& o, std::vector<int>& out) const;
    // Whether found(id) is true of a box that o holds, asked of them in held_by's order until
    // one answers, so that a caller wanting one such box leaves the rest of the tree unread.
    template <class Found>
    bool find_held(const Box& o, Found found) const {
        return !nodes_.empty() && find_held(0, held_corner(o), found);
    }
    bool built() const { return built_; }

private:
    struct Entry {
        std::array<double, 4> p;  // the box as a point that is at most the point of a box it holds
        int id, number;
    };
    struct Node {
        std::array<double, 4> least, most;
        int lowest, highest;  // numbers; none: lowest above highest
        int begin, end;       // entries
        int left = -1, right = -1, up = -1;
    };
    int build(int begin, int end, int up);
    void search(int node, const std::array<double, 4>& q, int below, int& best) const;
    // search() and list_holding(0, q) for a box whose holders lie in a short run of one side's
    // order; false, having looked at nothing, where the run is long.
    struct Side;
    struct Run {
        const std::vector<Side>* sides = nullptr;
        std::ptrdiff_t from = 0, to = 0;
    };
    bool find_run(const std::array<double, 4>& q, Run& run);
    bool search_run(const std::array<double, 4>& q, int below, int& best);
    bool list_run(const std::array<double, 4>& q);
    void sort_sides();
    // Adds to holding_ the number of every numbered box below node that holds the box at q.
    void list_holding(int node, const std::array<double, 4>& q);
    // The point a box held by o is at least.
    static std::array<double, 4> held_corner(const Box& o);
    template <class Found>
    bool find_held(int node, const std::array<double, 4>& q, Found& found) const {
        const Node& n = nodes_[node];
        if (n.most[0] < q[0] || n.most[1] < q[1] || n.most[2] < q[2] || n.most[3] < q[3]) return false;
        if (n.left >= 0) return find_held(n.left, q, found) || find_held(n.right, q, found);
        for (int i = n.begin; i < n.end; ++i) {
            const Entry& e = entries_[i];
            if (e.p[0] >= q[0] && e.p[1] >= q[1] && e.p[2] >= q[2] && e.p[3] >= q[3] && found(e.id)) return true;
        }
        return false;
    }

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;   // nodes_[0] the root
    std::vector<int> leaf_of_;  // by entry, once built
    std::vector<int> at_;       // by id: its entry
    bool built_ = false;
    // A box that holds another has its lower side (p[d]) no lower than the other's upper side
    // less the widest (tallest) box's size: in a row of boxes piled about one place, which a tree
    // tells apart poorly, the boxes in that run of either side's order are few however long the row.
    // Sorted at the first question (only where every side is a number); by side, then entry.
    struct Side {
        std::array<double, 4> p;
        int entry;
    };
    bool sides_sorted_ = false, runs_ = false;
    std::array<std::vector<Side>, 2> sides_;
    std::array<std::vector<double>, 2> side_at_;  // p[d] of sides_[d], to look a run up in
    std::array<double, 2> least_less_{};  // the least p[d] + p[d + 2]
    int run_looks_ = 0, run_long_ = 0;    // runs looked up, and found too long
    // A caller walking down the boxes that hold one box asks of it once for each: from its second
    // question on, the numbers of every box that holds it, highest first, answer without the tree.
    std::array<double, 4> asked_{};
    bool asked_once_ = false, listed_ = false;
    std::vector<int> holding_;
    size_t answered_ = 0;  // where in holding_ the last answer was
};

}  // namespace vorn
