// What a head reports (its feedback code) as text in the current language, the summary line of
// a read, and the daily CSV feedback log. The time-stamped status lines these write are
// platform/status.h's.
#pragma once

#include <ctime>
#include <string>

#include "platform/status.h"

class Cengine;

// The text of one feedback code. pieces, plines and path are the job's (codes 4 and 8);
// n holds the four numbers of code 69. Codes without a text read "fbk%d".
std::string feedback_text(int code, bool english, int beams, int pieces, int plines,
                          const std::string& path, const int n[4]);

// What a read brought in, for the unattended runs' output: polylines, points and extents. A
// caller that has just measured the drawing (Cengine::update_extents) says so, and the
// extents are taken as they stand rather than measured a second time.
std::string drawing_summary(Cengine& e, bool measured = false);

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
