// The HPGL instructions a reader passed over that would have changed the drawing: relative
// plotting, scaling, rotation, rectangles, wedges, encoded polylines, curves, polygon mode and
// the drawing commands in lower case. Both HPGL readers feed it the bytes they pass over; the
// counts reach the read's end line through not_read.h.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

class HpglSkipped {
public:
    // The reader that feeds the tally: which instructions it reads itself and never names.
    enum class Reader : uint8_t { current = 1, old = 2 };
    explicit HpglSkipped(Reader r) : reader_(r) {}

    // A byte the reader passed over; next is the byte after it (needed only after a letter, -1
    // at the end or when not asked), term the label terminator in force.
    void passed(int c, int next, int term) {
        // Separators between instructions, the bulk of what a reader passes over.
        if (st_ == St::start && (c == ';' || c == ' ' || c == '\n' || c == '\r')) return;
        step(c, next, term);
    }
    // The reader carried out an instruction and took its parameters itself.
    void carried_out() {
        if (st_ == St::start || st_ == St::second || st_ == St::params) {
            close();
            st_ = St::start;
        }
        // Inside a label, quoted text, encoded data or an escape sequence the reader found a
        // command of its own in bytes that are no instruction: they stay what they were.
    }
    // At the end of the data: adds the counts to the read's not-read tally.
    void add_to_not_read();

private:
    enum class St : uint8_t { start, second, params, label, data, quote, one_char, escape, binary, line };
    struct Count {
        int kind;
        bool lower;
        int n;
    };
    Reader reader_;
    St st_ = St::start;
    St after_second_ = St::params;
    int pending_ = -1;  // the kind of the instruction whose parameters are being passed, -1 none
    bool pending_lower_ = false;
    bool has_param_ = false, nonzero_ = false;
    int64_t number_ = 0;  // an escape sequence's value; the bytes of binary data left
    int esc_len_ = 0;     // bytes of the escape sequence so far
    bool esc_dot_ = false;  // a plotter's device-control sequence, ESC '.'
    std::vector<Count> counts_;  // in the order first met

    void step(int c, int next, int term);
    void mnemonic(int a, int b);
    void close();
    void escape(int c, int next, int term);
    void add(int kind, bool lower);
};

}  // namespace vorn
