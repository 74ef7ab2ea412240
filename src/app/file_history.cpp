// The file history store: reading it into the list when the page is made, and mirroring the
// list's first entries into it after every change.
#include "app/file_history.h"

#include <filesystem>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vorn {
namespace {

std::string store_path(const Cengine& e, int n) { return join_path(e.m_log_dir, std::to_string(n) + ".txt"); }

// The mark and at most kHistoryEntryBytes after it: a longer file (no writer of ours makes
// one) gives its beginning instead of being read past the entry's buffer. A FIFO or any other
// file that is not a regular one is named and left.
std::string read_store_file(Cengine& e, const std::string& path, bool* found) {
    std::string bytes;
    ReadResult r = read_file_start(path, &bytes, kHistoryEntryBytes + 2);
    if (r == ReadResult::not_regular) e.message(not_regular_text(path, false).c_str(), not_regular_text(path, true).c_str());
    *found = r == ReadResult::ok;
    return *found ? bytes : std::string();
}

}  // namespace

std::string history_entry_text(std::string_view bytes) {
    if (bytes.size() <= 2) return {};
    std::string_view text = bytes.substr(2, kHistoryEntryBytes);
    if (text.size() % 2) text.remove_suffix(1);
    // A lead surrogate at the end lost its partner to the cut.
    if (text.size() >= 2) {
        const unsigned hi = static_cast<unsigned char>(text[text.size() - 1]);
        if (hi >= 0xD8 && hi <= 0xDB) text.remove_suffix(2);
    }
    return utf16le_to_utf8(text);
}

int SyncHistoryFiles(Cengine& e, std::vector<std::string>& list, int write) {
    if (!e.m_history_on) return 1;
    if (!dir_exists(e.m_log_dir) && !make_dir(e.m_log_dir))
        e.message("Couldn't create log directory.", "Couldn't create log directory.");
    for (int n = 0; n < kHistoryFiles; ++n) {
        const std::string path = store_path(e, n);
        if (write) {
            if (n < static_cast<int>(list.size())) {
                if (!write_file_atomic(path, "\xFF\xFE" + utf8_to_utf16le(list[n]))) {
                    e.m_history_on = 0;
                    return 0;
                }
            } else {
                std::error_code ec;
                std::filesystem::remove(path, ec);
            }
            continue;
        }
        bool found = false;
        const std::string bytes = read_store_file(e, path, &found);
        if (found && bytes.size() > 2) list.push_back(history_entry_text(bytes));
    }
    return 0;
}

bool add_history_entry(Cengine& e, std::vector<std::string>& list, const std::string& path) {
    if (!list.empty() && list.front() == path) return false;
    list.insert(list.begin(), path);
    SyncHistoryFiles(e, list, 1);
    return true;
}

}  // namespace vorn
