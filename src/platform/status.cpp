// The status sink and the time-stamped lines the core writes through it.
#include "platform/status.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "platform/message.h"
#include "platform/own_texts.h"
#include "platform/text.h"

namespace vorn {
namespace {
// Not owned: nothing here deletes a sink, and the atomic guards only the pointer, so a sink must
// outlive every call that may have loaded it.
std::atomic<StatusSink*> g_status_sink{nullptr};
std::mutex g_subject_mutex;
std::string g_subject;
// One per thread, so holding output on a worker leaves the lines of other threads showing as
// usual.
thread_local std::vector<HeldItem>* t_held = nullptr;
}  // namespace

// Guards nest: each remembers the target it replaced and its destructor puts that back, so they
// must end in reverse order, on the thread that made them.
HeldOutput::HeldOutput(std::vector<HeldItem>* into) : m_outer(t_held) { t_held = into; }
HeldOutput::~HeldOutput() { t_held = m_outer; }

std::vector<HeldItem>* held_output() { return t_held; }

void set_status_subject(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_subject_mutex);
    // Breaks are escaped here, so a file name holding a line feed cannot split the standard error
    // line it prefixes.
    g_subject = printable(name);
}

std::string status_subject_prefix() {
    std::lock_guard<std::mutex> lock(g_subject_mutex);
    return g_subject.empty() ? std::string() : g_subject + ": ";
}

void StderrStatus::set_pane(int pane, const std::string& text) {
    if (m_next) m_next->set_pane(pane, text);
}

void StderrStatus::insert_line(int list, const std::string& text) {
    // Folding the text keeps one call to one line: subject "a.plt" and text "lost\nretry" give
    // "vorn: a.plt: lost retry". The next sink still gets the text with its breaks.
    std::fprintf(stderr, "vorn: %s%s\n", status_subject_prefix().c_str(), one_line(text).c_str());
    if (m_next) m_next->insert_line(list, text);
}

// Hands back the sink it replaces, so a caller can reinstall that one later.
StatusSink* set_status_sink(StatusSink* sink) { return g_status_sink.exchange(sink); }

bool has_status_sink() { return g_status_sink.load() != nullptr; }

bool status_lines_on_stderr() {
    StatusSink* s = g_status_sink.load();
    return s && s->writes_stderr();
}

// Every line passes here on its way to the window and standard error: a machine's reply or a
// file's name inside it cannot act on a terminal or leave a byte the window cannot show.
void status_pane(int pane, const std::string& text) {
    // The pointer is loaded once, so the null test and the call see the same sink even if another
    // thread swaps it in between.
    if (StatusSink* s = g_status_sink.load()) s->set_pane(pane, printable(text, Breaks::kept));
}

void status_list_line(int list, const std::string& text) {
    if (StatusSink* s = g_status_sink.load()) s->insert_line(list, printable(text, Breaks::kept));
}

void RecordingStatus::set_pane(int pane, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panes.push_back({pane, text, interface_language()});
}

void RecordingStatus::insert_line(int list, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back({list, text, interface_language()});
}

std::vector<RecordingStatus::Line> RecordingStatus::panes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_panes;
}

std::vector<RecordingStatus::Line> RecordingStatus::lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

}  // namespace vorn

namespace {

// "[%H:%M:%S] " of the local time now.
std::string clock_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The _r form fills this local tm; localtime's shared buffer could be overwritten by another
    // thread.
    localtime_r(&now, &tm);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, "[%H:%M:%S] ", &tm);
    return std::string(buf, n);
}

}  // namespace

void show_status(const std::string& text, int plain) {
    if (auto* held = vorn::held_output()) {
        // Kept without a stamp, as show_held comes back through this function and the time is
        // added then.
        held->push_back({vorn::HeldItem::status, text, plain});
        return;
    }
    if (plain) {
        vorn::status_pane(kPaneGeneral, text);
        return;
    }
    // Stamped once, so pane and list cannot differ by a second.
    std::string line = clock_stamp() + text;
    vorn::status_pane(kPaneGeneral, line);
    vorn::status_list_line(vorn::kListGeneral, line);
}

void show_head_line(int head, const std::string& text, int plain) {
    if (auto* held = vorn::held_output()) {
        held->push_back({vorn::HeldItem::head_line, text, head, plain});
        return;
    }
    std::string line = std::to_string(head) + " " + clock_stamp() + text;
    // Head 2 writes "2 [14:05:09] text" to pane 3; plain shortens only the pane.
    vorn::status_pane(head_pane(head), plain ? text : line);
    vorn::status_list_line(vorn::kListHeads, line);
}

void show_output_line(const std::string& text) { show_status(text, 0); }

void show_log_line(const std::string& text) {
    if (auto* held = vorn::held_output()) {
        held->push_back({vorn::HeldItem::log_line, text});
        return;
    }
    vorn::status_list_line(vorn::kListGeneral, clock_stamp() + text);
}

// Replay uses the ordinary entry points, so a calling thread that is itself holding collects the
// lines again in its own vector. That vector must not be items, since appending would invalidate
// this loop.
void vorn::show_held(const std::vector<HeldItem>& items) {
    for (const HeldItem& h : items) {
        switch (h.kind) {
        case HeldItem::status: show_status(h.text, h.arg); break;
        case HeldItem::head_line: show_head_line(h.arg, h.text, h.plain); break;
        case HeldItem::message: message_box(h.text, h.arg); break;
        case HeldItem::log_line: show_log_line(h.text); break;
        }
    }
}
