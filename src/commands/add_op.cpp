// The add-operation dialog's commands over the engine's flow tables (row operations of
// flow_rows.cpp); the messages and the question go through the message sink.
#include "commands/add_op.h"

#include <cmath>

#include "engine/engine.h"
#include "platform/message.h"
#include "platform/text.h"
#include "commands/handler_common.h"

namespace vorn {

double typed_param(const std::string& text) {
    const double v = lead_double(text);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace vorn

namespace {
using vorn::handlers::english;


// The codes 5001 to 5009 run a sub flow and pass even when find_op knows no entry for them.
bool in_catalogue(int code) { return vorn::find_op(code) != nullptr || (code >= 5001 && code <= 5009); }

// Runs after the main flow has changed, so the row count tested here is the new one; without a
// page there is nothing to redraw.
void refill(vorn::FlowListPage* page) {
    if (!page) return;
    page->RefreshList();
    if (theEngine.m_flows[0].rows > 1) page->ScrollToLast();
}

}  // namespace

// Entry 4 of category 3 gives code 4 + 3000 + 1001 = 4005, so its text is parsed; entry 4 of
// category 0 gives 1005 and stores 0 whatever the text holds.
double Caddop::value() const {
    const int c = code();
    return c >= 4001 && c <= 4999 ? vorn::typed_param(m_param) : 0.0;
}

// The row limit is tested first, so a full main flow is reported even when the code is unknown
// too.
std::string Caddop::check() const {
    const Cengine& e = theEngine;
    if (e.m_flows[0].rows >= kFlowRows) return e.lang_text("out of range 150 rows", "最多只能添加150行");
    if (!in_catalogue(code())) return e.op_name(code(), 0);
    return {};
}

std::vector<std::string> Caddop::category_list() const {
    std::vector<std::string> list;
    for (int c = 0; c < vorn::kOpCategories; ++c) list.push_back(vorn::op_category_caption(c, theEngine.m_language));
    return list;
}

// The position in the list is the flow table's number, which m_sub_flow relies on; table 0 is the
// main flow, so its place goes to the empty choice.
std::vector<std::string> Caddop::sub_flow_list() const {
    std::vector<std::string> list{english() ? "null" : "空"};
    for (int k = 1; k < kFlowTables; ++k) list.push_back(vorn::c_format(english() ? "sub flow %d" : "子流程 %d", k));
    return list;
}

void Caddop::OnInitDialog() {
    const flow_table& f = theEngine.m_flows[0];
    if (m_start_row >= 0 && m_start_row < f.rows && f.code[m_start_row] >= 4001 && f.code[m_start_row] <= 4999) {
        // The inverse of code(): a row with 4007 gives entry 4007 % 1000 - 1 = 6, and 6 + 3000 +
        // 1001 is 4007 again.
        m_category = 3;
        m_entry = f.code[m_start_row] % 1000 - 1;
    }
    // Comes after the category is settled, since the list is built from m_category.
    FillOperationList();
    if (m_category == 3) OnOperationChanged();
}

int Caddop::FillOperationList() { return vorn::fill_operation_list(m_ops, m_category, theEngine.m_language); }

void Caddop::OnCategoryChanged() {
    // The old index belonged to the previous category's list, and code() would combine it with the
    // new category.
    m_entry = 0;
    FillOperationList();
    if (m_category == 3) OnOperationChanged();
    else m_param.clear();
}

void Caddop::OnOperationChanged() {
    // Entries 0 to 50 are codes 4001 to 4051; any other choice empties the text, so no earlier
    // parameter is carried over.
    m_param = m_category == 3 && m_entry >= 0 && m_entry <= 50 ? vorn::param_setting_text(theEngine, code()) : "";
}

void Caddop::OnSubFlowChanged() { m_name = m_sub_flow >= 1 && m_sub_flow <= 9 ? theEngine.flow_name(m_sub_flow) : ""; }

int Caddop::OnAdd(vorn::FlowListPage* page) {
    if (const std::string why = check(); !why.empty()) {
        vorn::message_box(why);
        return 1;
    }
    theEngine.flow_add(code(), value());
    refill(page);
    return 0;
}

// The row limit in check() does not apply here, because a replacement adds no row; without a page
// it returns 1 with no message.
int Caddop::OnReplace(vorn::FlowListPage* page) {
    if (!in_catalogue(code())) {
        vorn::message_box(theEngine.op_name(code(), 0));
        return 1;
    }
    return page ? page->ReplaceRow(code(), value()) : 1;
}

void Caddop::OnClear(vorn::FlowListPage* page) {
    // Not saved: the flow files keep the old rows until the next change that saves.
    theEngine.m_flows[0].rows = 0;
    if (page) page->RefreshList();
}

int Caddop::OnReadSubFlow(vorn::FlowListPage* page) {
    Cengine& e = theEngine;
    const int k = m_sub_flow;
    if (k < 1 || k > 9) {
        e.message("please select a sub flow", "要先选一个子流程");
        return 1;
    }
    if (e.m_flows[k].rows <= 0) {
        vorn::message_box(vorn::c_format(english() ? "sub flow %d is empty" : "子流程%d内容为空", k));
        return 1;
    }
    e.load_sub_flow(k);
    refill(page);
    // The count is the main flow's after the load, not the sub flow's own.
    vorn::message_box(
        vorn::c_format(english() ? "read sub flow %d have %d rows" : "读到子流程%d有%d行内容", k, e.m_flows[0].rows));
    return 0;
}

// Every refusal, and any answer but Yes, returns before store_sub_flow, so the tables and the name
// stay as they were.
int Caddop::OnSaveSubFlow() {
    Cengine& e = theEngine;
    const int k = m_sub_flow;
    if (k < 1 || k > 9) {
        e.message("please select a sub flow", "要先选一个子流程");
        return 1;
    }
    const flow_table& main = e.m_flows[0];
    if (main.rows <= 0) {
        e.message("main flow is empty", "主流程内容为空");
        return 1;
    }
    // One row that runs a sub flow refuses the whole save; the range tested is wider than the nine
    // codes the dialog accepts.
    for (int i = 0; i < main.rows && i < kFlowRows; ++i)
        if (main.code[i] >= 5001 && main.code[i] <= 5999) {
            e.message("sub flow can not include sub flow", "子流程里面不能包含执行子流程的指令");
            return 1;
        }
    if (const int held = e.m_flows[k].rows; held > 1) {
        const std::string ask = vorn::c_format(
            english() ? "sub flow %d include %d rows,replace or not" : "子流程%d本来有%d行内容,是否要替换", k, held);
        if (vorn::message_box(ask, vorn::kMsgYesNo) != vorn::kAnswerYes) return 1;
    }
    e.store_sub_flow(k);
    e.set_flow_name(k, m_name);
    // Saving comes last so that the new rows and the new name are both in the tables by then.
    e.save_flows();
    vorn::message_box(
        vorn::c_format(english() ? "save sub flow %d include %d rows" : "存到子流程%d有%d行内容", k, main.rows));
    return 0;
}
