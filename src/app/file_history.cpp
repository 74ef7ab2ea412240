// The file history store: reading it into the list when the page is made, and mirroring the
// list's first entries into it after every change.
#include "app/file_history.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/write_report.h"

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

namespace {

// The list being saved, whole in one file written atomically before the numbered files and
// removed after them: a kill between two numbered files would otherwise leave a mix of the old
// list and the new one. While it stands it is the list; the next read finishes its save.
std::string journal_path(const Cengine& e) { return join_path(e.m_log_dir, "history.new"); }

// The mark, then each entry in UTF-16LE ended by a zero unit (no path holds one).
std::string journal_bytes(const std::vector<std::string>& list) {
    std::string out = "\xFF\xFE";
    for (size_t n = 0; n < list.size() && n < static_cast<size_t>(kHistoryFiles); ++n)
        out += utf8_to_utf16le(list[n]) + std::string(2, '\0');
    return out;
}

// The entries a journal holds, each as its numbered file would give it back; false when
// there is no whole journal (its last entry unended: not written by us).
bool read_journal(const std::string& path, std::vector<std::string>* list) {
    std::string bytes;
    if (read_file(path, &bytes, size_t(kHistoryFiles) * (kHistoryEntryBytes + 2) * 4 + 2) != ReadResult::ok) return false;
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0 || bytes.size() % 2) return false;
    std::vector<std::string> out;
    size_t from = 2;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] != 0 || bytes[i + 1] != 0) continue;
        if (i > from && out.size() < static_cast<size_t>(kHistoryFiles))
            out.push_back(history_entry_text("\xFF\xFE" + bytes.substr(from, i - from)));
        from = i + 2;
    }
    if (from != bytes.size()) return false;
    *list = std::move(out);
    return true;
}

// The numbered files for the list; false when one could not be written (*failed names it).
bool write_store_files(const Cengine& e, const std::vector<std::string>& list, std::string* failed) {
    for (int n = 0; n < kHistoryFiles; ++n) {
        const std::string path = store_path(e, n);
        if (n < static_cast<int>(list.size())) {
            if (!write_file_atomic(path, "\xFF\xFE" + utf8_to_utf16le(list[n]))) {
                *failed = path;
                return false;
            }
        } else {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
    return true;
}

}  // namespace

int SyncHistoryFiles(Cengine& e, std::vector<std::string>& list, int write) {
    if (!e.m_history_on) return 1;
    if (!dir_exists(e.m_log_dir) && !make_dir(e.m_log_dir))
        vorn::message_box(vorn::own_format(vorn::Own::log_folder_failed, e.m_log_dir.c_str(), std::strerror(errno)));
    const std::string journal = journal_path(e);
    if (write) {
        std::string failed = journal;
        if (!write_file_atomic(journal, journal_bytes(list)) || !write_store_files(e, list, &failed)) {
            // The history goes off (as it always has) but never in silence: the operator would
            // find it empty later and not know why.
            const int err = errno;
            e.m_history_on = 0;
            tell_operator(own_format(Own::history_off, failed.c_str(), std::strerror(err)));
            return 0;
        }
        std::error_code ec;
        std::filesystem::remove(journal, ec);
        return 0;
    }
    // A save that was cut short: its list is the history, and its files are finished now.
    if (std::vector<std::string> saved; read_journal(journal, &saved)) {
        if (std::string failed; write_store_files(e, saved, &failed)) {
            std::error_code ec;
            std::filesystem::remove(journal, ec);
        }
        list.insert(list.end(), saved.begin(), saved.end());
        return 0;
    }
    for (int n = 0; n < kHistoryFiles; ++n) {
        bool found = false;
        const std::string bytes = read_store_file(e, store_path(e, n), &found);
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
