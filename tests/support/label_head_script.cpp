// The simulator's label head codes on head 1's feedback (machine_sim.h, SimLabelScript).
#include <algorithm>
#include <mutex>

#include "machine_sim.h"
#include "platform/ticks.h"

namespace vorn_test {

void MachineSim::set_label_script(int head, const SimLabelScript& script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int h = std::clamp(head, 1, 4) - 1;
    m_label_scripts[h] = script;
    // -1 means no code is waiting, so a new script drops one the old script left.
    m_label_next[h] = -1;
}

// Delivers the waiting code at once, whatever its due time; label_script_due never delivers it
// when delay_ms is negative.
void MachineSim::label_word(int head) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int h = std::clamp(head, 1, 4) - 1;
    if (m_label_next[h] >= 0) m_status[h].values[7] = m_label_next[h];
    m_label_next[h] = -1;
}

// Reached from handle through script_command with m_mutex already held, so it must not lock again.
void MachineSim::label_script_command(int h, const std::string& text) {
    const SimLabelScript& sc = m_label_scripts[h];
    if (!sc.on) return;
    int now = -1, next = -1;
    if (text.rfind("cmd(1086,1,", 0) == 0) now = 51, next = 48;
    else if (text.rfind("cmd(1086,2,", 0) == 0) now = 75, next = 74;
    else if (text == "cmd(1002)") now = 3;
    if (now < 0) return;
    m_status[h].values[7] = now;
    // For cmd(1002) next is -1, which cancels a code still waiting.
    m_label_next[h] = next;
    m_label_due[h] = vorn::ticks_ms() + static_cast<uint32_t>(std::max(sc.delay_ms, 0));
}

void MachineSim::label_script_due(int h) {
    if (h < 0 || h > 3 || m_label_next[h] < 0 || m_label_scripts[h].delay_ms < 0) return;
    // The signed difference survives the tick counter's wrap: now 0xFFFFFFFE and due 5 give -7,
    // not yet due.
    if (static_cast<int32_t>(vorn::ticks_ms() - m_label_due[h]) < 0) return;
    m_status[h].values[7] = m_label_next[h];
    m_label_next[h] = -1;
}

}  // namespace vorn_test
