// The reply grammar of the machine heads: "(" value { "," value } ")", optionally behind a
// fixed prefix, and the one fixed refusal "machine is busy". Pure functions over bytes; the
// loops that receive them are in link.cpp.
#pragma once

#include <string_view>
#include <vector>

// ok: the values are complete; more: the text ended inside a reply that may still go on (a
// datagram never does; a TCP stream may); bad: anything else, a format error.
enum class Reply { ok, more, bad };

struct ReplyGrammar {
    std::string_view prefix;  // e.g. "qbk17" before "("
    int max_values = 50;      // reading stops after this many values, with or without ")"
    bool allow_sign = true;   // queries whose values are never negative refuse "-"
    int skip = 0;             // characters of any kind before the prefix ("greg" replies: 3)
};

inline constexpr std::string_view kBusyReply = "machine is busy";

// Values are 32-bit integers; one that overflows is a format error. Nothing after ")" is read.
Reply parse_reply(std::string_view text, const ReplyGrammar& g, std::vector<int>* values);
