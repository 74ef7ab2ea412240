// The label printer and the label head: status query, QR-code and text labels, and the raw
// TCP sender the printer is reached with. The sender uses a socket of its own and leaves the
// machine link untouched.
#include "machine/label_out.h"

#include <string>

#include "engine/engine.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"

uint32_t g_label_connect_ms = kLabelConnectMs;
uint32_t g_label_reply_ms = kLabelReplyMs;

namespace {

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// Label head: initialise, centre, left margin 64.
std::string head_start() { return bytes({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x4C, 0x40, 0x00}); }
std::string head_bold(bool big) {
    return bytes({0x1B, 0x45, 0x01}) + (big ? bytes({0x1D, 0x21, 0x11}) : std::string());
}
const std::string kHeadFeed = bytes({0x1D, 0x0C});
// Label printer: page start, page end and print.
std::string printer_start() {
    return bytes({0x1B, 0x40, 0x1A, 0x5B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0xFA, 0x00, 0x00});
}
const std::string kPrinterEnd = bytes({0x1A, 0x5D, 0x00, 0x1A, 0x4F, 0x00});

std::string fit(std::string frame) { return frame.size() > kLabelFrameMax ? std::string() : frame; }

// Sends all of a frame on the label head's socket; false when the connection failed.
bool send_on(int s, const std::string& f) {
    size_t sent = 0;
    uint32_t t0 = vorn::ticks_ms();
    while (sent < f.size()) {
        int n = vorn::net_send(s, f.data() + sent, f.size() - sent);
        if (n == vorn::kNetError) return false;
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (vorn::ticks_passed(t0, 1000)) return false;
        vorn::net_wait_writable(s, 20);
    }
    return true;
}

// The head's state before a print: 0 one head connected, else the print routines' refusal.
int head_refusal(const Cengine& e) {
    if (e.m_sockaccept <= 0) return 1;
    if (e.m_sockcount > 1) return 2;
    return 0;
}

}  // namespace

std::string label_text_frame(const std::string& data, int link, bool big_font) {
    if (link == 1) return fit(head_start() + head_bold(big_font) + "\n" + data + "\n" + kHeadFeed);
    return fit(printer_start() + bytes({0x1A, 0x54, 0x01, 0x58, 0x00, 0x18, 0x00, 0x28, 0x00, 0x01, 0x11}) + data +
               std::string(1, '\0') + kPrinterEnd);
}

std::string label_qr_frame(const std::string& data, int link, bool with_text, bool big_font) {
    if (link == 1) {
        std::string f = head_start() +
                        bytes({0x13, 0x50, 0x48, 0x01, 0x01, 0x13, 0x50, 0x48, 0x02, 0x01, 0x13, 0x50, 0x48, 0x03, 0x06,
                               0x13, 0x50, 0x48, 0x04, 0x02}) +
                        data + bytes({0x00, 0x13, 0x50, 0x48, 0x05});
        if (with_text) f += bytes({0x1B, 0x61, 0x01}) + head_bold(big_font) + data + "\n";
        return fit(f + kHeadFeed);
    }
    std::string f = printer_start() + bytes({0x1A, 0x31, 0x00, 0x01, 0x02, 0x58, 0x00, 0x18, 0x00, 0x06, 0x00}) + data +
                    std::string(1, '\0');
    if (with_text)
        f += bytes({0x1A, 0x54, 0x01, 0x58, 0x00, 0xA8, 0x00, 0x28, 0x00, 0x01, 0x11}) + data + std::string(1, '\0');
    return fit(f + kPrinterEnd);
}

int label_status(Cengine& e, int, int link) {
    if (link == 1) {
        if (e.m_sockaccept <= 0) return -1;
        if (e.m_sockcount > 1) return -2;
        // Whatever an earlier answer left is read away first, so the reply is this query's. A head
        // that keeps sending past the bound gives no status that could be told apart.
        char buf[1000];
        size_t drained = 0;
        const uint32_t t0 = vorn::ticks_ms();
        while (vorn::net_wait_readable(e.m_sockaccept, 0)) {
            if (drained >= kLabelDrainMaxBytes || vorn::ticks_passed(t0, kLabelDrainMaxMs)) return -3;
            int n = vorn::net_recv(e.m_sockaccept, buf, sizeof buf);
            if (n <= 0) break;
            drained += static_cast<size_t>(n);
        }
        if (!send_on(e.m_sockaccept, bytes({0x10, 0x04, 0x05}))) return -3;
        vorn::sleep_ms(10);
        if (!vorn::net_wait_readable(e.m_sockaccept, static_cast<int>(g_label_reply_ms))) return -3;
        int n = vorn::net_recv(e.m_sockaccept, buf, sizeof buf);
        if (n < 1) return -3;
        if (static_cast<unsigned char>(buf[0]) == 0x10) return 0;
        if (static_cast<unsigned char>(buf[0]) == 0x14) return 1;
        return -3;
    }
    if (link == 0) {
        // No connection or no byte is no answer: never read as a label at the exit.
        std::string reply;
        const std::string q = bytes({0x10, 0x04, 0x04});
        if (send_label_tcp(e, q.data(), 3, e.m_label_ip[0], e.m_label_ip[1], e.m_label_ip[2], e.m_label_ip[3], kLabelPrinterPort,
                           &reply) != 0 ||
            reply.empty())
            return -3;
        return (static_cast<unsigned char>(reply[0]) & 4) == 0 ? 1 : 0;
    }
    return -3;
}

namespace {

int print_frame(Cengine& e, const std::string& frame, int link) {
    if (frame.empty()) return 1;
    if (link == 1) {
        if (int r = head_refusal(e)) return r;
        send_on(e.m_sockaccept, frame);
        return 0;
    }
    send_label_tcp(e, frame.data(), static_cast<int>(frame.size()), e.m_label_ip[0], e.m_label_ip[1], e.m_label_ip[2],
                   e.m_label_ip[3], kLabelPrinterPort, nullptr);
    return 0;
}

}  // namespace

int label_print_text(Cengine& e, const char* data, int len, int link, int with_text) {
    if (!data || len < 1) return 1;
    return print_frame(e, label_qr_frame(std::string(data, static_cast<size_t>(len)), link, with_text != 0,
                                         e.m_label_font_double > 0),
                       link);
}

int label_print(Cengine& e, const char* data, int len, int link) {
    if (!data || len < 1) return 1;
    return print_frame(e, label_text_frame(std::string(data, static_cast<size_t>(len)), link, e.m_label_font_double > 0),
                       link);
}

int send_label_tcp(Cengine& e, const char* data, int len, int a, int b, int c, int d, int port, std::string* reply) {
    if (!data || !*data) return -1;
    size_t n = len > 0 ? static_cast<size_t>(len) : std::char_traits<char>::length(data) + 1;
    int s = vorn::net_socket(vorn::NetKind::tcp);
    if (s < 0) return -1;
    const vorn::NetAddr to{vorn::ipv4(a, b, c, d), port};
    const std::string where = vorn::ipv4_text(to.ip) + vorn::c_format(" : %d", port);
    uint32_t t0 = vorn::ticks_ms();
    bool up = false;
    while (!vorn::ticks_passed(t0, g_label_connect_ms)) {
        vorn::NetConnect r = vorn::net_connect(s, to);
        if (r == vorn::NetConnect::failed) {
            vorn::net_close(s);
            e.message(("error 001: connect error,label,\n\nplease try again after 120 seconds " + where).c_str(),
                    ("error 001: connect error,建立连接失败label,\n\n两分钟后再试一下 " + where).c_str());
            return 1;
        }
        if (r == vorn::NetConnect::done) {
            up = true;
            break;
        }
        vorn::net_wait_writable(s, 20);
    }
    if (!up) {
        vorn::net_close(s);
        e.message(("network (recv) time out! can not link label " + where).c_str(),
                ("网络不通或者版本不对,\n\n请检查IP地址label " + where).c_str());
        return 5;
    }
    size_t sent = 0;
    uint32_t t1 = vorn::ticks_ms();
    while (sent < n && !vorn::ticks_passed(t1, 1000)) {
        int k = vorn::net_send(s, data + sent, n - sent);
        if (k == vorn::kNetError) break;
        if (k > 0) sent += static_cast<size_t>(k);
        else vorn::net_wait_writable(s, 20);
    }
    if (reply) {
        vorn::sleep_ms(10);
        char buf[1000];
        reply->clear();
        if (vorn::net_wait_readable(s, static_cast<int>(g_label_reply_ms))) {
            int k = vorn::net_recv(s, buf, sizeof buf);
            if (k > 0) reply->assign(buf, static_cast<size_t>(k));
        }
    }
    vorn::net_close(s);
    vorn::sleep_ms(10);
    return 0;
}
