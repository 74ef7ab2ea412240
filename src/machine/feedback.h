// What a head reports (its feedback code) as text in the current language, the time-stamped
// status lines of the main window's panes and the machine window's lists, and the daily CSV
// feedback log. The window shows what it is handed through vorn::StatusSink (platform/status.h).
#pragma once

#include <ctime>
#include <string>

class Cengine;

// Status bar panes: the general line, then one per head.
inline constexpr int kPaneGeneral = 1;
inline int head_pane(int head) { return head + 1; }  // heads 1..4 -> panes 2..5

// The text of one feedback code. pieces, plines and path are the job's (codes 4 and 8);
// n holds the four numbers of code 69. Codes without a text read "fbk%d".
std::string feedback_text(int code, bool english, int beams, int pieces, int plines,
                          const std::string& path, const int n[4]);

// The general line: "[%H:%M:%S] " + text into pane 1 and the top of the general list; with
// plain set, the text alone into the pane and nothing into the list.
void show_status(const std::string& text, int plain);
// Head k's line: "k [%H:%M:%S] " + text into pane k + 1 (the text alone with plain), and into
// the head list whatever plain says.
void show_head_line(int head, const std::string& text, int plain);
// The output line of the network code and of many commands.
void show_output_line(const std::string& text);
// What a read brought in, for the unattended runs' output: polylines, points and extents.
std::string drawing_summary(Cengine& e);

// The main window's feedback members: the work counter and its switch; the log is opened for
// each line.
class FeedbackLog {
public:
    // Shows one feedback of head 1..4 and logs it. 1 when the line could not be logged (and
    // that was named), else 0.
    int ShowFeedback(int code, int head, int n1 = 0, int n2 = 0, int n3 = 0, int n4 = 0);
    int show_feedback_at(std::time_t now, int code, int head, const int n[4]);

    int m_work_count = 0;   // code-8 feedbacks since the window was made
    int m_count_switch = 0;  // set at window creation for special handling 1
};
