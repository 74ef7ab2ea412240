// The label device's frames, waits and calls (bodies in label_out.cpp). The waits are variables
// so tests can shorten them; the program never does.
#pragma once

#include <cstdint>
#include <string>

class Cengine;

inline constexpr int kLabelPrinterPort = 9100;
inline constexpr size_t kLabelFrameMax = 1000;  // the device takes one frame of this size at most

// How long the printer's connection may take to come up.
inline constexpr uint32_t kLabelConnectMs = 1000;
extern uint32_t g_label_connect_ms;
// How long a status reply is waited for after the query went out.
inline constexpr uint32_t kLabelReplyMs = 10;
extern uint32_t g_label_reply_ms;

// What the status query reads away of an earlier answer before it asks, at most: a head
// never sends this much unasked.
inline constexpr size_t kLabelDrainMaxBytes = 64 * 1024;
inline constexpr uint32_t kLabelDrainMaxMs = 200;

// The frames as the device takes them; empty when the frame would pass kLabelFrameMax.
std::string label_text_frame(const std::string& data, int link, bool big_font);
std::string label_qr_frame(const std::string& data, int link, bool with_text, bool big_font);

// The label device: the printer over TCP at m_label_ip, port 9100 (link 0), or the label head on
// the socket the label-head server accepted (link 1). Every label is one frame of at most 1000
// bytes; a label that would not fit is refused with 1 before anything is sent.
// 0 the exit is empty, 1 a label lies there; -1 no head, -2 more than one connection,
// -3 any other answer (also no answer or no connection to the printer).
int label_status(Cengine& e, int unused, int link);
// QR-code label of data (text below it with with_text), and the text label: 0 sent, 1 no data or
// too long for a frame (or, head, none connected), 2 more than one connection.
int label_print_text(Cengine& e, const char* data, int len, int link, int with_text);
int label_print(Cengine& e, const char* data, int len, int link);
// Bytes to a.b.c.d:port over a connection of its own; a length of 0 sends the string and its
// NUL. reply (may be null) receives what one read after the send finds. 0 sent, -1 no data,
// 1 connect error, 2 connect refused otherwise, 5 time-out.
int send_label_tcp(Cengine& e, const char* data, int len, int a, int b, int c, int d, int port, std::string* reply);
