// Message boxes without a window system: every message goes to one sink. The windows install
// a sink that shows a box; tests install a recording one; before either exists, messages queue.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vorn {

// Box styles, as the callers ask for them.
enum MsgStyle : int {
    kMsgInfo = 0,
    kMsgWarning = 1,
    kMsgError = 2,
    kMsgYesNo = 3,  // a question: answers kAnswerYes or kAnswerNo
    kMsgOkCancel = 4,
    // A failure of the machine link: shown in a box that leaves the window at work (polls,
    // jogs, the operator's next try), since a box waiting for OK would hold all of them.
    kMsgNotice = 5,
};
enum MsgAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual int show(const std::string& text, int style) = 0;
    // False where nobody reads boxes (an unattended run): its output line is its record.
    virtual bool shows_boxes() const { return true; }
};

// Shows text through the current sink and returns its answer. With no sink installed the
// message is queued (and written to stderr when running headless) and the answer is the
// safe default: OK, or No for a question.
int message_box(const std::string& text, int style = kMsgInfo);

// Installs a sink (nullptr: back to queueing). Returns the previous one.
MessageSink* set_message_sink(MessageSink* sink);

// Messages raised before any sink existed, oldest first; taking them empties the queue.
std::vector<std::pair<std::string, int>> take_queued_messages();

// Headless runs log queued messages to stderr instead of keeping them for a window.
void set_message_log_to_stderr(bool on);

// Writes a message to standard error as one line, "vorn: SUBJECT: text" (status_subject_prefix):
// no blank line and no trailing blank, however the box would break it.
void message_to_stderr(const std::string& text);

// Shows text in a box only where an operator reads boxes, for a cause the output line has just
// named: an unattended run or a run without a window has said it there already. Returns the
// box's answer, or the safe default when none was shown.
int operator_box(const std::string& text, int style = kMsgInfo);

// The sink of an unattended run ("/m", "/f" or "/q"), display or not: nobody is there to answer
// a box, and a box that waits would hold the run for good. What the box would say goes to the
// output line, and to standard error where the output lines do not go there already, as one
// line; a question takes its safe default (OK, No), and the run goes on.
class UnattendedSink : public MessageSink {
public:
    int show(const std::string& text, int style) override;
    bool shows_boxes() const override { return false; }
};

// While one lives, the messages (not the questions) raised on its thread are kept, in order,
// instead of shown: work that ends with one outcome line names the first of them as its cause
// and then shows them itself. The innermost one keeps.
class KeptMessages {
public:
    KeptMessages();
    ~KeptMessages();
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;
    std::vector<std::pair<std::string, int>> kept;

private:
    KeptMessages* m_outer;
};

// The notices a window has open or waiting to open. A poll that fails every 80 ms raises the
// same notice again and again: while one box of that text is open or queued, the next is not
// admitted (the window puts it on the status line instead), and at most kMaxWaiting different
// notices wait at once, so the queue of the worker's messages stays bounded.
class BoxGate {
public:
    static constexpr size_t kMaxWaiting = 16;
    bool enter(const std::string& text);  // false: the same text is open or waiting, or too many
    void leave(const std::string& text);  // its box has closed
    size_t waiting() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_texts;
};

// A sink that records every message and answers from a script (tests). The machine poll raises
// its notices on its own thread, so a message may arrive while the main thread shows another.
class RecordingSink : public MessageSink {
public:
    struct Entry {
        std::string text;
        int style;
        int language = 0;  // the interface language it was shown in
    };
    std::vector<Entry> shown;
    std::vector<int> answers;  // consumed front to back; when empty, OK / No
    int show(const std::string& text, int style) override;
    bool saw(const std::string& text) const;

private:
    mutable std::mutex m_mutex;
};

}  // namespace vorn
