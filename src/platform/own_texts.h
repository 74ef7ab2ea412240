// Texts of this program's own making (refusals of typed values, status lines, terminal lines),
// each kept in English and in Chinese in one table, so that none is left in one language. The
// engine tells the interface language; the layers below it ask here.
#pragma once

#include <string>

#include "platform/text.h"

namespace vorn {

enum class Own : int {
    enter_number,
    enter_integer,
    enter_unsigned,
    enter_number_between,   // %g %g
    enter_integer_between,  // %d %d
    enter_whole_between,    // %g %g: a whole number whose bounds are kept as doubles
    folder_failed,           // %s %s: the folder, the reason
    lines_held_back,         // %d
    left_out_outside,        // %s %s: the polylines and the points, counted as the language counts
    left_out_on_unsent_page, // %s %s %s: a separator, then the same
    label_refused,           // %d %d %s, then the peer's address
    label_accept_error,      // %d %d
    label_idle_closed,       // %d
    label_no_descriptor,
    label_enough_open,
    option_unknown,          // %s
    option_beside_file,      // %s
    argument_ignored,        // %s
    usage,
    reading,                 // %s: the file's name
    read_cancelled,
    jog_needs_feedback,
    jog_needs_machine_window,
    jog_off_in_special_mode,
    board_no_page_run,
    page_run_cancelled,
    sent_in_part,            // %s: what was left out and why
    job_box_not_sent,
    terminal_progress,       // %s %lld %lld %d
    write_failed,            // %s %s: the file, the reason
    log_not_regular,         // %s: the log's path
    history_off,             // %s %s: the file, the reason
    program_dir_read_only,   // %s: the folder
    lock_failed,             // %s %s: the lock file, the reason
    quit_needs_mode_2,
    quit_unless_unreadable,  // added to quit_needs_mode_2 when a file is to open
    feedback_log_off,        // added to a failed write of the feedback log
    head_silent_run_ended,   // %d: the head
    optimise_took,           // %d: milliseconds
    flow_took,               // %d: milliseconds
    send_stopped,
    send_failed,             // %s: the first cause, whose text carries its error's number where it has one
    send_failed_unnamed,     // a send that failed without naming why
    log_folder_failed,       // %s %s: the folder, the reason
    log_copy_left_out,       // added to log_folder_failed on a send: the copy and the log line
    log_copy_left_out_kept,  // %s: the same, the send log going to the day folder kept
    count
};

struct OwnText {
    const char* en;
    const char* zh;
};

// The whole table, in the order of Own, for those who walk it.
const OwnText* own_texts();

// Chinese for the languages 0 and 1, English for 2 and above, as every message of the program.
std::string own_text(Own id, int language);
// The same in the interface's language of the moment.
std::string own_text(Own id);
int interface_language();

// The language the locale asks for messages (LC_ALL, LC_MESSAGES, LANG in the C library's order:
// the first one set decides; "zh..." is Chinese): 0 for Chinese, else 2. What is printed before
// any program folder is read (usage, version) follows it.
int locale_language();

// The engine installs the function that answers its language; without one it is English.
void set_language_source(int (*source)());

// An own text with printf conversions, filled in the C locale. The table's test holds the
// conversions of both languages to the same list.
template <typename... Args>
std::string own_format_for(int language, Own id, Args... args) {
    return c_format(own_text(id, language).c_str(), args...);
}
template <typename... Args>
std::string own_format(Own id, Args... args) {
    return own_format_for(interface_language(), id, args...);
}

}  // namespace vorn
