// The label device: frames as the label head and the label printer receive them, the status
// answers, the refusals without a head or with two, the frame limit, and the TCP sender's
// results against a printer that is silent, refuses or never answers the connect.
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "link_fixture.h"
#include "machine/label_out.h"

using vorn_test::LabelHeadSim;
using vorn_test::LabelPrinterSim;

namespace {

std::string hex(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

class LabelTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        Cengine& e = theEngine;
        uint32_t ip = vorn_test::test_ip(30);
        for (int k = 0; k < 4; ++k) e.m_label_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
        e.m_label_font_double = 0;
        e.m_sockaccept = 0;
        e.m_sockcount = 0;
        // Replies get room on a loaded test machine; a silent device then costs this much.
        g_label_reply_ms = 300;
        g_label_connect_ms = kLabelConnectMs;
    }
    void TearDown() override {
        theEngine.m_sockaccept = 0;
        theEngine.m_sockcount = 0;
        g_label_reply_ms = kLabelReplyMs;
        g_label_connect_ms = kLabelConnectMs;
        LinkTest::TearDown();
    }
    static void use_head(const LabelHeadSim& head, int count = 1) {
        theEngine.m_sockaccept = head.program_socket();
        theEngine.m_sockcount = count;
    }
};

const std::string kHeadStart = hex({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x4C, 0x40, 0x00});
const std::string kQrHead = hex({0x13, 0x50, 0x48, 0x01, 0x01, 0x13, 0x50, 0x48, 0x02, 0x01, 0x13, 0x50, 0x48, 0x03,
                                 0x06, 0x13, 0x50, 0x48, 0x04, 0x02});
const std::string kPrinterStart = hex({0x1B, 0x40, 0x1A, 0x5B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0xFA, 0x00, 0x00});
const std::string kPrinterEnd = hex({0x1A, 0x5D, 0x00, 0x1A, 0x4F, 0x00});

}  // namespace

TEST_F(LabelTest, HeadFramesByKind) {
    LabelHeadSim head(vorn_test::test_ip(31));
    ASSERT_TRUE(head.ok());
    use_head(head);
    Cengine& e = theEngine;
    const std::string nul(1, '\0');
    struct Case {
        int qr, with_text, big;
        std::string want;
    } cases[] = {
        {0, 0, 0, hex({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x4C, 0x40, 0x00, 0x1B, 0x45, 0x01, 0x0A, 0x41, 0x42, 0x0A, 0x1D, 0x0C})},
        {0, 0, 1, kHeadStart + hex({0x1B, 0x45, 0x01, 0x1D, 0x21, 0x11, 0x0A}) + "AB\n" + hex({0x1D, 0x0C})},
        {1, 0, 0, kHeadStart + kQrHead + "AB" + hex({0x00, 0x13, 0x50, 0x48, 0x05, 0x1D, 0x0C})},
        {1, 1, 0, kHeadStart + kQrHead + "AB" + hex({0x00, 0x13, 0x50, 0x48, 0x05, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01}) +
                      "AB\n" + hex({0x1D, 0x0C})},
        {1, 1, 1, kHeadStart + kQrHead + "AB" + hex({0x00, 0x13, 0x50, 0x48, 0x05, 0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01,
                                                     0x1D, 0x21, 0x11}) + "AB\n" + hex({0x1D, 0x0C})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qr * 100 + c.with_text * 10 + c.big);
        head.clear();
        e.m_label_font_double = c.big;
        int r = c.qr ? label_print_text(e, "AB", 2, 1, c.with_text) : label_print(e, "AB", 2, 1);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(head.received(), c.want);
    }
    EXPECT_EQ(cases[0].want.size(), 18u);
}

TEST_F(LabelTest, PrinterFramesByKind) {
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    const std::string nul(1, '\0');
    const std::string qr = hex({0x1A, 0x31, 0x00, 0x01, 0x02, 0x58, 0x00, 0x18, 0x00, 0x06, 0x00});
    const std::string under = hex({0x1A, 0x54, 0x01, 0x58, 0x00, 0xA8, 0x00, 0x28, 0x00, 0x01, 0x11});
    const std::string alone = hex({0x1A, 0x54, 0x01, 0x58, 0x00, 0x18, 0x00, 0x28, 0x00, 0x01, 0x11});
    EXPECT_EQ(label_print(e, "AB", 2, 0), 0);
    EXPECT_EQ(label_print_text(e, "AB", 2, 0, 0), 0);
    EXPECT_EQ(label_print_text(e, "AB", 2, 0, 1), 0);
    auto frames = printer.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], kPrinterStart + alone + "AB" + nul + kPrinterEnd);
    EXPECT_EQ(frames[1], kPrinterStart + qr + "AB" + nul + kPrinterEnd);
    EXPECT_EQ(frames[2], kPrinterStart + qr + "AB" + nul + under + "AB" + nul + kPrinterEnd);
    for (const std::string& f : frames) EXPECT_EQ(f.substr(f.size() - 7), hex({0x00, 0x1A, 0x5D, 0x00, 0x1A, 0x4F, 0x00}));
    EXPECT_TRUE(m_msgs.shown.empty());
}

TEST_F(LabelTest, HeadStatusAnswers) {
    LabelHeadSim head(vorn_test::test_ip(31));
    ASSERT_TRUE(head.ok());
    Cengine& e = theEngine;
    EXPECT_EQ(label_status(e, 0, 1), -1);  // no head connected
    use_head(head);
    struct Case {
        int byte, want;
    } cases[] = {{0x10, 0}, {0x14, 1}, {0x12, -3}, {0x00, -3}, {-1, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        head.set_status_byte(c.byte);
        EXPECT_EQ(label_status(e, 0, 1), c.want);
    }
    // The query itself went out each time.
    head.set_status_byte(0x10);
    head.clear();
    EXPECT_EQ(label_status(e, 0, 1), 0);
    EXPECT_EQ(head.received(), hex({0x10, 0x04, 0x05}));
    EXPECT_EQ(label_status(e, 0, 7), -3);  // no such link
}

// A head that never stops sending once held the status query in its read-away loop: it now
// reads a bounded amount and answers "no status", the rest left unread.
TEST_F(LabelTest, HeadThatNeverStopsSendingIsNoStatus) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    const std::string chunk(4096, '\x10');
    size_t queued = 0;
    while (::send(sv[1], chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) queued += chunk.size();
    ASSERT_GT(queued, kLabelDrainMaxBytes + 4096);
    theEngine.m_sockaccept = sv[0];
    theEngine.m_sockcount = 1;
    EXPECT_EQ(label_status(theEngine, 0, 1), -3);
    char b[16];
    EXPECT_GT(::recv(sv[0], b, sizeof b, MSG_DONTWAIT), 0);  // the bound stopped the read, not the data
    theEngine.m_sockaccept = 0;
    ::close(sv[0]);
    ::close(sv[1]);
}

TEST_F(LabelTest, NoHeadOrTwoConnectionsSendNothing) {
    LabelHeadSim head(vorn_test::test_ip(31));
    ASSERT_TRUE(head.ok());
    Cengine& e = theEngine;
    EXPECT_EQ(label_print(e, "AB", 2, 1), 1);
    EXPECT_EQ(label_print_text(e, "AB", 2, 1, 1), 1);
    use_head(head, 2);
    EXPECT_EQ(label_status(e, 0, 1), -2);
    EXPECT_EQ(label_print(e, "AB", 2, 1), 2);
    EXPECT_EQ(label_print_text(e, "AB", 2, 1, 0), 2);
    EXPECT_EQ(head.received(), "");
    // No data is refused on either link before anything else.
    EXPECT_EQ(label_print(e, "", 0, 0), 1);
    EXPECT_EQ(label_print_text(e, "AB", 0, 1, 0), 1);
}

// A QR label with its text holds the data twice: 478 bytes make a frame of exactly 1000 on
// either link, 479 would pass it and are refused before anything goes out.
TEST_F(LabelTest, FrameLimit) {
    LabelHeadSim head(vorn_test::test_ip(31));
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(head.ok());
    ASSERT_TRUE(printer.ok());
    use_head(head);
    Cengine& e = theEngine;
    const std::string fits(478, 'q'), over(479, 'q');
    for (int link : {0, 1}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(label_print_text(e, fits.data(), 478, link, 1), 0);
        EXPECT_EQ(label_print_text(e, over.data(), 479, link, 1), 1);
        EXPECT_EQ(label_qr_frame(fits, link, true, false).size(), link == 1 ? 999u : 1000u);
    }
    EXPECT_EQ(head.received().size(), 999u);
    auto frames = printer.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 1000u);
    // The text label: 984 bytes fit the head's frame, 985 do not.
    head.clear();
    const std::string text(985, 't');
    EXPECT_EQ(label_print(e, text.data(), 984, 1), 0);
    EXPECT_EQ(label_print(e, text.data(), 985, 1), 1);
    EXPECT_EQ(head.received().size(), 1000u);
}

TEST_F(LabelTest, PrinterStatusAnswers) {
    Cengine& e = theEngine;
    {
        LabelPrinterSim printer(vorn_test::test_ip(30));
        ASSERT_TRUE(printer.ok());
        // Bit 2 clear: a label lies at the exit.
        struct Case {
            int byte, want;
        } cases[] = {{0x12, 1}, {0x00, 1}, {0x16, 0}, {0x04, 0}, {-1, -3}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.byte);
            printer.set_status_byte(c.byte);
            EXPECT_EQ(label_status(e, 0, 0), c.want);
        }
        auto frames = printer.frames();
        ASSERT_EQ(frames.size(), 5u);
        EXPECT_EQ(frames[0], hex({0x10, 0x04, 0x04}));
        EXPECT_TRUE(m_msgs.shown.empty());
    }
    // No printer at all: no answer, never a label at the exit.
    EXPECT_EQ(label_status(e, 0, 0), -3);
    ASSERT_EQ(m_msgs.shown.size(), 1u);
    EXPECT_EQ(m_msgs.shown[0].text, "error 001: connect error,label,\n\nplease try again after 120 seconds " +
                                        vorn::ipv4_text(vorn_test::test_ip(30)) + " : 9100");
}

TEST_F(LabelTest, TcpSenderResults) {
    Cengine& e = theEngine;
    const uint32_t ip = vorn_test::test_ip(32);
    const int a = ip >> 24, b = (ip >> 16) & 255, c = (ip >> 8) & 255, d = ip & 255;
    EXPECT_EQ(send_label_tcp(e, "", 0, a, b, c, d, 9100, nullptr), -1);
    EXPECT_EQ(send_label_tcp(e, nullptr, 4, a, b, c, d, 9100, nullptr), -1);
    {
        // A length of 0 sends the string with its NUL.
        LabelPrinterSim printer(ip, 9123);
        ASSERT_TRUE(printer.ok());
        printer.set_status_byte(-1);
        EXPECT_EQ(send_label_tcp(e, "hi", 0, a, b, c, d, 9123, nullptr), 0);
        std::string reply = "old";
        EXPECT_EQ(send_label_tcp(e, "hey", 2, a, b, c, d, 9123, &reply), 0);
        EXPECT_EQ(reply, "");
        auto frames = printer.frames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], std::string("hi\0", 3));
        EXPECT_EQ(frames[1], "he");
    }
    const std::string where = vorn::ipv4_text(ip) + " : 9123";
    EXPECT_EQ(send_label_tcp(e, "hi", 0, a, b, c, d, 9123, nullptr), 1);
    ASSERT_EQ(m_msgs.shown.size(), 1u);
    EXPECT_EQ(m_msgs.shown[0].text, "error 001: connect error,label,\n\nplease try again after 120 seconds " + where);

    // A printer whose queue is full never completes the connect.
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    o.udp = false;
    o.tcp_ports = {9123};
    o.tcp_accept = false;
    vorn_test::MachineSim stall(o);
    ASSERT_TRUE(stall.ok()) << stall.error();
    stall.fill_backlog();
    g_label_connect_ms = 200;
    EXPECT_EQ(send_label_tcp(e, "hi", 0, a, b, c, d, 9123, nullptr), 5);
    ASSERT_EQ(m_msgs.shown.size(), 2u);
    EXPECT_EQ(m_msgs.shown[1].text, "network (recv) time out! can not link label " + where);
}
