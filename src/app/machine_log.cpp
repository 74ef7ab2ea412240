// The machine log page's buttons. Each sends its command to head 1 without looking at the
// answer; pause and cancel also reach the print unit when its link is up.
#include "app/machine_log.h"

#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/my_eth.h"
#include "platform/operator.h"
#include "platform/ticks.h"

namespace vorn {
namespace {

void send_head1(const char* cmd) {
    // The command goes with its terminating zero, as the controller reads it.
    theEngine.send_machine_cmd(cmd, static_cast<int>(std::char_traits<char>::length(cmd)) + 1, 0);
}

// The print unit takes its own pause or cancel a moment after the cutter's.
void also_to_print_unit(int (*command)()) {
    CMyEth& eth = theMyEth();
    if (!eth.m_connected || eth.m_given_up) return;
    sleep_ms(10);
    command();
}

}  // namespace

void run_machine_log_button(CvornDoc& doc, MachineLogButton b) {
    Operator* o = the_operator();
    switch (b) {
    case MachineLogButton::repeat: send_head1("cmd(1002)"); break;
    case MachineLogButton::pause:
        send_head1("cmd(1005)");
        also_to_print_unit(eth_pause);
        break;
    case MachineLogButton::cancel:
        send_head1("cmd(1006)");
        also_to_print_unit(eth_cancel);
        break;
    case MachineLogButton::absorb:
        send_head1("cmd(1047)");
        if (o) o->focus_view();
        return;
    case MachineLogButton::conti: doc.OnCommand(kOnePageContinueId); return;
    }
    if (o) {
        o->focus_view();
        o->redraw();
    }
}

}  // namespace vorn
