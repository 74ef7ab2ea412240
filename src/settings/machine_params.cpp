// The parameter record, its ".par" file and its blocks: one table of kinds by file position,
// one table of block slots, and the dialog's groups, so that file, blocks and dialog agree.
#include "settings/machine_params.h"

#include <climits>
#include <cmath>

#include "machine/link_exchange.h"
#include "platform/binio.h"
#include "platform/text.h"

namespace {

// Positions of doubles in the file; every other position is an int32.
bool stored_as_double(int pos) {
    return (pos >= 21 && pos <= 25) || (pos >= 32 && pos <= 39) || (pos >= 56 && pos <= 78) || pos == 81 ||
           pos == 84 || pos == 93 || (pos >= 113 && pos <= 116) || (pos >= 118 && pos <= 124) ||
           (pos >= 140 && pos <= 142) || pos == 145 || pos == 149 || pos == 150 || (pos >= 153 && pos <= 157);
}

bool is_list(int pos) {
    return (pos >= 3 && pos <= 7) || (pos >= 9 && pos <= 15) || pos == 30 || pos == 31 || (pos >= 40 && pos <= 47) ||
           pos == 111 || pos == 112 || pos == 127 || pos == 129 || pos == 130 || pos == 132 || pos == 135 ||
           (pos >= 137 && pos <= 139) || pos == 143 || pos == 144 || (pos >= 146 && pos <= 148) || pos == 151 ||
           pos == 152;
}

// How a slot of a block carries its value.
enum class Enc : uint8_t {
    i32,     // the int as it is
    x100,    // a double times 100, without decimals
    x10000,  // a double times 10000 (the scales)
    code,    // a list index as a power of two (block 17)
    repeat,  // sends the value again; ignored when read
    literal, // sends the number pos; ignored when read
};
struct Slot {
    int pos;
    Enc enc;
};
constexpr Slot I(int p) { return {p, Enc::i32}; }
constexpr Slot H(int p) { return {p, Enc::x100}; }
constexpr Slot T(int p) { return {p, Enc::x10000}; }
constexpr Slot C(int p) { return {p, Enc::code}; }
constexpr Slot R(int p) { return {p, Enc::repeat}; }
constexpr Slot L(int v) { return {v, Enc::literal}; }

struct Block {
    int size;
    Slot slots[9];
};

const Block kBlocks[21] = {
    {0, {}},
    {9, {I(2), I(8), I(9), I(14), I(11), I(12), I(15), I(13), I(10)}},
    {8, {I(16), I(17), I(18), I(19), I(20), R(18), R(20), R(20)}},
    {8, {H(21), H(22), H(23), H(24), H(25), R(23), R(25), R(25)}},
    {8, {I(26), I(27), I(28), L(360), L(360), R(28), I(29), R(28)}},
    {9, {I(3), I(4), I(5), I(6), I(7), R(5), R(7), I(30), I(31)}},
    {8, {I(40), I(41), I(42), I(43), I(44), I(45), I(46), I(47)}},
    {8, {H(32), H(33), H(34), H(35), H(36), H(37), H(38), H(39)}},
    {8, {I(48), I(49), I(50), I(51), I(52), I(53), I(54), I(55)}},
    {9, {H(56), H(57), H(58), H(118), L(0), L(0), L(0), H(59), H(60)}},
    {9, {H(61), H(62), H(63), H(64), H(65), H(66), H(67), H(68), H(69)}},
    {9, {H(70), H(71), H(72), H(73), H(74), H(75), H(76), H(77), H(78)}},
    {9, {I(83), I(79), I(80), I(82), I(85), H(81), H(84), I(89), I(88)}},
    {9, {I(99), I(96), I(97), I(98), I(100), I(94), I(90), I(91), H(93)}},
    {9, {I(108), I(106), I(105), I(107), I(109), I(92), I(95), I(86), I(87)}},
    {9, {I(111), I(112), H(113), I(110), H(114), I(103), I(101), I(102), I(104)}},
    {9, {H(120), H(121), H(116), I(117), H(119), T(122), T(123), T(124), H(115)}},
    {9, {C(130), C(129), C(127), I(125), I(126), I(133), I(128), I(131), I(132)}},
    {9, {I(134), I(135), I(136), I(137), I(138), I(139), H(140), H(141), H(142)}},
    {9, {I(143), I(144), H(145), I(146), I(147), I(148), H(149), H(150), I(151)}},
    {6, {I(152), H(153), H(154), H(156), H(155), H(157)}},
};

// The first value of blocks 2 to 6 must lie in these bounds, else the reply is refused.
struct Bounds {
    int lo, hi;
};
const Bounds kFirstValue[7] = {{0, 0}, {0, 0}, {100, 25600}, {20, 50000}, {20, 1000000}, {0, 1}, {0, 40}};

// The highest index a block-17 code may select: air pumps 5, the zone layouts 13.
int max_code_index(int pos) { return pos == 130 ? 5 : 13; }

// The value of a slot as the controller's integer; false when it has none.
bool slot_value(const MachineParams& p, const Slot& s, long long* out) {
    double v = 0;
    switch (s.enc) {
    case Enc::literal: *out = s.pos; return true;
    case Enc::i32: *out = p.ints[s.pos]; return true;
    case Enc::code: *out = zone_code(p.ints[s.pos]); return true;
    case Enc::repeat:
        if (!par_is_double(s.pos)) {
            *out = p.ints[s.pos];
            return true;
        }
        v = p.dbls[s.pos] * 100;
        break;
    case Enc::x100: v = p.dbls[s.pos] * 100; break;
    case Enc::x10000: v = p.dbls[s.pos] * 10000; break;
    }
    // "%.0f" rounds as the C library does; a number the controller's int cannot hold is refused.
    if (!std::isfinite(v) || std::fabs(v) > INT_MAX) return false;
    *out = std::llround(std::nearbyint(v));
    return true;
}

}  // namespace

ParKind par_kind(int pos) {
    if (pos == 1) return ParKind::version;
    if (pos == 2 || pos == 8) return ParKind::reserved;
    if (is_list(pos)) return ParKind::list;
    return stored_as_double(pos) ? ParKind::f64 : ParKind::i32;
}

MachineParams::MachineParams() {
    ints[1] = 2;      // the file version
    ints[139] = 1;    // master head
    ints[138] = 1;    // current beam
    dbls[149] = 5.5;  // Zrad
    ints[136] = 300;  // safety distance
    ints[146] = 1;    // safety barrier switch
}

int param_set_version(int board_date) {
    const int date = board_date % 1000000, generation = board_date / 1000000;
    if (date >= 221009 && generation >= 6) return 3;
    return date < 190202 ? 1 : 2;
}

void read_par_bytes(std::string_view bytes, MachineParams* p) {
    vorn::ByteReader cur(bytes.substr(0, kParFileSize));
    if (!cur.skip(4)) return;
    for (int pos = 2; pos <= kParCount; ++pos) {
        bool whole = par_is_double(pos) ? cur.f64(&p->dbls[pos]) : cur.i32(&p->ints[pos]);
        if (!whole) return;
    }
}

std::string par_bytes(const MachineParams& p) {
    vorn::ByteWriter w;
    for (int pos = 1; pos <= kParCount; ++pos) {
        if (par_is_double(pos)) w.f64(p.dbls[pos]);
        else w.i32(p.ints[pos]);
    }
    return w.data();
}

long long zone_code(int index) {
    // Indices past the codes the controller knows (or below 0) have no code; 0 is sent for them.
    if (index <= 0 || index > 31) return 0;
    return 1LL << (index - 1);
}

int block_size(int n) { return n >= 1 && n <= 20 ? kBlocks[n].size : 0; }

std::string block_text(const MachineParams& p, int n) {
    if (block_size(n) == 0) return "";
    std::string text = "spr(" + std::to_string(n);
    const Block& b = kBlocks[n];
    for (int k = 0; k < b.size; ++k) {
        long long v = 0;
        if (!slot_value(p, b.slots[k], &v)) return "";
        text += "," + std::to_string(v);
    }
    return text + ")";
}

int parse_block_reply(std::string_view reply, int n, MachineParams* p, int values[10]) {
    const int count = parse_reply_values(reply, values);
    const int size = block_size(n);
    // A reply that carries fewer values than its block would leave the rest to chance.
    if (size == 0 || count < 1 + size || values[0] != n) return 1;
    if (n >= 2 && n <= 6 && (values[1] < kFirstValue[n].lo || values[1] > kFirstValue[n].hi)) return 2;
    const Block& b = kBlocks[n];
    for (int k = 0; k < size; ++k) {
        const Slot& s = b.slots[k];
        const int v = values[k + 1];
        switch (s.enc) {
        case Enc::i32: p->ints[s.pos] = v; break;
        case Enc::x100: p->dbls[s.pos] = v * 0.01; break;
        case Enc::x10000: p->dbls[s.pos] = v * 0.0001; break;
        case Enc::code:
            for (int index = 0; index <= max_code_index(s.pos); ++index) {
                if (zone_code(index) == v) {
                    p->ints[s.pos] = index;
                    break;
                }
            }
            break;
        case Enc::repeat:
        case Enc::literal: break;
        }
    }
    return 0;
}
