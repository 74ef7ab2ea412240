// The HPGL instructions a reader passed over that would have changed the drawing (for the
// old reader: relative plotting, scaling, rotation, rectangles, wedges, encoded polylines,
// curves, polygon mode and the drawing commands in lower case), and those it found unusable. Both HPGL readers feed it the bytes they pass over; the
// counts reach the read's end line through not_read.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
        // Separators, and the numbers of an instruction that is not counted: the bulk of what a
        // reader passes over, and nothing in them can begin an instruction or data.
        if (pending_ < 0 && (st_ == St::start || st_ == St::params) && !letter(c) && c != kEsc && c != '"' && c != '@') {
            if (c == ';') st_ = St::start;
            return;
        }
        step(c, next, term);
    }
    // The bytes of text one after another, as passed() takes them; after is the byte that
    // follows the text (-1 none).
    void passed_text(std::string_view text, int after, int term);
    static constexpr bool letter(int c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26; }
    // The reader carried out an instruction and took its parameters itself.
    void carried_out() {
        if (st_ == St::second || st_ == St::params) {
            close();
            st_ = St::start;
        }
        // Inside a label, quoted text, encoded data or an escape sequence the reader found a
        // command of its own in bytes that are no instruction: they stay what they were.
    }
    // An instruction the reader found unusable and left out ("SC", "scaling of zero size").
    void refused(std::string_view name, std::string_view en, std::string_view zh);
    // At the end of the data: adds the counts to the read's not-read tally.
    void add_to_not_read();

private:
    static constexpr int kEsc = 27;
    enum class St : uint8_t { start, second, params, label, data, quote, one_char, escape, binary, line };
    struct Count {
        int kind;
        bool lower;
        int n;
    };
    Reader reader_;
    St st_ = St::start;
    St after_second_ = St::params;
    // The kind of the instruction whose parameters are being passed, -1 none (always at start).
    int pending_ = -1;
    bool pending_lower_ = false;
    bool has_param_ = false, nonzero_ = false;
    int64_t number_ = 0;  // an escape sequence's value; the bytes of binary data left
    int esc_len_ = 0;     // bytes of the escape sequence so far
    bool esc_dot_ = false;  // a plotter's device-control sequence, ESC '.'
    std::vector<Count> counts_;  // in the order first met
    struct Refusal {
        std::string en, zh;
        int n;
    };
    std::vector<Refusal> refusals_;  // in the order first met

    void step(int c, int next, int term);
    void mnemonic(int a, int b);
    // Ends the parameters of the instruction passed over: counted when they make it draw.
    void close() {
        if (pending_ >= 0) close_pending();
    }
    void close_pending();
    void escape(int c, int next, int term);
    void add(int kind, bool lower);
};

}  // namespace vorn
