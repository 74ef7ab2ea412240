#include "platform/status.h"

#include <atomic>

namespace vorn {
namespace {
std::atomic<StatusSink*> g_sink{nullptr};
}  // namespace

StatusSink* set_status_sink(StatusSink* sink) { return g_sink.exchange(sink); }

void status_pane(int pane, const std::string& text) {
    if (StatusSink* s = g_sink.load()) s->set_pane(pane, text);
}

void status_list_line(int list, const std::string& text) {
    if (StatusSink* s = g_sink.load()) s->insert_line(list, text);
}

void RecordingStatus::set_pane(int pane, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_panes.push_back({pane, text});
}

void RecordingStatus::insert_line(int list, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back({list, text});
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
