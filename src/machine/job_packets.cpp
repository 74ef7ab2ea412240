#include "machine/job_packets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "geometry/pline.h"
#include "machine/crc16.h"
#include "platform/text.h"

namespace {

char* put_i32(char* at, int32_t v) {
    std::memcpy(at, &v, 4);  // little-endian on every machine we build for (binio.h checks)
    return at + 4;
}

char* put_int(char* at, char* end, int v) { return std::to_chars(at, end, v).ptr; }

// Numbers below 1000 as four characters each, written four at a time (the packet buffer has
// room past every entry) and advanced by what they show: a leading group left-aligned with its
// digit count, an inner group as three digits, the thousandths as ".ddd".
struct Group {
    char c[4];
    int shown;
};
struct Groups {
    Group lead[1000], inner[1000], frac[1000];
};
constexpr Groups make_groups() {
    Groups g{};
    for (int v = 0; v < 1000; ++v) {
        const char d[3] = {static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
        const int n = v >= 100 ? 3 : v >= 10 ? 2 : 1;
        for (int i = 0; i < n; ++i) g.lead[v].c[i] = d[3 - n + i];
        g.lead[v].shown = n;
        g.inner[v] = {{d[0], d[1], d[2], 0}, 3};
        g.frac[v] = {{'.', d[0], d[1], d[2]}, 4};
    }
    return g;
}
constexpr Groups kGroups = make_groups();

char* put_group(char* at, const Group& g) {
    std::memcpy(at, g.c, 4);
    return at + g.shown;
}

// A coordinate as printf's "%.3f" writes it, digit for digit, without its locale and format
// parsing: a long job is a million of them. The thousandths are rounded from the exact value
// of v (mantissa times 1000, in integers), ties to even, and the sign is shown whenever v has
// one, as printf does ("-0.000"). For finite |v| <= kMaxJobCoordMm only (add_point checks).
char* put_fixed3(char* at, char* end, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    if (bits >> 63) *at++ = '-';
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (biased ? uint64_t(1) << 52 : 0);
    const int shift = (biased ? biased : 1) - 1075;  // |v| = mantissa * 2^shift
    const uint64_t scaled = mantissa * 1000;         // below 2^63
    uint64_t r = 0;  // the thousandths; below 2^-64 of one there are none
    if (shift > -64) {  // shift < -32 within kMaxJobCoordMm
        const int s = -shift;
        const uint64_t rest = scaled & ((uint64_t(1) << s) - 1), half = uint64_t(1) << (s - 1);
        r = scaled >> s;
        if (rest > half || (rest == half && (r & 1))) ++r;
    }
    // The digits by groups of three from a table: r is below 10^10 within kMaxJobCoordMm.
    const auto whole = static_cast<uint32_t>(r / 1000), f = static_cast<uint32_t>(r % 1000);
    if (whole < 1000) {
        at = put_group(at, kGroups.lead[whole]);
    } else if (whole < 1000000) {
        at = put_group(at, kGroups.lead[whole / 1000]);
        at = put_group(at, kGroups.inner[whole % 1000]);
    } else {
        at = std::to_chars(at, end, whole / 1000000).ptr;
        at = put_group(at, kGroups.inner[whole / 1000 % 1000]);
        at = put_group(at, kGroups.inner[whole % 1000]);
    }
    return put_group(at, kGroups.frac[f]);
}

// The longest an entry or a record can be: "(1," an int pen "," two coordinates of at most
// 15 characters within kMaxJobCoordMm and ",1.00)"; a binary record is at most 18 bytes.
constexpr size_t kEntryRoom = 64;
// After the last entry: the closing index, its check bytes and the NUL.
constexpr size_t kClosingRoom = 24;

char* put_index(char* at, int v) {
    *at++ = '[';
    at = put_int(at, at + 12, v);
    *at++ = ']';
    return at;
}

// "(kind,pen,x,y,1.00)"; coordinates are within kMaxJobCoordMm, so an entry stays short.
char* put_entry(char* at, bool first, int pen, double x, double y) {
    char* const end = at + kEntryRoom;
    *at++ = '(';
    *at++ = first ? '0' : '1';
    *at++ = ',';
    at = pen >= 0 && pen < 1000 ? put_group(at, kGroups.lead[pen]) : put_int(at, end, pen);
    *at++ = ',';
    at = put_fixed3(at, end, x);
    *at++ = ',';
    at = put_fixed3(at, end, y);
    std::memcpy(at, ",1.00)", 6);
    return at + 6;
}

// The values as 32-bit floats; the end of what was written.
char* put_f32(char* at, std::initializer_list<double> v) {
    for (double d : v) {
        const auto f = static_cast<float>(d);
        std::memcpy(at, &f, 4);
        at += 4;
    }
    return at;
}

}  // namespace

JobPacker::JobPacker(const std::vector<Cpline*>& list, const PackerOptions& o, int start_index)
    : m_list(list), m_opt(o), m_index(start_index) {}

bool JobPacker::sendable(const Cpline& pl) const {
    if (pl.sp == 0 || pl.sp == m_opt.skip_pen) return false;
    if ((m_opt.pen_filter == 1 || m_opt.pen_filter == 3) && pl.sp == 1) return false;
    if (m_opt.pen_filter == 2 && pl.sp != 1) return false;
    return true;
}

std::string JobPacker::closing_text() const { return vorn::c_format("[%d]", m_index); }

char* JobPacker::add_point(char* at, const Cpline& pl, int i, bool first) {
    const Cpt& pt = pl.points[static_cast<size_t>(i)];
    double x = pt.x + m_opt.dx, y = pt.y + m_opt.dy;
    if (!job_coord_ok(x) || !job_coord_ok(y)) return nullptr;
    if (!m_opt.binary) return put_entry(at, first, pl.sp, x, y);
    // The segment ending at point i: an arc keeps its centre and turning direction.
    Cpline& seg = const_cast<Cpline&>(pl);  // the arc test clears negligible bulges, nothing else
    double cx = 0, cy = 0, r = 0, sweep = 0;
    if (first) {
        *at++ = 1;
        *at++ = static_cast<char>(pl.sp & 0xFF);
        return put_f32(at, {x, y});
    }
    if (!pt.plainly_straight() && seg.is_arc_segment(i) && seg.arc_of_segment(i, &cx, &cy, &r, &sweep) == 0) {
        double ax = cx + m_opt.dx, ay = cy + m_opt.dy;
        if (!job_coord_ok(ax) || !job_coord_ok(ay)) return nullptr;
        *at++ = 3;
        *at++ = sweep < 0 ? 1 : 0;
        return put_f32(at, {x, y, ax, ay});
    }
    *at++ = 2;
    return put_f32(at, {x, y});
}

JobPacker::Result JobPacker::refuse(std::string& p) {
    p.clear();
    return refused;
}

JobPacker::Result JobPacker::next(std::string* out) {
    const int limit = kPacketFillLimit - (m_opt.tcp ? 40 : 0);
    const int per_packet = m_opt.binary ? kBinaryPointsPerPacket : kTextPointsPerPacket;
    // Written straight into the caller's buffer, which keeps its capacity between packets: it
    // is opened to the longest packet the limit allows and cut to what was written.
    std::string& p = *out;
    p.clear();
    p.resize(static_cast<size_t>(limit) + kEntryRoom + kClosingRoom);
    char* const start = p.data();
    char* at = start;
    const auto filled = [&] { return static_cast<int>(at - start); };
    if (m_opt.binary) {
        *at++ = static_cast<char>(kBinaryPacketStart);
        at = put_i32(at, m_index);
    } else {
        at = put_index(at, m_index);
    }
    int k = m_index;
    bool any = false;
    while (m_pl < m_list.size()) {
        const Cpline& pl = *m_list[m_pl];
        // A polyline with no points has nothing to cut: it is passed over, not sent as a move.
        if (!sendable(pl) || pl.count() == 0) {
            ++m_pl;
            m_resume = 0;
            continue;
        }
        const int n = pl.count();
        if (!(at = add_point(at, pl, m_resume, m_resume == 0))) return refuse(p);
        int placed = 1;
        while (m_resume + placed < n && filled() < limit && placed < per_packet) {
            if (!(at = add_point(at, pl, m_resume + placed, false))) return refuse(p);
            ++placed;
        }
        k += placed;
        any = true;
        bool complete = m_resume + placed == n;
        if (complete) {
            m_resume = 0;
            ++m_pl;
        } else {
            m_resume += placed;
        }
        if (!complete || m_pl >= m_list.size() || filled() >= limit) break;
    }
    if (!any) {
        p.clear();
        return done;
    }
    m_index = k;
    // The check bytes of everything written so far, put at crc_at.
    auto put_crc = [&](char* crc_at) {
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(start), static_cast<size_t>(at - start)),
                  reinterpret_cast<unsigned char*>(crc_at));
    };
    if (m_opt.binary) {
        at = put_i32(at, k);
        put_crc(at);
        at += 2;
    } else {
        at = put_index(at, k);
        put_crc(at + 1);
        *at = '<';
        at[3] = '>';
        at[4] = '\0';
        at += 5;
    }
    p.resize(static_cast<size_t>(at - start));
    ++m_packets;
    m_bytes += static_cast<long>(p.size());
    return packet;
}
