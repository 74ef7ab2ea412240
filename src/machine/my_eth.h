// The second controller, an inkjet print unit beside the cutter, reached by short byte frames
// on TCP port 5169: one connection per exchange. The cutter's status polls carry its state
// both ways (status_poll.cpp).
#pragma once

#include <cstdint>
#include <mutex>

// A request of the cutter's panel for the second controller (CMyEth::m_pending): the panel key's
// own code, or the code of the machine command the key stands for (kCmdPause, kCmdCancel,
// kCmdStart).
inline constexpr int kPanelKeyPause = 8;
inline constexpr int kPanelKeyCancel = 10;
inline constexpr int kPanelKeyStart = 2;

class CMyEth {
public:
    CMyEth();
    virtual ~CMyEth();
    CMyEth(const CMyEth&) = delete;
    CMyEth& operator=(const CMyEth&) = delete;

    int Connect();                 // 0 connected (or already), -1 failed
    int SendCommand(int command);  // short command under the lock: 0, -1 link, -2 bad reply
    // Under the lock: 0 when a reply of exactly expected_len bytes came (at most 64 are read).
    int Query(int command, int expected_len, unsigned char reply[64]);
    int Exchange(int command, int len, const unsigned char* data);  // no lock, no close
    int QueryPosition();           // command 35: status and position
    int MoveTo(double x, double y);  // command 57, raw = mm x scale
    void Close();

    int m_job_started = 0;  // a cut, print or print-and-cut job has started (never cleared)
    int m_given_up = 0;     // after more than 100 failed position queries in a row
    int m_fail_run = 0;
    int m_good_queries = 0;
    double m_scale_x = 100.0, m_scale_y = 100.0;  // raw units per mm
    double m_x = 0, m_y = 0;                      // mm
    int32_t m_raw_x = 0, m_raw_y = 0;
    int bprintcut = 0;
    int cutsts = 0;    // the cutter's state as the printer-aware replies give it
    int printsts = 0;  // the printer's status byte, sent to the cutter in kind-13 queries
    int m_value24 = 0;
    int m_zero_error = 0;
    int m_pending = 0;  // start, pause or cancel request for the printer, served by the view timer
    int m_value25 = 0;
    std::mutex m_lock;
    int m_connected = 0;
    int m_socket = -1;
    unsigned char m_status1 = 0, m_status2 = 0;

    // Where the printer listens: 192.168.0.251, port 5169 (tests point it at the loopback).
    uint32_t m_ip;
    int m_port = 5169;
    int m_connect_ms = 5000;  // connect wait
    int m_reply_ms = 60;      // the one receive's wait

private:
    int exchange_frame(const unsigned char* frame, int len, unsigned char reply[64], int* got);
};

// The one object for the life of the program. A function-local static: built on first use,
// which comes after every static initialiser and so after theEngine, and destroyed before it.
// Building it has no effect beyond its fields, so building it late changes nothing.
CMyEth& theMyEth();

int eth_cancel();
int eth_pause();
int eth_cmd9();
int eth_query_status();
int eth_move_to(double x, double y);
