// The machine window's command buttons: start, pause and cancel per head and for heads 1 and
// 2, zero, frame, suction, clamp, feed, fast/slow, the free command, sending and single-page
// continuous cutting. Each reads what it needs of the window and runs the core's button
// (commands/machine_ops.h); the window's own controls are in machine_window.cpp.
#include <QLineEdit>

#include "platform/text.h"
#include "commands/machine_ops.h"
#include "settings/ui/machine_window.h"

namespace {
using B = MachineButton;
}  // namespace

void Cmachine::OnOnePageContinue() { run_machine_button(doc(), B::conti_one, m_head); }
void Cmachine::OnRepeat1() { run_machine_button(doc(), B::repeat1, m_head); }
void Cmachine::OnRepeat2() { run_machine_button(doc(), B::repeat2, m_head); }
void Cmachine::OnRepeat12() { run_machine_button(doc(), B::repeat12, m_head); }
void Cmachine::OnRepeat3() { run_machine_button(doc(), B::repeat3, m_head); }
void Cmachine::OnRepeat4() { run_machine_button(doc(), B::repeat4, m_head); }
void Cmachine::OnPause1() { run_machine_button(doc(), B::pause1, m_head); }
void Cmachine::OnPause2() { run_machine_button(doc(), B::pause2, m_head); }
void Cmachine::OnPause12() { run_machine_button(doc(), B::pause12, m_head); }
void Cmachine::OnPause3() { run_machine_button(doc(), B::pause3, m_head); }
void Cmachine::OnPause4() { run_machine_button(doc(), B::pause4, m_head); }
void Cmachine::OnCancel1() { run_machine_button(doc(), B::cancel1, m_head); }
void Cmachine::OnCancel2() { run_machine_button(doc(), B::cancel2, m_head); }
void Cmachine::OnCancel12() { run_machine_button(doc(), B::cancel12, m_head); }
void Cmachine::OnCancel3() { run_machine_button(doc(), B::cancel3, m_head); }
void Cmachine::OnCancel4() { run_machine_button(doc(), B::cancel4, m_head); }
void Cmachine::OnSetZero() { run_machine_button(doc(), B::set_zero, m_head); }
void Cmachine::OnToRange() { run_machine_button(doc(), B::to_range, m_head); }

void Cmachine::OnCmd() {
    const std::string text = m_cmd_edit->text().toStdString();
    // A refused number leaves the last accepted one in use.
    int n = 0;
    if (vorn::parse_int(text, &n)) m_cmd_number = n;
    run_machine_button(doc(), B::cmd, m_head, text);
}

void Cmachine::OnCmd30() { run_machine_button(doc(), B::cmd30, m_head); }
void Cmachine::OnCmd34() { run_machine_button(doc(), B::cmd34, m_head); }
void Cmachine::OnAbsorb() { run_machine_button(doc(), B::absorb, m_head); }
void Cmachine::OnOrigin() { run_machine_button(doc(), B::origin, m_head); }
void Cmachine::OnToZero() { run_machine_button(doc(), B::to_zero, m_head); }
void Cmachine::OnToLaser() { run_machine_button(doc(), B::to_laser, m_head); }
void Cmachine::OnFastSlow() { run_machine_button(doc(), B::fast_slow, m_head); }
void Cmachine::OnClamp() { run_machine_button(doc(), B::clamp, m_head); }
void Cmachine::OnRoll() { run_machine_button(doc(), B::roll, m_head); }
void Cmachine::OnContiRepeat() { run_machine_button(doc(), B::conti2, m_head); }
void Cmachine::OnSend1() { run_machine_button(doc(), B::send1, m_head); }
void Cmachine::OnSend2() { run_machine_button(doc(), B::send2, m_head); }
void Cmachine::OnSend12() { run_machine_button(doc(), B::send12, m_head); }
void Cmachine::OnSend3() { run_machine_button(doc(), B::send3, m_head); }
void Cmachine::OnSend4() { run_machine_button(doc(), B::send4, m_head); }
