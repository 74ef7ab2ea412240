/*
 * Turns the raw text of a machine reply into integers and sorts it into complete, still unfinished
 * or malformed in a single pass. The length is checked before each character is looked at, so a
 * text that ends early is never read past its end.
 */
#include "machine/reply.h"

#include <cstdint>

Reply parse_reply(std::string_view text, const ReplyGrammar& g, std::vector<int>* values) {
    values->clear();
    if (text.size() <= static_cast<size_t>(g.skip)) return Reply::more;
    text.remove_prefix(static_cast<size_t>(g.skip));
    if (text.size() < g.prefix.size())
        return g.prefix.substr(0, text.size()) == text ? Reply::more : Reply::bad;
    if (text.substr(0, g.prefix.size()) != g.prefix) return Reply::bad;
    size_t i = g.prefix.size();
    if (i == text.size()) return Reply::more;
    if (text[i++] != '(') return Reply::bad;
    for (;;) {
        if (i == text.size()) return Reply::more;
        bool neg = false;
        if (text[i] == '-' && g.allow_sign) {
            neg = true;
            if (++i == text.size()) return Reply::more;
        }
        if (text[i] < '0' || text[i] > '9') return Reply::bad;
        int64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i++] - '0');
            // One more than INT32_MAX is let through here because -2147483648 is valid; without
            // the sign the same digits fail the check after negation.
            if (v > int64_t(INT32_MAX) + 1) return Reply::bad;
        }
        if (neg) v = -v;
        if (v > INT32_MAX) return Reply::bad;
        values->push_back(static_cast<int>(v));
        if (static_cast<int>(values->size()) >= g.max_values) return Reply::ok;
        if (i == text.size()) return Reply::more;
        char c = text[i++];
        if (c == ')') return Reply::ok;
        if (c != ',') return Reply::bad;
    }
}
