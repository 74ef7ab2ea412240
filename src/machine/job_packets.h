// The packets of a job transfer, built from a head's send list without touching a socket: the
// text form ("[k](0,pen,x,y,1.00)...[k2]<CRC>" and NUL) and the binary form (0xB7, records of
// 32-bit floats, closing index, CRC). The loop that sends them and waits for the echoes is in
// transfer.cpp.
#pragma once

#include <cmath>
#include <string>
#include <vector>

class Cpline;

// Every packet fits the machine's 1440-byte receive buffer.
inline constexpr int kPacketBufferSize = 1440;
// Entries are added while the packet is shorter than this (UDP; TCP 40 bytes less).
inline constexpr int kPacketFillLimit = 940;
inline constexpr int kTextPointsPerPacket = 180;    // points of one polyline in one text packet
inline constexpr int kBinaryPointsPerPacket = 280;  // the same for binary packets
// No cutting table reaches a kilometre: a coordinate beyond it is broken input, and refusing it
// also keeps every text entry within a known length.
inline constexpr double kMaxJobCoordMm = 1e6;
// A coordinate a job can carry: a finite number within kMaxJobCoordMm.
inline bool job_coord_ok(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxJobCoordMm; }
inline constexpr unsigned char kBinaryPacketStart = 0xB7;

struct PackerOptions {
    bool binary = false;
    bool tcp = false;       // TCP packets fill 40 bytes less
    double dx = 0.01;       // added to every coordinate sent
    double dy = 0.01;
    int skip_pen = 0;       // polylines of this pen are not sent (0: none but pen 0)
    int pen_filter = 0;     // 1 or 3: pen 1 is not sent; 2: only pen 1 is sent
};

class JobPacker {
public:
    // The list is read, never changed (arcs are read through copies of their points).
    JobPacker(const std::vector<Cpline*>& list, const PackerOptions& o, int start_index);

    enum Result { packet, done, refused };
    // The next packet into *out (text packets end in their NUL); *out keeps its capacity, so a
    // buffer reused from packet to packet costs no allocation. refused: a coordinate is not a
    // finite number within kMaxJobCoordMm; *out is left empty, as it is when done.
    Result next(std::string* out);

    int index() const { return m_index; }               // the running point index after the last packet
    std::string closing_text() const;                   // "[%d]" the machine echoes for the last packet
    int packets() const { return m_packets; }
    long bytes() const { return m_bytes; }
    bool sendable(const Cpline& pl) const;              // the skip rules: pen 0, skip pen, pen filter

private:
    // Writes the entry or record of point i at at; the end of what was written, or null when a
    // coordinate is refused.
    char* add_point(char* at, const Cpline& pl, int i, bool first);
    Result refuse(std::string& p);
    const std::vector<Cpline*>& m_list;
    PackerOptions m_opt;
    size_t m_pl = 0;   // polyline being sent
    int m_resume = 0;  // its next point; 0 = not started
    int m_index = 0;
    int m_packets = 0;
    long m_bytes = 0;
};
