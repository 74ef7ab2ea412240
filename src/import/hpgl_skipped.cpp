// The tally of HPGL instructions passed over (src/import/hpgl_skipped.h). It follows the
// instruction syntax over the bytes it is given: two letters begin an instruction, its
// parameters run to ';' or the next letter, and labels, quoted strings, encoded polylines and
// escape sequences are data whose letters begin nothing.
#include "import/hpgl_skipped.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "import/not_read.h"

namespace vorn {

namespace {

constexpr int kSkipEtx = 3;
// Longer than any PCL or PJL escape sequence; past it the bytes are taken as instructions again.
constexpr int kMaxEscape = 32;

enum class Needs : uint8_t {
    always,          // changes the drawing as it stands ("PR;" makes every later pair relative)
    params,          // with no parameters it draws nothing or sets the default ("SC;": no scaling)
    nonzero,         // "RO0;" is no rotation
    params_scaled,   // the scaling points change nothing unless scaling is on somewhere in the file
};

struct SkippedKind {
    char a, b;
    const char* en;  // what the instruction does; nullptr: only its lower-case form is named
    const char* zh;
    uint8_t read_by;  // the readers that carry it out (HpglSkipped::Reader bits)
    Needs needs;
};

constexpr uint8_t kByCurrent = static_cast<uint8_t>(HpglSkipped::Reader::current);
constexpr uint8_t kByOld = static_cast<uint8_t>(HpglSkipped::Reader::old);

// The instructions that change what is cut or where. Those that change nothing cut (IN, DF, VS,
// LT, PS, CT, PW, ...) are not here: most files begin with them. The commands the readers carry
// out are here for their lower-case form, which both readers pass over.
constexpr SkippedKind kSkippedKinds[] = {
    {'P', 'R', "relative coordinates", "相对坐标", kByCurrent | kByOld, Needs::always},
    {'A', 'R', "relative arc", "相对圆弧", kByCurrent, Needs::params},
    {'R', 'T', "relative three-point arc", "相对三点圆弧", kByCurrent, Needs::params},
    {'A', 'T', "three-point arc or marks", "三点圆弧或标记", kByCurrent, Needs::params},
    {'T', 'B', "marks", "标记", kByCurrent, Needs::params},
    {'S', 'C', "scaling", "缩放", kByCurrent, Needs::params},
    {'I', 'P', "scaling points", "缩放参考点", kByCurrent, Needs::params_scaled},
    {'I', 'R', "relative scaling points", "相对缩放参考点", kByCurrent, Needs::params_scaled},
    {'R', 'O', "rotation", "旋转", kByCurrent, Needs::nonzero},
    // The old reader never named the window: it passes it over as before.
    {'I', 'W', "window", "窗口", kByCurrent | kByOld, Needs::params},
    {'R', 'A', "filled rectangle", "填充矩形", kByCurrent, Needs::params},
    {'R', 'R', "relative filled rectangle", "相对填充矩形", kByCurrent, Needs::params},
    {'E', 'A', "rectangle", "矩形", kByCurrent, Needs::params},
    {'E', 'R', "relative rectangle", "相对矩形", kByCurrent, Needs::params},
    {'E', 'W', "wedge", "扇形", kByCurrent, Needs::params},
    {'W', 'G', "filled wedge", "填充扇形", kByCurrent, Needs::params},
    {'P', 'E', "encoded polyline", "编码折线", kByCurrent, Needs::params},
    {'B', 'Z', "Bezier curves", "贝塞尔曲线", kByCurrent, Needs::params},
    {'B', 'R', "relative Bezier curves", "相对贝塞尔曲线", kByCurrent, Needs::params},
    {'P', 'M', "polygon mode", "多边形模式", kByCurrent, Needs::always},
    {'E', 'P', "polygon outline", "多边形轮廓", kByCurrent, Needs::always},
    {'F', 'P', "polygon fill", "多边形填充", kByCurrent, Needs::always},
    {'P', 'U', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'P', 'D', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'P', 'A', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'A', 'A', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'C', 'I', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'S', 'P', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'L', 'B', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'S', 'I', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'D', 'I', nullptr, nullptr, kByCurrent | kByOld, Needs::always},
    {'D', 'T', nullptr, nullptr, kByCurrent, Needs::always},
};
constexpr int kScaling = 5;  // SC's place in the table
static_assert(kSkippedKinds[kScaling].a == 'S' && kSkippedKinds[kScaling].b == 'C');

// The table's place of each pair of capital letters, -1 none: every instruction met is looked up.
constexpr std::array<int8_t, 26 * 26> kSkippedIndex = [] {
    std::array<int8_t, 26 * 26> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(kSkippedKinds); ++i)
        index[(kSkippedKinds[i].a - 'A') * 26 + (kSkippedKinds[i].b - 'A')] = static_cast<int8_t>(i);
    return index;
}();

int capital(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The bytes that can neither begin an instruction nor end one's parameters: passed() takes
// them without a step when no instruction's parameters are counted.
constexpr std::array<bool, 256> kQuietBytes = [] {
    std::array<bool, 256> quiet{};
    for (int c = 0; c < 256; ++c) quiet[c] = !HpglSkipped::letter(c) && c != ';' && c != 27 && c != '"' && c != '@';
    return quiet;
}();

// Whether eight bytes are all digits, ',', '-', '.' or '/' (0x2C to 0x39): most of a plot, which
// passed_text() passes eight at a time.
bool all_number_bytes(uint64_t x) {
    constexpr uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
    // Below 0x80 no byte carries into the next: from 0x2C up a byte plus 0x54 reaches 0x80, and
    // up to 0x39 one plus 0x46 stays below it.
    return (x & kHigh) == 0 && ((x + kOnes * 0x54) & kHigh) == kHigh && ((x + kOnes * 0x46) & kHigh) == 0;
}

}  // namespace

void HpglSkipped::passed_text(std::string_view text, int after, int term) {
    const size_t n = text.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < n; ++i) {
        if (pending_ < 0 && (st_ == St::start || st_ == St::params)) {
            for (;;) {
                for (uint64_t x; i + 8 <= n && (std::memcpy(&x, text.data() + i, 8), all_number_bytes(x));) i += 8;
                if (i == n || !kQuietBytes[at(i)]) break;
                ++i;
            }
            if (i == n) return;
        }
        step(at(i), i + 1 < n ? at(i + 1) : after, term);
        if (st_ == St::second && i + 1 < n) st_ = after_second_, ++i;  // the mnemonic's second letter
    }
}

void HpglSkipped::step(int c, int next, int term) {
    switch (st_) {
    case St::start:
    case St::params:
        if (letter(c)) {
            close();
            if (letter(next)) mnemonic(c, next);
            else st_ = St::params;  // a letter alone begins no instruction
            return;
        }
        if (c == ';') {
            close();
            st_ = St::start;
        } else if (c == kEsc) {
            close();
            st_ = St::escape;
            esc_len_ = 0;
            number_ = 0;
        } else if (st_ == St::start) {
            if (c == '@') st_ = St::line;  // a job-language line ("@PJL ENTER LANGUAGE=HPGL2")
        } else if (c == '"') {
            st_ = St::quote;  // a comment or a name (CO"...", BP1,"...")
        } else if (c >= '0' && c <= '9') {
            has_param_ = true;
            nonzero_ = nonzero_ || c != '0';
        }
        return;
    case St::second: st_ = after_second_; return;
    case St::label:
        if (c == term || c == kSkipEtx) st_ = St::start;
        return;
    case St::data:
        if (c == ';') {
            close();
            st_ = St::start;
        } else {
            has_param_ = true;
        }
        return;
    case St::quote:
        if (c == '"') st_ = St::params;
        return;
    case St::one_char: st_ = St::params; return;
    case St::escape: escape(c, next, term); return;
    case St::binary:
        if (--number_ <= 0) st_ = St::start;
        return;
    case St::line:
        if (c == '\n') st_ = St::start;
        return;
    }
}

void HpglSkipped::mnemonic(int a, int b) {
    st_ = St::second;
    const int A = capital(a), B = capital(b);
    if ((A == 'L' && B == 'B') || (A == 'B' && B == 'L') || (A == 'W' && B == 'D')) after_second_ = St::label;
    else if (A == 'P' && B == 'E') after_second_ = St::data;
    else if ((A == 'S' && B == 'M') || (A == 'D' && B == 'T')) after_second_ = St::one_char;
    else after_second_ = St::params;
    const bool lower = a != A || b != B;
    const int i = kSkippedIndex[(A - 'A') * 26 + (B - 'A')];
    if (i < 0) return;
    const SkippedKind& k = kSkippedKinds[i];
    // The current reader takes mnemonics in either letter case, the old one capitals only.
    const bool reads = (k.read_by & static_cast<uint8_t>(reader_)) != 0;
    if (reads && (!lower || reader_ == Reader::current)) return;
    if (!lower && k.en == nullptr) return;
    if (k.needs == Needs::always) {
        add(i, lower);
    } else {
        pending_ = i;
        pending_lower_ = lower;
        has_param_ = nonzero_ = false;
    }
}

void HpglSkipped::close_pending() {
    if (kSkippedKinds[pending_].needs == Needs::nonzero ? nonzero_ : has_param_) add(pending_, pending_lower_);
    pending_ = -1;
}

void HpglSkipped::escape(int c, int next, int term) {
    ++esc_len_;
    if (esc_len_ == 1) {
        esc_dot_ = c == '.';
        if (c < '!' || c > '/') st_ = St::start;  // a sequence of two bytes (ESC E)
        return;
    }
    if (esc_dot_) {
        // ESC . and a letter, then its parameters up to ':' where it has any.
        if (esc_len_ == 2 || (c >= '0' && c <= '9') || c == ';') return;
        st_ = St::start;
        if (c != ':') step(c, next, term);
        return;
    }
    if (c >= '0' && c <= '9') {
        if (number_ < (int64_t{1} << 40)) number_ = number_ * 10 + (c - '0');
    } else if (c >= '@' && c <= '^') {
        // The sequence's last byte; W and V are followed by that many bytes of binary data.
        st_ = (c == 'W' || c == 'V') && number_ > 0 ? St::binary : St::start;
        return;
    } else if (c >= 'a' && c <= 'z') {
        number_ = 0;  // the next value of a combined sequence
    }
    if (esc_len_ > kMaxEscape) st_ = St::start;
}

void HpglSkipped::add(int kind, bool lower) {
    for (Count& c : counts_)
        if (c.kind == kind && c.lower == lower) {
            ++c.n;
            return;
        }
    counts_.push_back({kind, lower, 1});
}

void HpglSkipped::refused(std::string_view name, std::string_view en, std::string_view zh) {
    std::string e = std::string(name) + " (" + std::string(en) + ")";
    for (Refusal& r : refusals_)
        if (r.en == e) {
            ++r.n;
            return;
        }
    refusals_.push_back({e, std::string(name) + " (" + std::string(zh) + ")", 1});
}

void HpglSkipped::add_to_not_read() {
    close();
    for (const Refusal& r : refusals_) not_read().add(r.en, r.zh, r.n);
    refusals_.clear();
    bool scaled = false;
    for (const Count& c : counts_) scaled = scaled || c.kind == kScaling;
    for (const Count& c : counts_) {
        const SkippedKind& k = kSkippedKinds[c.kind];
        if (k.needs == Needs::params_scaled && !scaled) continue;
        std::string name{k.a, k.b};
        if (c.lower) name = {static_cast<char>(k.a - 'A' + 'a'), static_cast<char>(k.b - 'A' + 'a')};
        not_read().add(name + " (" + (c.lower ? "lower case" : k.en) + ")",
                       name + " (" + (c.lower ? "小写" : k.zh) + ")", c.n);
    }
    counts_.clear();
}

}  // namespace vorn
