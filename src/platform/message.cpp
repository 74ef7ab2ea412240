/*
 * Routes each message to the first taker: the thread's held output, then its innermost
 * KeptMessages unless it is a question, then the installed sink, and without a sink the queue.
 * Held, kept and queued messages are answered at once with the default. g_mutex guards the sink
 * pointer, the log switch and the queue, while t_kept is per thread and needs no lock. BoxGate and
 * RecordingSink each lock a mutex of their own.
 */
#include "platform/message.h"

#include <cstdio>
#include <mutex>

#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"

namespace vorn {
namespace {

std::mutex g_mutex;
MessageSink* g_message_sink = nullptr;
bool g_log = false;
std::vector<std::pair<std::string, int>> g_queue;
thread_local KeptMessages* t_kept = nullptr;

int default_answer(int style) { return style == kMsgYesNo ? kAnswerNo : kAnswerOk; }
bool is_question(int style) { return style == kMsgYesNo || style == kMsgOkCancel; }

}  // namespace

int message_box(const std::string& shown, int style) {
    // Comes before printable, so the held item keeps the raw text; even a question gets its
    // default here.
    if (auto* held = held_output()) {
        held->push_back({HeldItem::message, shown, style});
        return default_answer(style);
    }
    // As the status lines: a box or standard error shows only printable text.
    const std::string text = printable(shown, Breaks::kept);
    if (t_kept && !is_question(style)) {
        t_kept->kept.emplace_back(text, style);
        return kAnswerOk;
    }
    // The pointer is copied under the lock, but show runs after its release: a box may wait long,
    // and a sink that raises a message itself would deadlock on this mutex.
    MessageSink* sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_message_sink;
        if (!sink) {
            if (g_log) message_to_stderr(text);
            // A bounded queue: a headless run that raises thousands of messages keeps the first ones.
            if (g_queue.size() < 1000) g_queue.emplace_back(text, style);
            return default_answer(style);
        }
    }
    return sink->show(text, style);
}

MessageSink* set_message_sink(MessageSink* sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageSink* old = g_message_sink;
    g_message_sink = sink;
    return old;
}

std::vector<std::pair<std::string, int>> take_queued_messages() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::pair<std::string, int>> out;
    out.swap(g_queue);
    return out;
}

void set_message_log_to_stderr(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log = on;
}

void message_to_stderr(const std::string& text) {
    std::fprintf(stderr, "vorn: %s%s\n", status_subject_prefix().c_str(), one_line(text).c_str());
}

int operator_box(const std::string& text, int style) {
    // A thread that holds its output shows it later, through its own sink.
    if (!held_output()) {
        // The lock must end with this block, because message_box takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_message_sink || !g_message_sink->shows_boxes()) return default_answer(style);
    }
    return message_box(text, style);
}

int UnattendedSink::show(const std::string& text, int style) {
    const std::string line = one_line(text);
    if (has_status_sink()) show_output_line(line);
    if (!status_lines_on_stderr()) message_to_stderr(line);
    return default_answer(style);
}

// Instances form a stack through m_outer, so they must end in reverse order on the thread that
// made them.
KeptMessages::KeptMessages() : m_outer(t_kept) { t_kept = this; }
KeptMessages::~KeptMessages() { t_kept = m_outer; }

bool BoxGate::enter(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // With 16 texts present a 17th is refused; below that, insert reports false for a duplicate.
    // Call leave only after enter returned true, or the entry of a box still open is erased.
    if (m_texts.size() >= kMaxWaiting) return false;
    return m_texts.insert(text).second;
}

void BoxGate::leave(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.erase(text);
}

size_t BoxGate::waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_texts.size();
}

int RecordingSink::show(const std::string& text, int style) {
    std::lock_guard<std::mutex> lock(m_mutex);
    shown.push_back({text, style, interface_language()});
    if (answers.empty()) return default_answer(style);
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
}

bool RecordingSink::saw(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& e : shown)
        if (e.text == text) return true;
    return false;
}

}  // namespace vorn
