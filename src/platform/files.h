// Files and folders: bounded reads, writes through a temporary file and a rename, the program
// folder, and the Windows-form folder settings (".\file\") that stored settings keep.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

// not_regular: a FIFO, socket, device or folder, refused before a byte is read.
enum class ReadResult { ok, missing, too_large, failed, not_regular };

// The one door every file read goes through. Opens the file read-only and without blocking (a
// FIFO with no writer or a device would hold an ordinary open, or its first read, for ever),
// checks it is a regular file, then gives *fd (blocking again) and *size on ok; a missing,
// unreadable, non-regular or larger file is refused and nothing stays open.
ReadResult open_for_reading(const std::string& path, size_t max_bytes, int* fd, size_t* size);

// What open_for_reading would answer for path (any size), the file closed again: a reader that
// hands the path to a library or another program asks this first.
ReadResult probe_for_reading(const std::string& path);

// The refusal of a file that is not a regular one, naming it: "not a regular file: PATH", or
// its Chinese form.
std::string not_regular_text(const std::string& path, bool chinese);

// Reads a whole file opened read-only. Files larger than max_bytes are refused, never truncated.
ReadResult read_file(const std::string& path, std::string* out, size_t max_bytes = size_t(1) << 30);

// Reads at most max_bytes from the start of a file of any size: the stored records of a fixed
// size (history entries, registers, parameter sets), whose longer files give their beginning.
ReadResult read_file_start(const std::string& path, std::string* out, size_t max_bytes);

// Writes bytes to path through a temporary file of this writer ("path.tmp~<pid>.<n>"), synced,
// and a rename, so a crash mid-write, or another writer of the same file, leaves either the old
// file or a new one whole. Returns false when the file cannot be written.
// A writer that finds a temporary file of its target left by a process that no longer runs
// (killed mid-write) removes it first.
bool write_file_atomic(const std::string& path, std::string_view bytes);

enum class AppendResult { ok, not_regular, failed };

// Appends one record to a log file (made when missing), with header before it when the file
// is empty, in a single write. The file is opened without blocking and only as a regular file
// (a FIFO in its place would hold the run until a reader came). A write that is cut short (a
// full disk) is taken back by cutting the file to its earlier length, so the log never holds
// half a record that the next one would be glued to. On failed, *err holds the errno.
AppendResult append_record(const std::string& path, std::string_view header, std::string_view record,
                           int* err);

// Removes the temporary files of write_file_atomic ("NAME.tmp~PID.N") in dir, and in its
// folders down to depth levels, whose process no longer runs; with target, only those of that
// file name. Returns how many went. This process's own are left to it.
int remove_stale_temporaries(const std::string& dir, std::string_view target = {}, int depth = 0);

// False when no file can be made in dir: a read-only file system or no write permission.
bool folder_writable(const std::string& dir);

// Why bytes cannot be written to a new file in dir (written, synced and removed again): its
// errno (a full disk, a quota, a read-only file system, EFBIG past the file size this process
// may write), 0 when they can. What another program that wrote there failed on, when the
// program does not say.
int folder_write_error(const std::string& dir, size_t bytes);

bool file_exists(const std::string& path);
bool dir_exists(const std::string& path);
// Creates one folder, not its parents (as the stored folder settings expect). True when it
// exists afterwards.
bool make_dir(const std::string& path);

// The program folder with a trailing '/': $VORN_HOME when set, else ~/.local/share/vorn;
// created (with its parents) when missing.
std::string program_dir();

// A stored folder or file setting in Windows form turned into a Linux path: ".\" and "./"
// resolve against base (a folder ending in '/'), backslashes become slashes.
std::string resolve_setting_path(std::string_view setting, const std::string& base);

// Joins a folder (with or without trailing separator) and a name.
std::string join_path(const std::string& dir, std::string_view name);

}  // namespace vorn
