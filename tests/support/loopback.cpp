/*
 * Derives loopback addresses from the process id and finds a free TCP port by binding to port 0.
 */
#include "loopback.h"

#include <unistd.h>

#include "platform/net.h"

namespace vorn_test {

uint32_t test_ip(int host) {
    uint32_t pid = static_cast<uint32_t>(::getpid());
    // Pid 70000 gives 127.24.112.host: 70000 >> 8 is 273, 273 % 250 is 23, plus 1.
    return vorn::ipv4(127, 1 + static_cast<int>((pid >> 8) % 250), static_cast<int>(pid & 255), host);
}

void use_test_local_address() { vorn::net_set_local_address(test_ip(200)); }

int free_tcp_port(uint32_t ip) {
    vorn::Socket s = vorn::net_socket(vorn::NetKind::tcp);
    if (s == vorn::kNoSocket) return 0;
    int port = 0;
    if (vorn::net_bind_to(s, {ip, 0}) == 0) port = vorn::net_local_of(s).port;
    vorn::net_close(s);
    return port;
}

}  // namespace vorn_test
