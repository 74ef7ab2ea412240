// Failed writes of the program's own files (logs, copies, the history, flows, settings) named
// on the output line, so without a display on standard error too. Each file is named once
// while it keeps failing: a full disk would otherwise repeat one line at every save.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Names the failure of path (err: its errno) once, until the file is written again
// (write_reported(path, true)). Returns ok, so a call can stand in for the condition.
bool write_reported(const std::string& path, bool ok, int err = 0);

// write_file_atomic, its failure named.
bool write_file_reported(const std::string& path, std::string_view bytes);

// Appends one record to a log (append_record), named when it cannot: a file that is not a
// regular one (its log skipped), or a write that failed or was cut short; then, when given,
// says what follows ("; the log is now off"). Returns ok.
bool append_log_reported(const std::string& path, std::string_view header, std::string_view record,
                         const std::string& then = {});

// The text of a failed write in the interface language: "cannot write PATH: REASON".
std::string write_failed_text(const std::string& path, int err);

// A line on the output line; before that exists (settings and language files are written while
// the engine is built), a message, which waits for the window or goes to standard error.
void tell_operator(const std::string& text);

// The program folder when it cannot be written (said once at start): failures of the files
// below it are not named one by one. Empty: none.
void set_read_only_folder(const std::string& dir);
bool in_read_only_folder(const std::string& path);

// Forgets which files were named (tests start each case afresh).
void reset_write_reports();

}  // namespace vorn
