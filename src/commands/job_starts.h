// The waits of the machine job starts (job_starts.cpp) and the folders the inkjet programs
// share with vorn. The waits are variables so tests can shorten them; the program never does.
#pragma once

#include <cstdint>
#include <string>

struct JobStartTiming {
    uint32_t start_wait_ms = 2000;      // the cut start waits this long for the cutter to run
    uint32_t position_wait_ms = 20000;  // the cutter's move to the print start
    uint32_t received_wait_ms = 10000;  // feedback 8 after the registered job was sent
    uint32_t switch_wait_ms = 6000;     // the switch to the printer (print)
    uint32_t switch_cut_wait_ms = 9000; // the switch to the printer (print and cut)
    int output_tries = 150;             // looks for the print unit's output file ...
    int output_step_ms = 200;           // ... this far apart
    int label_feedback_ms = 300;        // a label position command's answer
};
extern JobStartTiming g_job_start_timing;

class Cengine;
// Queries a head, once more after a pause when the first query fails; true when one answered.
bool link_cutter(Cengine& e, int head, int kind, int pause_ms);
// The label head needs a board of 6240527 to 7000000; false after the message.
bool label_board_ok(const Cengine& e);

// A fixed Windows folder of the inkjet programs ("c:\hpfile\") as a folder below the program
// folder: the drive letter in lower case, then the path, backslashes as slashes
// ("<program folder>/c/hpfile/").
std::string drive_folder(const std::string& windows_form);
