// What the machine operation window's command buttons do, over the engine and the document:
// starts, pauses and cancels of up to four heads, zero, the moves, the free command and the
// sends. The window (src/settings/ui/) only reads its controls and calls these; the jog itself
// and the step codes are machine/commands.h's.
#pragma once

#include <string>

class Cengine;
class CvornDoc;

// The gaps between the sends of one button. Variables so tests can shorten them; the program
// never does. The long waits of the start of both beams are the one-page continue's
// (commands/conti_commands.h), since the heads are started the same way there.
struct MachineOpsTiming {
    int gap_ms = 30;        // between sends to heads 1 and 2
    int far_gap_ms = 20;    // between sends to heads 3 and 4, and before the print unit's turn
    int round_ms = 60;      // the longer gap in the cancel of all heads
    int send_gap_ms = 50;   // between the two sends of "send12" with one beam
};
extern MachineOpsTiming g_machine_ops_timing;

// Heads are indexes 0..3 here, as in Cengine::send_machine_cmd.

// "cmd(1002)" twice to one head.
void machine_repeat(Cengine& e, int head);
// "cmd(1005)" twice to one head; heads 1 and 2 stop a labelling job first, and head 1 also
// pauses a job of the print unit.
void machine_pause(Cengine& e, int head);
void machine_cancel(Cengine& e, int head);
// The buttons for heads 1 and 2 together (all four heads in the 2*2 layout).
void machine_pause_both(Cengine& e);
void machine_cancel_both(Cengine& e);
// Starts both beams in the order avoid_beam gives, each watched until it cuts. 0 started,
// 1 after a failure box.
int machine_start_both(Cengine& e);

// Set zero of the chosen head (one beam) or of both beams. 0 zero set, 1 refused or the head
// moved back into range instead.
int machine_set_zero(Cengine& e, int head);
// Both beams' zero once the heads may take it: the drawing closes to the axes, what lies
// outside the work area is warned about, then "zero taken" goes to head 2 and head 1, each
// after gap_ms.
void take_beam_zero(Cengine& e, int gap_ms);
// The warnings about a drawing outside the work area (paging along one axis leaves that axis
// out). Returns how many were shown.
int warn_out_of_work_area(Cengine& e);
// "to zero" and "to laser": the head's own command with one beam, else both beams' shared
// point (the laser pointer's offset plus the origin) to head 1.
void machine_to_zero(Cengine& e, int head);
void machine_to_laser(Cengine& e, int head);

// "cmd(1028,n)" once to head 1 with the number the free command's field holds; 42 also makes
// the one-page continue wait longer. Text that is no whole number is refused with a box and
// nothing is sent. 0 sent, 1 refused.
int machine_free_cmd(Cengine& e, const std::string& text);
// "cmd(1028,n)" twice to head 1 ("cmd30", "cmd34").
void machine_free_cmd_twice(Cengine& e, int number);

// The send buttons: 1, 2, 12, 3 or 4.
void machine_send(CvornDoc& doc, int which);

// The window's command buttons, each by its English caption's meaning.
enum class MachineButton {
    repeat1, repeat2, repeat12, repeat3, repeat4,
    pause1, pause2, pause12, pause3, pause4,
    cancel1, cancel2, cancel12, cancel3, cancel4,
    set_zero, to_range, cmd, cmd30, cmd34, absorb, origin, to_zero,
    send1, send2, send12, send3, send4,
    to_laser, fast_slow, clamp, conti2, roll, conti_one,
};
// Runs one button: its commands, then the view gets the keyboard focus and repaints (the free
// command buttons only give the focus; "conti one" leaves both to the document command).
// head: the chosen head 0..3; cmd_text: the free command's field.
void run_machine_button(CvornDoc& doc, MachineButton b, int head, const std::string& cmd_text = "");
