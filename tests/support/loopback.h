// Loopback addresses of one test process. Tests run in parallel as separate processes and the
// machine's port numbers are fixed, so each process takes its own 127.a.b.0/24 from its id.
#pragma once

#include <cstdint>

namespace vorn_test {

// 127.a.b.host of this process.
uint32_t test_ip(int host);
// Makes the engine bind its UDP sockets to this process's own address (host 200).
void use_test_local_address();
// A TCP port free on ip just now (bound, read back and closed): for a server that the program
// starts itself and that a test tells where to listen.
int free_tcp_port(uint32_t ip);
// ip (127.a.b.host) as the four octets of an address setting such as m_machine_ip.
inline void put_address(int (&to)[4], uint32_t ip) {
    for (int k = 0; k < 4; ++k) to[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
}

}  // namespace vorn_test
