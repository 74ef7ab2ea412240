// A stand-in for up to four machine heads on loopback: head k answers on the base address with
// k - 1 added to the last octet, over UDP port 1234 (replying to the sender) and TCP ports 5001
// and 1235 (NUL-framed). It logs every text it receives with its tick, answers queries from a
// reply table and injects one fault per request on demand. It binds and sends only on 127/8.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net.h"

namespace vorn_test {

// The ceiling of a wait for what loopback does at once (a request arriving, a connection taken):
// generous, for a loaded machine; the waits end as soon as their condition holds.
inline constexpr uint32_t kLoopbackWaitMs = 120000;

enum class SimFault {
    none,
    no_reply,     // the request is logged and left unanswered
    late_reply,   // the reply goes out after the fault's delay
    malformed,    // "(12;-3)"
    busy,         // "machine is busy"
    no_nul,       // the reply without its NUL
    full_buffer,  // the reply padded to exactly the engine's reply buffer, without NUL
    tcp_close,    // the connection is closed instead of answering (UDP: no reply)
    empty,        // a datagram of no bytes (TCP: nothing)
};

// Faults of the job receiver, one per job message (handshake, packet or trailer).
enum class JobFault {
    none,
    no_echo,        // taken in, never acknowledged
    late_echo,      // taken in, acknowledged after the fault's delay
    wrong_echo,     // taken in, acknowledged with the index before the right one
    no_start_flag,  // "have not receive start flag", nothing taken in
    bad_handshake,  // the handshake is answered with another word
    tcp_close,      // the connection is closed instead (UDP: no reply)
    no_endok,       // a trailer is not acknowledged
    long_echo,      // answered with 60 bytes that are no index (nothing taken in)
    echo_no_nul,    // acknowledged without the NUL after the index
    hostile_echo,   // answered with terminal escapes, control bytes and invalid UTF-8 (nothing taken in)
};

// The reply of JobFault::hostile_echo: a title change, a screen clear, a colour, a bell, a line
// break that would start a forged line, bytes that are no UTF-8 and a C1 control.
inline constexpr char kHostileEcho[] = "\x1b]0;owned\x07\x1b[2J\x1b[31mred\r\nvorn: forged\xff\xfe\xc2\x9b" "1m";

// One point of a received job, the transfer's offsets removed.
struct SimPoint {
    double x = 0, y = 0;
    int arc_dir = -1;  // binary arcs: 1 clockwise, 0 counter-clockwise; -1 straight
    double cx = 0, cy = 0;
};
struct SimPolyline {
    int pen = 0;
    std::vector<SimPoint> pts;
};
// What a head has taken in since its last handshake.
struct SimJob {
    bool binary = false;
    int handshakes = 0;
    int packets = 0;   // packets taken in
    int resends = 0;   // packets that came again and were echoed again without being taken in
    int bad_crc = 0;
    int unreadable = 0;  // packets taken in whose entries do not all read as numbers
    int next_index = 0;
    std::vector<SimPolyline> plines;
    std::vector<std::string> trailers;
};

// The answers of one head to the status queries.
struct SimStatus {
    int board_date = 6241122;
    int values[30] = {};   // reply positions of the status block
    bool busy = false;     // every status query is refused with "machine is busy"
    std::map<int, std::vector<int>> que;  // values of other "que" kinds (8, 10, 16, 18)
    // Registers answered to "greg(n)"; 121 (board date code) defaults to board_date and 134
    // (board number) to board_id when not set here.
    std::map<int, int> registers;
    int board_id = 1;
    // ---- register editor ----
    bool get_unset = false;  // a register not in the map (nor 121, 134) is answered "get "
    std::map<int, std::string> greg_replies;  // "greg(n)" answered with this text instead
    std::map<int, std::string> sreg_replies;  // "sreg(n,v)" refused with this text; else v is kept
    // ---- end register editor ----
    int page = 0;
    int reply_head = 0, reply_kind = 0;  // nonzero: the "qbk" prefix carries these instead
};

struct SimRequest {
    uint32_t ticks = 0;  // vorn::ticks_ms() on arrival
    int head = 1;        // 1..4
    bool tcp = false;
    int port = 0;        // the port it arrived on
    std::string text;    // up to the NUL
    size_t bytes = 0;    // as received, NUL included
    vorn::NetAddr from;
};

// ---- cutter states of the job starts ----
// How a head's combined status reply (kinds 13 and 14: position 7 the feedback, 23 cutsts)
// changes with the commands the starts send. -1 leaves a value as it is.
struct SimCutterScript {
    int cutsts_after_1049 = -1;   // after this many "cmd(1049)" (below), cutsts becomes this
    int count_1049 = 1;
    int cutsts_after_switch = -1; // after "cmd(1050)" or "cmd(1051)"
    bool job_feedback = false;    // a received job sets feedback 8 until "cmd(1002)" ...
    int feedback_after_start = 0; // ... which sets this one (-1: feedback 8 stays)
    int feedback_after_label = -1;  // after "cmd(1086,...)"
    bool follow_moves = false;    // "cmd(1036,x,y)" and "cmd(1040)" move positions 0 and 1
    // ---- page runs ----
    // A started page runs: position 3 (running) is 1 and the run point (position 11) advances
    // by run_step points on every status query the head answers, up to the page's point total
    // (position 12, the points of the job or page last received). There the head reports
    // finish_code and stops running; with finish_code 0 it holds at the end, running, until
    // MachineSim::finish_page. run_step 0: a start runs nothing.
    int run_step = 0;
    int finish_code = 4;
    // ---- end page runs ----
};
// ---- page runs ----
// A cutter whose pages run: a received page waits on 8, "cmd(1002)" starts it (3) and it
// advances step points a query to its end, where it reports finish (0: holds there).
inline SimCutterScript page_runner(int step, int finish) {
    SimCutterScript sc;
    sc.job_feedback = true;
    sc.feedback_after_start = 3;
    sc.run_step = step;
    sc.finish_code = finish;
    return sc;
}
// ---- end page runs ----
// ---- end cutter states of the job starts ----
// ---- label head codes ----
// The label head's feedback on head 1: "cmd(1086,1,...)" gives 51 then 48, "cmd(1086,2,...)"
// 75 then 74, "cmd(1002)" 3. The second code of a pair comes on the test's word
// (MachineSim::label_word) or, with delay_ms set, that long after the command.
struct SimLabelScript {
    bool on = false;
    int delay_ms = -1;
};
// ---- end label head codes ----

// The parameter blocks 1 to 20 as a controller holds them before anyone has set them: every
// block whole, and the values its own checks ask of the first of blocks 2 to 6 within bounds.
std::map<int, std::vector<int>> controller_param_blocks();

class MachineSim {
public:
    struct Options {
        uint32_t base_ip = 0;  // head 1
        int heads = 1;
        bool udp = true;
        bool tcp = true;
        int udp_port = 1234;
        std::vector<int> tcp_ports = {5001, 1235};
        bool tcp_accept = true;  // false: listeners never accept (connects stall)
        bool reply_nul = true;   // false: every reply and echo goes out without its NUL
    };

    explicit MachineSim(const Options& o);
    ~MachineSim();
    MachineSim(const MachineSim&) = delete;
    MachineSim& operator=(const MachineSim&) = delete;

    // False when an address was not loopback or a socket could not be bound.
    bool ok() const { return m_ok; }
    std::string error() const { return m_error; }

    // Queries (texts that are neither "cmd(...)" nor "init2") get this reply; unknown queries none.
    void set_reply(const std::string& query, const std::string& reply);
    // Faults are taken one per query, oldest first.
    void push_fault(SimFault f, uint32_t delay_ms = 0);
    // Fills the listeners' accept queues so that further connects stall (needs tcp_accept false).
    void fill_backlog();

    // What the machine has received. This and the other readers below first wait (at most a
    // second) until the machine has taken in everything already sent to it, so a test reads
    // what arrived, not a moment of the machine's work.
    std::vector<SimRequest> requests() const;
    // Off: job messages (handshakes, packets, trailers) are no longer kept in requests(); a
    // long job then costs the machine no copy of every packet.
    void log_requests(bool on);
    int accepted() const;
    // The job receiver: fault of the n-th job message (0-based, handshakes, packets and
    // trailers of every head in arrival order, resends included).
    void set_job_fault(int message, JobFault f, uint32_t delay_ms = 0);
    SimJob job(int head) const;
    int job_messages() const;
    // The jobs a head took in whole: the point count of each job whose end trailer came after
    // its handshake (a job cut short, or one still being sent, is not among them).
    std::vector<int> completed_jobs(int head) const;
    // Offsets the transfer adds to every coordinate, removed from what job() shows.
    void set_job_offset(double dx, double dy);

    // The status side. Queries without an entry in the reply table are answered from this.
    void set_status(int head, const SimStatus& st);
    SimStatus status(int head) const;

    // Waits until every reply held back by a late fault has gone out, or ms passed.
    bool wait_replies_sent(uint32_t ms) const;
    // Waits until at least n requests have arrived, or ms passed.
    bool wait_requests(size_t n, uint32_t ms) const;
    // Waits until the request log satisfies pred (called under the simulator's lock), or ms
    // passed; the tests read what the machine received only after it has recorded it.
    bool wait_until(const std::function<bool(const std::vector<SimRequest>&)>& pred, uint32_t ms) const;
    // Called on the simulator's thread for every request (the command-line program prints them).
    void on_request(std::function<void(const SimRequest&)> f);

    void stop();

    // ---- cutter states of the job starts ----
    void set_cutter_script(int head, const SimCutterScript& script);
    // ---- end cutter states of the job starts ----
    // ---- page runs ----
    // The test's word: the head ends the page it runs with this code (4, 49, ...).
    void finish_page(int head, int code);
    // A silent head answers no query (commands and jobs are still taken) until it is ended.
    void set_silent(int head, bool on);
    // Status queries the head has answered since the simulator started.
    int answered(int head) const;
    // ---- end page runs ----

    // ---- label head codes ----
    void set_label_script(int head, const SimLabelScript& script);
    // The pending second code of the last label command now.
    void label_word(int head);
    // ---- end label head codes ----

private:
    // ---- page runs ----
    struct SimRun {
        bool cutting = false;
        int mark = 0;  // the job's point index at its last trailer
        bool silent = false;
        int answered = 0;
    };
    SimRun m_run[4];
    static bool is_status_query(const std::string& text);
    void script_query(int head);  // m_mutex held
    // ---- end page runs ----
    // ---- label head codes ----
    // Called with m_mutex held.
    void label_script_command(int h, const std::string& text);
    void label_script_due(int h);
    SimLabelScript m_label_scripts[4];
    int m_label_next[4] = {-1, -1, -1, -1};
    uint32_t m_label_due[4] = {};
    // ---- end label head codes ----
    // ---- cutter states of the job starts ----
    // Applies a command to the head's scripted state; called with m_mutex held.
    void script_command(int head, const std::string& text);
    void script_job_received(int head);
    SimCutterScript m_scripts[4];
    int m_count_1049[4] = {};
    // ---- end cutter states of the job starts ----
    struct Conn {
        int fd;
        int head;
        int port;
        std::string pending;
        vorn::NetAddr from;
    };
    struct Later {
        uint32_t due;
        int fd;
        bool tcp;
        vorn::NetAddr to;
        std::string bytes;
    };
    void run();
    bool settled() const;
    void wait_settled() const;
    void handle(int fd, bool tcp, int head, int port, std::string_view wire, vorn::NetAddr from);
    bool send_reply(int fd, bool tcp, vorn::NetAddr to, std::string_view bytes);
    void close_conn(int fd);
    // text: the message up to its first NUL.
    bool job_message(int fd, bool tcp, int head, std::string_view wire, std::string_view text, vorn::NetAddr from);
    void read_datagrams();
    void read_connections();
    bool status_reply(int head, const std::string& text, std::string* reply);
    struct Taken {
        size_t offset, length;  // in JobState::taken_bytes
        double dx, dy;          // the offsets when it came
    };
    // The packets taken in are kept as they came and read into points when a test asks for the
    // job: a job of a million points costs the machine a copy of its packets, not 40 MB of
    // points written while the transfer runs. job.plines stays empty here.
    struct JobState {
        bool started = false;
        int last_open = -1;
        std::string last_echo;
        SimJob job;
        std::string taken_bytes;
        std::vector<Taken> taken;
        bool ended = false;          // this job's end trailer came
        std::vector<int> completed;  // kept across handshakes
        // The link whose handshake started the job: a connection, or a UDP sender. While it
        // is open and heard from, the machine takes no job message from any other link.
        bool owner_tcp = false;
        int owner_fd = -1;
        vorn::NetAddr owner_from;
        uint32_t heard = 0;
    };
    // True when a job of another link than (fd, tcp, from) is under way. m_mutex held.
    static bool held_by_other(const JobState& js, int fd, bool tcp, vorn::NetAddr from);

    Options m_opt;
    bool m_ok = true;
    std::string m_error;
    std::vector<std::pair<int, int>> m_udp;        // fd, head
    std::vector<std::tuple<int, int, int>> m_listen;  // fd, head, port
    std::vector<Conn> m_conns;
    std::vector<int> m_fillers;
    std::vector<Later> m_later;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<int> m_handling{0};  // the machine's thread is between its poll and the next
    std::atomic<size_t> m_later_count{0};  // replies held back, as the machine's thread sees them
    // The machine's thread's own buffers, reused from message to message: a job of thousands of
    // packets costs it no allocation per packet.
    struct Loop;
    std::unique_ptr<Loop> m_loop;
    bool m_sockets_changed = true;  // the poll list is rebuilt before the next poll

    mutable std::mutex m_mutex;
    std::vector<int> m_watched;  // the sockets the machine's thread polls
    std::map<std::string, std::string> m_replies;
    std::deque<std::pair<SimFault, uint32_t>> m_faults;
    std::vector<SimRequest> m_log;
    std::atomic<bool> m_log_jobs{true};
    std::function<void(const SimRequest&)> m_hook;
    std::atomic<bool> m_has_hook{false};
    int m_accepted = 0;
    std::map<int, std::pair<JobFault, uint32_t>> m_job_faults;
    int m_job_messages = 0;
    double m_job_dx = 0.01, m_job_dy = 0.01;
    JobState m_jobs[4];
    SimStatus m_status[4];

    // ---- table height ----
public:
    // Head 1's table-height side: "gpr(0)" and "spr(0)" open a transfer, "ghs" tells the grid,
    // "ght(i,j)" reads a point and "sht(i,j,v)" sets one (hundredths of a millimetre). The reply
    // table and the faults above come first.
    struct Height {
        std::string open_reply = "ok";  // to "gpr(0)" and "spr(0)"; empty: no answer
        int ghs[5] = {1000, 800, 100, 80, 1};  // X and Y extents, X and Y steps, map on
        std::map<std::pair<int, int>, int> points;  // read by "ght", written by "sht"
        std::string set_reply = "ok";  // to every "sht"
    };
    void set_height(const Height& h);
    Height height() const;

private:
    bool height_reply(const std::string& text, std::string* reply);  // under m_mutex
    Height m_height;
    // ---- end table height ----

    // ---- parameter blocks ----
public:
    // Head 1's parameter set, after the handshake of the height side: "spr(n,...)" keeps the
    // values of block n, "gpr(n)" answers "gpr(" (or the prefix), n and the kept values, ")";
    // until a set, the values a controller comes with.
    struct Params {
        std::map<int, std::vector<int>> blocks = controller_param_blocks();
        std::string set_reply = "ok";             // to every "spr(n,...)" and "spr(999)"
        std::map<int, std::string> set_replies;   // to the "spr" of one block instead
        std::map<int, std::string> get_replies;   // to "gpr(n)" instead
        std::string get_prefix = "gpr(";          // four characters
    };
    void set_params(const Params& p);
    Params params() const;

private:
    bool params_reply(const std::string& text, std::string* reply);  // under m_mutex
    Params m_params;
    // ---- end parameter blocks ----
};

// Length of the first whole job or text message at the front of a TCP stream, 0 while it is
// incomplete. Binary packets carry no terminator: their records are walked up to the closing
// index and check bytes. Text packets may hold a NUL among their check bytes.
size_t sim_frame_length(std::string_view pending);

// The second controller: a TCP peer that answers the short byte frames, one exchange per
// connection. Bound to a loopback address and port of the test's choosing.
class EthSim {
public:
    EthSim(uint32_t ip, int port);
    ~EthSim();
    EthSim(const EthSim&) = delete;
    EthSim& operator=(const EthSim&) = delete;
    bool ok() const { return m_ok; }
    // Position and status of the printer; the next replies' length or first byte can be forced.
    void set_position(int32_t raw_x, int32_t raw_y, int status);
    void force_reply_length(int n);  // 0: the right length
    void force_first_byte(int b);    // -1: the right byte
    // The frames received; first waits (at most a second) until no connection waits or is
    // being answered, so a test reads what arrived.
    std::vector<std::string> frames() const;

private:
    void run();
    // ---- job starts: command 57 moves the printer to its data; m_mutex held ----
    void apply_move(const std::string& frame);
    bool m_ok = true;
    std::atomic<int> m_busy{0};
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    int32_t m_x = 0, m_y = 0;
    int m_st = 0;
    int m_len = 0;
    int m_first = -1;
    std::vector<std::string> m_frames;
};

// ---- label printer and label head ----
// The label printer: a TCP peer (port 9100 by default) that records the bytes of every
// connection as one frame and answers the status query 10 04 04 with a scripted byte.
class LabelPrinterSim {
public:
    explicit LabelPrinterSim(uint32_t ip, int port = 9100);
    ~LabelPrinterSim();
    LabelPrinterSim(const LabelPrinterSim&) = delete;
    LabelPrinterSim& operator=(const LabelPrinterSim&) = delete;
    bool ok() const { return m_ok; }
    void set_status_byte(int b);  // -1: the query is taken in and never answered
    // Frames of the closed connections; waits (at most a second) until none is open.
    std::vector<std::string> frames() const;

private:
    void run();
    bool m_ok = true;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<int> m_open{0};
    mutable std::mutex m_mutex;
    int m_status = 0x12;
    std::vector<std::string> m_frames;
};

// The label head: one loopback TCP connection whose program end stands for the socket the
// label-head server accepted. The head records what it receives and answers 10 04 05.
class LabelHeadSim {
public:
    explicit LabelHeadSim(uint32_t ip);
    // A client of the label-head server at this address: the program end is what the server
    // accepted (program_socket() is -1).
    explicit LabelHeadSim(vorn::NetAddr server);
    ~LabelHeadSim();
    // The head goes away: its connection is closed.
    void disconnect();
    LabelHeadSim(const LabelHeadSim&) = delete;
    LabelHeadSim& operator=(const LabelHeadSim&) = delete;
    bool ok() const { return m_ok; }
    int program_socket() const { return m_program; }
    void set_status_byte(int b);  // -1: never answered
    // Everything received so far (waits until the program end's data has arrived).
    std::string received() const;
    void clear();

private:
    void run();
    bool m_ok = true;
    int m_program = -1, m_head = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    int m_status = 0x10;
    std::string m_received;
    std::string m_pending;  // bytes since the last status query
};
// ---- end label printer and label head ----

}  // namespace vorn_test
