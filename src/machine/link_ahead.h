// Head 1's board read, and with it its TCP link brought up, on a thread of their own while the
// unattended job's drawing is still processed: the send that follows finds both done, so the
// link adds only the job's packets and the protocol's pauses. The early read is the send's own
// read moved forward: what it would show (its lines, a failed connect's box) is held and shown
// where the send reads the board, and its result fails the send as the read would have.
#pragma once

class Cengine;

// Starts the early read when the board is not known for head 1's present address; nothing when
// one is pending already. The caller's send must read the board before anything else goes out.
void start_link_ahead(Cengine& e);
// The send's read of the board: waits for an early read made for the same destination, shows
// what it held, and gives its result in *result: true. False when there was none to take.
bool take_link_ahead(Cengine& e, int* result);
// Ends an early read that no send took (nothing was sent, or a stop came): waits for it (a stop
// ends it within a fraction of a second), drops what it held and closes the link it opened.
void drop_link_ahead(Cengine& e);
