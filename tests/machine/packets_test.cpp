// The check bytes and the packets of both job forms, byte for byte, without a socket.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "engine_fixture.h"
#include "machine/crc16.h"
#include "machine/job_packets.h"

namespace {

std::string crc_bytes(const std::string& s) {
    unsigned char b[2];
    put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(s.data()), s.size()), b);
    return std::string(reinterpret_cast<const char*>(b), 2);
}

std::string le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string lef(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

Cpline zigzag_line(int n) {
    Cpline pl;
    pl.sp = 1;
    for (int i = 0; i < n; ++i) pl.points.emplace_back(i * 1.5, (i % 2) * 2.0);
    return pl;
}

}  // namespace

TEST(Crc16, ModbusCheckValueGoesHighByteFirst) {
    const char* s = "123456789";
    EXPECT_EQ(crc16_modbus(reinterpret_cast<const unsigned char*>(s), 9), 0x4B37);
    unsigned char b[2];
    put_crc16(0x4B37, b);
    EXPECT_EQ(b[0], 0x4B);
    EXPECT_EQ(b[1], 0x37);
    EXPECT_EQ(crc16_modbus(nullptr, 0), 0xFFFF);
}

// The check over every length a packet can have (each one around where sixteen-byte folding
// starts) and any alignment of its tail, against the polynomial applied bit by bit.
TEST(Crc16, EveryLengthAgreesWithTheBitwiseDefinition) {
    auto bitwise = [](const unsigned char* d, size_t n) {
        uint16_t crc = 0xFFFF;
        for (size_t i = 0; i < n; ++i) {
            crc ^= d[i];
            for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
        return crc;
    };
    std::mt19937 rng(7);
    std::vector<unsigned char> buf(kPacketBufferSize + 8);
    for (auto& c : buf) c = static_cast<unsigned char>(rng());
    for (size_t n = 0; n <= buf.size(); n += n < 80 ? 1 : 37) {
        SCOPED_TRACE(n);
        EXPECT_EQ(crc16_modbus(buf.data(), n), bitwise(buf.data(), n));
        if (n > 0) {
            EXPECT_EQ(crc16_modbus(buf.data() + 1, n - 1), bitwise(buf.data() + 1, n - 1));
        }
    }
}

// Text coordinates carry exactly the digits of "%.3f": rounding from the exact binary value,
// ties (x.xxx5 exactly, such as 1/16) to even, signs of values that round to zero, the ends
// of the range.
TEST(JobPackets, TextCoordinatesAsPrintfWritesThem) {
    std::vector<double> xs = {0.0, -0.0, 0.0625, 0.1875, -0.0625, 2.5625, 1023.9375, 0.0004999, 0.0005, 0.0015,
                              -0.0004, -0.0005, 1.0005, 2.675, 0.1 + 0.2, 999999.9995, -999999.9994,
                              kMaxJobCoordMm, -kMaxJobCoordMm, 123456.7894999, 1e-300, 4.9e-324, 5.0e-4 - 1e-19};
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> wide(-kMaxJobCoordMm, kMaxJobCoordMm), near(-2, 2);
    for (int i = 0; i < 4000; ++i) xs.push_back(i % 2 ? wide(rng) : near(rng));
    for (int i = 0; i < 400; ++i) {  // next to the half-thousandths, and on the exact ties of sixteenths
        double half = (static_cast<int>(rng() % 2000000) - 1000000) / 1000.0 + 0.0005;
        xs.push_back(half);
        xs.push_back(std::nextafter(half, 0.0));
        xs.push_back(std::nextafter(half, 1e9));
        xs.push_back((static_cast<int>(rng() % 32000000) - 16000000) / 16.0);
    }
    PackerOptions o;
    o.dx = o.dy = 0;
    for (double x : xs) {
        Cpline pl = make_pline({{x, -x}}, 12);
        std::vector<Cpline*> list{&pl};
        JobPacker pk(list, o, 0);
        std::string p;
        ASSERT_EQ(pk.next(&p), JobPacker::packet);
        char want[96];
        std::snprintf(want, sizeof want, "[0](0,12,%.3f,%.3f,1.00)[1]", x + o.dx, -x + o.dy);  // -0 + 0 is +0
        EXPECT_EQ(p.substr(0, p.find('<')), want) << x;
    }
}

TEST(JobPackets, GoldenOriginPackets) {
    Cpline pl = make_pline({{0, 0}}, 1);
    std::vector<Cpline*> list{&pl};
    std::string p;

    JobPacker text(list, PackerOptions{}, 0);
    ASSERT_EQ(text.next(&p), JobPacker::packet);
    const std::string body = "[0](0,1,0.010,0.010,1.00)[1]";
    ASSERT_EQ(body.size(), 28u);
    EXPECT_EQ(p, body + "<" + crc_bytes(body) + ">" + std::string(1, '\0'));
    EXPECT_EQ(text.closing_text(), "[1]");
    EXPECT_EQ(text.next(&p), JobPacker::done);

    PackerOptions bo;
    bo.binary = true;
    JobPacker bin(list, bo, 0);
    ASSERT_EQ(bin.next(&p), JobPacker::packet);
    std::string bbody = std::string(1, '\xB7') + le32(0) + '\x01' + '\x01' + lef(0.01f) + lef(0.01f) + le32(1);
    EXPECT_EQ(p, bbody + crc_bytes(bbody));
    EXPECT_EQ(p.size(), 21u);
}

TEST(JobPackets, TwoPolylinesShareOnePacket) {
    Cpline a = make_pline({{10, 20}, {60, 20}}, 1);
    Cpline b = make_pline({{5, 5}, {8, 5}}, 2);
    std::vector<Cpline*> list{&a, &b};
    JobPacker pk(list, PackerOptions{}, 0);
    std::string p;
    ASSERT_EQ(pk.next(&p), JobPacker::packet);
    EXPECT_EQ(p.substr(0, p.find('<')),
              "[0](0,1,10.010,20.010,1.00)(1,1,60.010,20.010,1.00)(0,2,5.010,5.010,1.00)(1,2,8.010,5.010,1.00)[4]");
    EXPECT_EQ(pk.index(), 4);
    EXPECT_EQ(pk.next(&p), JobPacker::done);
}

// Pen 0, the skip pen, the pen filter and polylines without points add nothing, not even a
// move; a packet that holds earlier polylines still goes out when the rest is filtered.
TEST(JobPackets, SkippedPolylinesAddNothing) {
    Cpline keep = make_pline({{1, 1}, {2, 1}}, 3);
    Cpline pen0 = make_pline({{5, 5}, {6, 6}}, 0);
    Cpline skip = make_pline({{7, 7}, {8, 8}}, 4);
    Cpline pen1 = make_pline({{9, 9}, {9, 10}}, 1);
    Cpline empty;
    empty.sp = 3;
    std::vector<Cpline*> list{&empty, &keep, &pen0, &skip, &pen1, &empty};
    PackerOptions o;
    o.skip_pen = 4;
    o.pen_filter = 1;
    JobPacker pk(list, o, 7);
    std::string p;
    ASSERT_EQ(pk.next(&p), JobPacker::packet);
    EXPECT_EQ(p.substr(0, p.find('<')), "[7](0,3,1.010,1.010,1.00)(1,3,2.010,1.010,1.00)[9]");
    EXPECT_EQ(pk.next(&p), JobPacker::done);

    o.pen_filter = 2;  // only pen 1
    JobPacker only1(list, o, 0);
    ASSERT_EQ(only1.next(&p), JobPacker::packet);
    EXPECT_EQ(p.substr(0, p.find('<')), "[0](0,1,9.010,9.010,1.00)(1,1,9.010,10.010,1.00)[2]");
}

// A full UDP binary packet: one 10-byte and 103 9-byte records (942 bytes), then the index
// and check bytes; the polyline goes on in the next packet with a straight record, no pen.
TEST(JobPackets, BinaryPacketFillsToTheLimitAndResumes) {
    Cpline pl = zigzag_line(200);
    std::vector<Cpline*> list{&pl};
    PackerOptions o;
    o.binary = true;
    JobPacker pk(list, o, 0);
    std::string p;
    ASSERT_EQ(pk.next(&p), JobPacker::packet);
    EXPECT_EQ(p.size(), 942u + 6);
    EXPECT_EQ(pk.index(), 104);
    ASSERT_EQ(pk.next(&p), JobPacker::packet);
    EXPECT_EQ(static_cast<unsigned char>(p[5]), 2);  // point 104 continues the cut
    int32_t open;
    std::memcpy(&open, p.data() + 1, 4);
    EXPECT_EQ(open, 104);
    // Over TCP the fill limit is 40 bytes lower.
    o.tcp = true;
    JobPacker tcp(list, o, 0);
    ASSERT_EQ(tcp.next(&p), JobPacker::packet);
    EXPECT_EQ(p.size(), 15u + 9 * 99 + 6);  // 906 bytes of records reach 900
}

// An arc segment keeps its centre and turning direction in the binary form.
TEST(JobPackets, BinaryArcRecord) {
    // Half circle from (10, 0) to (-10, 0) about the origin, clockwise (negative bulge).
    Cpline pl = make_pline({{20, 0}, {10, 0}, {-10, 0, -1.0}}, 2);
    std::vector<Cpline*> list{&pl};
    PackerOptions o;
    o.binary = true;
    JobPacker pk(list, o, 0);
    std::string p;
    ASSERT_EQ(pk.next(&p), JobPacker::packet);
    ASSERT_EQ(p.size(), 5u + 10 + 9 + 18 + 6);
    EXPECT_EQ(p[5], 1);
    EXPECT_EQ(p[15], 2);
    EXPECT_EQ(p[24], 3);
    EXPECT_EQ(p[25], 1);  // clockwise
    float cx, cy;
    std::memcpy(&cx, p.data() + 34, 4);
    std::memcpy(&cy, p.data() + 38, 4);
    EXPECT_NEAR(cx, 0.01, 1e-5);
    EXPECT_NEAR(cy, 0.01, 1e-5);
}

TEST(JobPackets, BrokenCoordinatesRefuse) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 2e6}) {
        Cpline pl = make_pline({{0, 0}, {bad, 1}}, 1);
        std::vector<Cpline*> list{&pl};
        JobPacker pk(list, PackerOptions{}, 0);
        std::string p;
        EXPECT_EQ(pk.next(&p), JobPacker::refused);
    }
}

// Long coordinates never overflow the machine's buffer: every packet stays within 1440 bytes.
TEST(JobPackets, TextPacketsStayWithinTheBuffer) {
    Cpline pl;
    pl.sp = 11;
    for (int i = 0; i < 500; ++i) pl.points.emplace_back(-999999.999 + i, -999999.999);
    std::vector<Cpline*> list{&pl};
    JobPacker pk(list, PackerOptions{}, 2000000000);
    std::string p;
    while (pk.next(&p) == JobPacker::packet) EXPECT_LE(p.size(), static_cast<size_t>(kPacketBufferSize));
    EXPECT_EQ(pk.index(), 2000000500);
}
