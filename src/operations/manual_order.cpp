// The operator's own cutting order: the fully selected pieces go to the front or the end, one
// place forward or back, or to a typed sequence number. Only the order of the pieces changes.
#include <algorithm>
#include <numeric>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

std::vector<char> fully_selected(const std::vector<std::unique_ptr<Cpiece>>& pieces) {
    std::vector<char> sel(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) sel[i] = pieces[i]->all_plines_selected();
    return sel;
}

std::vector<int> identity(size_t n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

}  // namespace

int Cengine::order_first() {
    std::vector<char> sel = fully_selected(m_pieces);
    std::vector<int> order = identity(sel.size());
    std::stable_partition(order.begin(), order.end(), [&](int i) { return sel[i] != 0; });
    apply_piece_order(order);
    return 0;
}

int Cengine::order_last() {
    std::vector<char> sel = fully_selected(m_pieces);
    std::vector<int> order = identity(sel.size());
    std::stable_partition(order.begin(), order.end(), [&](int i) { return sel[i] == 0; });
    apply_piece_order(order);
    return 0;
}

// Each step swaps a selected piece with the unselected one before it, so a run of selected
// pieces moves one place as a whole.
int Cengine::order_forward() {
    std::vector<char> sel = fully_selected(m_pieces);
    std::vector<int> order = identity(sel.size());
    for (size_t i = 1; i < order.size(); ++i)
        if (sel[order[i]] && !sel[order[i - 1]]) std::swap(order[i], order[i - 1]);
    apply_piece_order(order);
    return 0;
}

int Cengine::order_backward() {
    std::vector<char> sel = fully_selected(m_pieces);
    std::vector<int> order = identity(sel.size());
    for (int i = static_cast<int>(order.size()) - 2; i >= 0; --i)
        if (sel[order[i]] && !sel[order[i + 1]]) std::swap(order[i], order[i + 1]);
    apply_piece_order(order);
    return 0;
}

// The selected pieces become one block in their previous order: starting at p when none lies
// before p, else ending at p. With pieces on both sides of p, or one at p and others before
// it, the one at p leads the block, then those from before, then those from after.
int Cengine::order_set_sequence(int position) {
    const int n = piece_count();
    if (n == 0) return 0;
    int p = std::clamp(position, 0, n - 1);
    std::vector<char> sel = fully_selected(m_pieces);
    std::vector<int> block, rest;
    int before = 0;
    for (int i = 0; i < n; ++i)
        if (sel[i] && i < p) ++before;
    if (sel[p]) block.push_back(p);
    for (int i = 0; i < n; ++i) {
        if (i == p && sel[p]) continue;
        (sel[i] ? block : rest).push_back(i);
    }
    if (block.empty()) return 0;
    const int s = static_cast<int>(block.size());
    int start = before == 0 ? p : std::max(0, p - s + 1);
    std::vector<int> order(rest.begin(), rest.begin() + start);
    order.insert(order.end(), block.begin(), block.end());
    order.insert(order.end(), rest.begin() + start, rest.end());
    apply_piece_order(order);
    return 0;
}
