// Row operations on the flow tables (Cengine methods): appending a recorded operation,
// deleting, swapping and moving rows of the main flow, and the sub-flow copies and names.
// The file layout is in flow_file.cpp.
#include <utility>

#include "engine/engine.h"
#include "platform/text.h"

namespace {

// A row operation always moves the four columns of a row together.
void swap_rows(flow_table& t, int a, int b) {
    std::swap(t.code[a], t.code[b]);
    std::swap(t.checked[a], t.checked[b]);
    std::swap(t.reserved[a], t.reserved[b]);
    std::swap(t.param[a], t.param[b]);
}

void copy_row(flow_table& to, int a, const flow_table& from, int b) {
    to.code[a] = from.code[b];
    to.checked[a] = from.checked[b];
    to.reserved[a] = from.reserved[b];
    to.param[a] = from.param[b];
}

// Rows count, name and the first rows rows; entries beyond them keep what they held.
void copy_flow(flow_table& to, const flow_table& from) {
    to.rows = from.rows;
    to.name = from.name;
    for (int i = 0; i < from.rows && i < kFlowRows; ++i) copy_row(to, i, from, i);
}

}  // namespace

void Cengine::save_flows() {
    write_flow_file("", 0);
    write_flow_file("", 1);
}

int Cengine::flow_add(int code, double param) {
    if (code <= 999) return 1;  // catalogue codes start at 1001
    flow_table& t = m_flows[0];
    if (t.rows < 0) t.rows = 0;
    if (t.rows >= kFlowRows) {
        message("out of range 150 rows", "最多只能添加150行");
        return 1;
    }
    int n = t.rows;
    t.code[n] = code;
    t.checked[n] = 1;
    t.reserved[n] = 0;
    t.param[n] = code >= 4001 && code <= 4999 ? param : 0.0;
    t.rows = n + 1;
    save_flows();
    return 0;
}

int Cengine::flow_delete(int row) {
    flow_table& t = m_flows[0];
    int n = t.rows;
    // A negative row would reach before the arrays; the flow page never means one.
    if (n <= 0 || row < 0) return 0;
    for (int i = row; i < n - 1; ++i) copy_row(t, i, t, i + 1);
    t.rows = n - 1;
    return 0;
}

int Cengine::flow_swap_next(int row) {
    flow_table& t = m_flows[0];
    if (t.rows <= 0 || row < 0 || row >= t.rows - 1) return 0;
    swap_rows(t, row, row + 1);
    return 0;
}

int Cengine::flow_move_to_end(int row) {
    int n = m_flows[0].rows;
    if (n > 0 && row >= 0)
        for (int i = row; i < n - 1; ++i) flow_swap_next(i);
    return 0;
}

int Cengine::swap_flow_rows(int row) {
    flow_table& t = m_flows[0];
    if (t.rows > 0 && row >= 1 && row < t.rows) swap_rows(t, row, row - 1);
    return 0;
}

int Cengine::move_flow_row_top(int row) {
    if (m_flows[0].rows > 0 && row < m_flows[0].rows)
        for (int i = row; i >= 1; --i) swap_flow_rows(i);
    return 0;
}

std::string Cengine::flow_name(int k) const {
    return k >= 0 && k < kFlowTables ? m_flows[k].name : std::string();
}

void Cengine::set_flow_name(int k, const std::string& name) {
    // The stored field holds 31 UTF-16 units and the terminator: longer names are cut.
    if (k >= 0 && k < kFlowTables) m_flows[k].name = vorn::cut_utf16_units(name, kFlowNameUnits - 1);
}

int Cengine::store_sub_flow(int k) {
    if (k >= 1 && k < kFlowTables) copy_flow(m_flows[k], m_flows[0]);
    return 0;
}

int Cengine::load_sub_flow(int k) {
    if (k >= 1 && k < kFlowTables) copy_flow(m_flows[0], m_flows[k]);
    return 0;
}
