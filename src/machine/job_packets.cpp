#include "machine/job_packets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/pline.h"
#include "machine/crc16.h"
#include "platform/text.h"

namespace {

bool coord_ok(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxJobCoordMm; }

void put_i32(std::string& p, int32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);  // little-endian on every machine we build for (binio.h checks)
    p.append(reinterpret_cast<const char*>(b), 4);
}

// Appends printf-formatted text without a temporary string: packets are built into one buffer
// that keeps its capacity from packet to packet.
template <class... A>
void append_f(std::string& p, const char* fmt, A... a) {
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, fmt, a...);
    if (n > 0) p.append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

void put_f32(std::string& p, double v) {
    float f = static_cast<float>(v);
    unsigned char b[4];
    std::memcpy(b, &f, 4);
    p.append(reinterpret_cast<const char*>(b), 4);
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

bool JobPacker::add_point(std::string& p, const Cpline& pl, int i, bool first) {
    const Cpt& pt = pl.points[static_cast<size_t>(i)];
    double x = pt.x + m_opt.dx, y = pt.y + m_opt.dy;
    if (!coord_ok(x) || !coord_ok(y)) return false;
    if (!m_opt.binary) {
        append_f(p, first ? "(0,%d,%.3f,%.3f,1.00)" : "(1,%d,%.3f,%.3f,1.00)", pl.sp, x, y);
        return true;
    }
    if (first) {
        p.push_back(1);
        p.push_back(static_cast<char>(pl.sp & 0xFF));
        put_f32(p, x);
        put_f32(p, y);
        return true;
    }
    // The segment ending at point i: an arc keeps its centre and turning direction.
    Cpline& seg = const_cast<Cpline&>(pl);  // the arc test clears negligible bulges, nothing else
    double cx = 0, cy = 0, r = 0, sweep = 0;
    if (seg.is_arc_segment(i) && seg.arc_of_segment(i, &cx, &cy, &r, &sweep) == 0) {
        double ax = cx + m_opt.dx, ay = cy + m_opt.dy;
        if (!coord_ok(ax) || !coord_ok(ay)) return false;
        p.push_back(3);
        p.push_back(sweep < 0 ? 1 : 0);
        put_f32(p, x);
        put_f32(p, y);
        put_f32(p, ax);
        put_f32(p, ay);
        return true;
    }
    p.push_back(2);
    put_f32(p, x);
    put_f32(p, y);
    return true;
}

JobPacker::Result JobPacker::refuse(std::string& p) {
    p.clear();
    return refused;
}

JobPacker::Result JobPacker::next(std::string* out) {
    const int limit = kPacketFillLimit - (m_opt.tcp ? 40 : 0);
    const int per_packet = m_opt.binary ? kBinaryPointsPerPacket : kTextPointsPerPacket;
    // Built straight into the caller's buffer, which keeps its capacity between packets.
    std::string& p = *out;
    p.clear();
    if (m_opt.binary) {
        p.push_back(static_cast<char>(kBinaryPacketStart));
        put_i32(p, m_index);
    } else {
        append_f(p, "[%d]", m_index);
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
        if (!add_point(p, pl, m_resume, m_resume == 0)) return refuse(p);
        int placed = 1;
        while (m_resume + placed < n && static_cast<int>(p.size()) < limit && placed < per_packet) {
            if (!add_point(p, pl, m_resume + placed, false)) return refuse(p);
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
        if (!complete || m_pl >= m_list.size() || static_cast<int>(p.size()) >= limit) break;
    }
    if (!any) {
        p.clear();
        return done;
    }
    m_index = k;
    unsigned char crc[2];
    if (m_opt.binary) {
        put_i32(p, k);
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(p.data()), p.size()), crc);
        p.append(reinterpret_cast<const char*>(crc), 2);
    } else {
        append_f(p, "[%d]", k);
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(p.data()), p.size()), crc);
        p.push_back('<');
        p.append(reinterpret_cast<const char*>(crc), 2);
        p.push_back('>');
        p.push_back('\0');
    }
    ++m_packets;
    m_bytes += static_cast<long>(p.size());
    return packet;
}
