// The status bar panes and the machine window's lists, as the core sees them: one small sink
// that the main window implements (its calls are message-based, so either thread may call) and
// tests record. With no sink installed there is no window, and the lines go nowhere.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vorn {

// Lists of the machine window; a new line goes in at the top.
enum StatusList : int { kListGeneral = 0, kListHeads = 1 };

class StatusSink {
public:
    virtual ~StatusSink() = default;
    // Status bar pane 1..6 (1 the general line, 2..5 heads 1..4).
    virtual void set_pane(int pane, const std::string& text) = 0;
    // Inserts a line at the top of a machine window list, when that window exists.
    virtual void insert_line(int list, const std::string& text) = 0;
    // True when every list line also goes to standard error (StderrStatus).
    virtual bool writes_stderr() const { return false; }
};

StatusSink* set_status_sink(StatusSink* sink);
// False before the window (or, headless, standard error) takes the lines: a line then goes nowhere.
bool has_status_sink();
// Whether the output lines reach standard error (an unattended run, or no display).
bool status_lines_on_stderr();
void status_pane(int pane, const std::string& text);
void status_list_line(int list, const std::string& text);

// The file the current lines are about (a batch run's start file, the file a hot folder
// read): lines and messages written to standard error name it. Empty: none.
void set_status_subject(const std::string& name);
// "NAME: ", or "" without a subject.
std::string status_subject_prefix();

// Without a display, and in an unattended run: every list line also goes to standard error as
// one line naming its subject, and then to the next sink (the hidden window).
class StderrStatus : public StatusSink {
public:
    explicit StderrStatus(StatusSink* next) : m_next(next) {}
    void set_pane(int pane, const std::string& text) override;
    void insert_line(int list, const std::string& text) override;
    bool writes_stderr() const override { return true; }

private:
    StatusSink* m_next;
};

// What a thread would have shown while it held its output (HeldOutput), in the order it came:
// time-stamped lines (show_status, show_head_line) and message boxes.
struct HeldItem {
    enum Kind { status, head_line, message, log_line } kind;
    std::string text;
    int arg = 0;  // status: plain; head line: the head; message: the box style
    int plain = 0;  // head line: plain
};

// While one lives, the lines and message boxes of its thread are kept in *into instead of
// shown (a box answers its default): work done ahead of its time on a thread of its own shows
// nothing until its result is taken, and then shows it as if done then (show_held).
class HeldOutput {
public:
    explicit HeldOutput(std::vector<HeldItem>* into);
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

private:
    std::vector<HeldItem>* m_outer;
};
// Where the calling thread holds its output, null when it shows it.
std::vector<HeldItem>* held_output();
// Shows held items on the calling thread, each as its call would have, lines stamped now.
void show_held(const std::vector<HeldItem>& items);

// Records what the window would show (tests).
class RecordingStatus : public StatusSink {
public:
    struct Line {
        int where;  // pane number, or list number
        std::string text;
        int language = 0;  // the interface language it was written in
    };
    void set_pane(int pane, const std::string& text) override;
    void insert_line(int list, const std::string& text) override;
    std::vector<Line> panes() const;
    std::vector<Line> lines() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_panes, m_lines;
};

}  // namespace vorn

// Status bar panes: the general line, then one per head.
inline constexpr int kPaneGeneral = 1;
inline int head_pane(int head) { return head + 1; }  // heads 1..4 -> panes 2..5

// The general line: "[%H:%M:%S] " + text into pane 1 and the top of the general list; with
// plain set, the text alone into the pane and nothing into the list.
void show_status(const std::string& text, int plain);
// Head k's line: "k [%H:%M:%S] " + text into pane k + 1 (the text alone with plain), and into
// the head list whatever plain says.
void show_head_line(int head, const std::string& text, int plain);
// The output line of the network code, the readers and many commands.
void show_output_line(const std::string& text);
// A line of the machine link's own exchange (a connect, a reply, a lost packet): time-stamped
// into the general list (the log page, and standard error in an unattended run) only, so the
// status line keeps what the operator acts on.
void show_log_line(const std::string& text);
