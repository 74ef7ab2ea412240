// The side panel's file history as stored: one numbered file per entry ("0.txt" the newest)
// in the log folder, each the byte-order mark FF FE and the path in UTF-16LE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Cengine;

namespace vorn {

constexpr int kHistoryFiles = 15;
// The entry text a store file holds: its first 8190 bytes after the byte-order mark at most,
// so 4095 UTF-16 units, never ending in half a character.
constexpr size_t kHistoryEntryBytes = 8190;

// The entry a store file's bytes (mark included) give; "" for a file of 2 bytes or less.
std::string history_entry_text(std::string_view bytes);

// Writes (write 1) the first 15 entries into the store and deletes the files beyond them, or
// reads (write 0) the store's entries onto the end of list. 1 without touching anything when
// history_on is off; else 0, also when a file could not be written (history_on then goes off,
// and the output line says so with the file and the reason).
int SyncHistoryFiles(Cengine& e, std::vector<std::string>& list, int write);

// An opened file goes to the top of the list and the list is stored, unless it is already the
// first entry (an equal path further down is added again). True when it was added.
bool add_history_entry(Cengine& e, std::vector<std::string>& list, const std::string& path);

}  // namespace vorn
