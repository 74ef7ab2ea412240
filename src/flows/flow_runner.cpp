// The flow runner: the rows of one flow table handed to the engine executor (op_executor.cpp),
// all checked rows in order or one row by its index.
#include <algorithm>

#include "engine/engine.h"
#include "platform/work.h"

int Cengine::run_flow(int index, int mode, int table) {
    if (table < 0 || table >= kFlowTables || (mode != 0 && mode != 1)) return 0;
    const flow_table& t = m_flows[table];
    // While any sub flow runs, its sub-flow rows are skipped (see run_op).
    const int was_running = m_sub_flow_running;
    if (table != 0) m_sub_flow_running = 1;
    if (mode == 1) {
        if (index >= 0 && index < t.rows) run_op(index, t.code[index], table);
    } else {
        // The count is read again before each row; a row may not grow or shrink the table.
        // Not cancellable by the operator: a flow's rows may write files and send, so one
        // stopped half way could not be put back. A signal's stop ends it between rows.
        vorn::WorkScope work(m_language >= 2 ? "flow" : "流程", std::min(t.rows, kFlowRows), false);
        for (int i = 0; i < t.rows && i < kFlowRows && !vorn::stop_requested(); ++i) {
            if (t.checked[i]) run_op(i, t.code[i], table);
            work.long_step(i + 1);
        }
    }
    m_sub_flow_running = was_running;
    return 0;
}
