// The label device's frames and waits (bodies in label_out.cpp, Cengine methods declared in
// engine/engine.h). The waits are variables so tests can shorten them; the program never does.
#pragma once

#include <cstdint>
#include <string>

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
