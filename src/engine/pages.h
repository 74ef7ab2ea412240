// Where the paging tells a local listener about each page ("DMS1000;" .. "DMS3000;" notices).
// The listener runs on this computer; tests point the address at their own loopback address.
#pragma once

#include <cstdint>
#include <string>

class Cengine;

inline constexpr int kPageListenerPort = 8301;
extern uint32_t g_page_listener_ip;  // 127.0.0.1 in the program

// A notice to the listener, then the same text with arrow and address on the status line and
// a pause of wait_ms.
void send_page_notice(Cengine& e, const std::string& text, const char* arrow, uint32_t wait_ms);
// The feeds of the pages before this one (the table's 300 entries at most).
double page_feeds_before(const Cengine& e, int page);

// The beam side tests along one axis: a0..a1 the item's extent, d the head distance and len
// the work size. Far: the item goes to the beam beyond the split; near: to the one before it
// (an item straddling the split evenly goes near).
int beam_far_side(double a0, double a1, double split, double d, double len);
int beam_near_side(double a0, double a1, double split, double d, double len);
