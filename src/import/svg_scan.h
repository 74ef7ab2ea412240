// The byte scanner under the SVG reader: white space and trimming, and the cursor that reads
// path data and other number lists a run of bytes at a time, in place in the stream's buffer
// or over stored bytes. The reader's state and elements are in svg_reader.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "import/markup_scan.h"
#include "platform/text_stream.h"

namespace vorn::svg {

inline bool starts_number(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }
inline bool is_space(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline std::string_view trimmed(std::string_view t) {
    while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
    while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
    return t;
}
inline bool is_separator(int c) { return c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t'; }

// Bytes read in place, a run at a time: [p, e).
struct Run {
    const char* p;
    const char* e;
};

// A glyph's stored path data: one run.
struct StoredBytes {
    std::string_view data;
    Run first() const { return {data.data(), data.data() + data.size()}; }
    Run next(const char* at) const { return {at, at}; }
    void finish(const char*) const {}
    void took(int) const {}
};

// Path data where it stands in the stream's buffer: the next run begins where the buffer is
// refilled (the data may go on across it); the scanner counts the tag brackets passed.
class StreamBytes {
public:
    StreamBytes(TextStream& in, MarkupScanner& s) : in_(in), s_(s) {}
    Run first() const { return as_run(in_.run()); }
    Run next(const char* at) const {
        in_.take_to(at);
        return as_run(in_.run());
    }
    void finish(const char* at) const { in_.take_to(at); }
    void took(int c) const { s_.took(c); }

private:
    TextStream& in_;
    MarkupScanner& s_;
    static Run as_run(std::string_view r) { return {r.data(), r.data() + r.size()}; }
};

// The scanning position over path data, a run at a time. The hot loop of the reader: its
// helpers are inlined, so that the position stays in registers while the loop runs.
#define VORN_HOT __attribute__((always_inline))

template <class Bytes>
class Cursor {
public:
    explicit Cursor(const Bytes& b) : b_(b) {
        Run r = b.first();
        p_ = r.p;
        e_ = r.e;
    }
    // The byte at the position, -1 at the end of the data.
    VORN_HOT int peek() {
        if (p_ == e_) {
            Run r = b_.next(p_);
            p_ = r.p;
            e_ = r.e;
            if (p_ == e_) return -1;
        }
        return static_cast<unsigned char>(*p_);
    }
    void take() { ++p_; }
    void finish() { b_.finish(p_); }
    void took(int c) { b_.took(c); }
    // Separators taken; the byte after them, left.
    VORN_HOT int skip() {
        for (;;) {
            const char* p = p_;
            const char* const e = e_;
            while (p != e && is_separator(static_cast<unsigned char>(*p))) ++p;
            p_ = p;
            if (p != e) return static_cast<unsigned char>(*p);
            int c = peek();  // the next run
            if (!is_separator(c)) return c;
        }
    }
    // The digits standing at the position taken, each digit's value given to add in turn; the
    // byte after them, left (-1 at the end). The run in hand is scanned through locals, so
    // that the loop stores nothing until it leaves.
    template <class Add>
    VORN_HOT int digits(Add add) {
        for (;;) {
            const char* p = p_;
            const char* const e = e_;
            for (; p != e; ++p) {
                unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned('0');
                if (d > 9) {
                    p_ = p;
                    return static_cast<unsigned char>(*p);
                }
                add(d);
            }
            p_ = p;
            int c = peek();  // the next run
            if (c < '0' || c > '9') return c;
        }
    }
    VORN_HOT bool more() { return starts_number(skip()); }
    // One coordinate: separators, then '-', digits, '.' and digits; 0 when none stand there.
    // The whole part is exact in an integer (digits past the bound only mark the number bad);
    // the fraction adds digit times a tenth, a hundredth, ... as they come.
    VORN_HOT double number(bool* out_of_range) {
        int c = skip();
        bool neg = false;
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++p_;
        }
        int64_t whole = 0;
        constexpr int64_t kMaxWhole = static_cast<int64_t>(MarkupScanner::kMaxValue);
        c = digits([&](unsigned d) {
            if (whole <= kMaxWhole) whole = whole * 10 + d;
        });
        double v = static_cast<double>(whole);
        if (c == '.') {
            ++p_;
            double u = 0.1;
            c = digits([&](unsigned d) {
                v += d * u;
                u *= 0.1;
            });
        }
        if (c == 'e' || c == 'E') v = exponent(v, out_of_range);
        if (v > MarkupScanner::kMaxValue) *out_of_range = true;
        return neg ? -v : v;
    }

private:
    const Bytes& b_;
    const char* p_;
    const char* e_;
    // The exponent after a number's 'e' (taken); tools write small values as 1e-05. An
    // exponent too large for any coordinate marks the number out of range.
    double exponent(double v, bool* out_of_range) {
        ++p_;
        int c = peek();
        bool neg = false;
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++p_;
        }
        int x = 0;
        digits([&](unsigned d) {
            if (x < 1000) x = x * 10 + static_cast<int>(d);
        });
        if (x > 300) {
            if (!neg && v != 0) *out_of_range = true;
            return neg || v == 0 ? 0 : v;
        }
        return v * std::pow(10.0, neg ? -x : x);
    }
};

#undef VORN_HOT

}  // namespace vorn::svg
