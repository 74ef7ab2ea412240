// The one engine object: it owns the drawing, the settings, the undo ring, the lists every
// output is made from and the machine-link state. Bodies live by family in src/engine/ and
// src/operations/; this header stays light so touching one family rebuilds one file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "settings/settings_record.h"

class Cpiece;
class Cpline;
struct MachineQuery;
namespace vorn {
struct NetAddr;
}

class Cengine : public Csettings {
public:
    Cengine();
    ~Cengine();
    Cengine(const Cengine&) = delete;
    Cengine& operator=(const Cengine&) = delete;

    // Messages are English when the language setting is above 1, Chinese otherwise.
    const char* lang_text(const char* en, const char* zh) const { return m_language > 1 ? en : zh; }
    int message(const char* en, const char* zh, int style = 0) const;

    // ==== Drawing, edits and undo ring (geometry helper) ====
    int begin_edit(int kind);
    int end_edit(int tag);

    int m_pending_edit = 0;
    int m_has_arcs = 0;
    // ==== end drawing ====


    // ==== Construction, folders and document lists ====
    std::string m_exe_dir;
    // ==== end construction ====


    // ==== Settings file ====
    // ==== end settings file ====


    // ==== Flow tables, flow files and the language file ====
    // ==== end flows ====


    // ==== Machine link ====
    // Heads are addressed by index 0..3 in commands and by number 1..4 in queries.
    int send_machine_cmd(const char* text, int len, int head);
    int send_machine_text(const std::string& text, int head);   // text and its NUL
    int send_machine_twice(const std::string& text, int head);  // start, pause, cancel buttons
    int connect_timeout(int sock, const vorn::NetAddr& to);
    int close_socket(int sock);
    int send_udp_string(const std::string& text, int a, int b, int c, int d, int port);
    int machine_exchange(const MachineQuery& q, std::vector<int>* values);
    int close_machine_link(int pause_ms);  // "init2" to head 1, then the link closes
    bool link_is_tcp() const { return m_port == 5001 || m_port == 1235; }
    int head_address(int head, uint32_t* ip) const;
    int link_socket(const vorn::NetAddr& to);
    void close_all_links();

    // One persistent TCP link per destination (head, or companion address).
    struct Clink {
        uint32_t ip = 0;
        int port = 0;
        int sock = -1;
    };
    Clink m_links[8];
    std::atomic<int> m_sock{-1};          // the link used last
    std::atomic<int> m_sock_connected{0};  // 1 while a persistent link is up
    std::atomic<int> m_link_busy{0};
    std::atomic<int> m_head_timeout[4]{};
    std::recursive_mutex m_link_lock;      // one exchange at a time on the shared links
    int m_job_pieces = 0;
    int m_job_plines = 0;
    std::string m_file_path;
    std::string m_log_dir;
    // ==== end machine link ====
};

extern Cengine theEngine;
