// The label head's steps from piece to piece (one call per timer-3 tick while a label job
// runs) and the label content of each item. The waits are variables so tests can shorten
// them; the program never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Cengine;

struct LabelStepTiming {
    uint32_t aim_wait_ms = 800;   // at the label position before the label command
    uint32_t repeat_ms = 240;     // the label command again while the head stays at the position
    uint32_t timeout_ms = 8000;   // no step for this long ends the job
};
extern LabelStepTiming g_label_step_timing;

// The longest label text handed to the printer, in system-code-page bytes.
inline constexpr size_t kLabelContentMax = 999;

// The label position of item (a piece for run types below 100, a remark for 100..199) in the
// head's unit of 0.01 mm; false when the run type has no such item.
bool label_position(Cengine& e, int run_type, int item, double* x, double* y);
// The label text of the running job's current item (UTF-8); *type_ok false when the run type
// has no content (the text is then empty).
std::string label_content(Cengine& e, bool* type_ok);
// gbk cut to at most max bytes, ending on a whole character.
std::string gbk_prefix(const std::string& gbk, size_t max);

// The messages every label user shares: a label type without content, and a label head that
// is not connected exactly once. The English text in *en, the Chinese in *zh.
void label_type_texts(int type, std::string* en, std::string* zh);
void label_link_texts(const Cengine& e, std::string* en, std::string* zh);

// Builds the current item's label and prints it; any failure stops the job after its
// message. *label_tick becomes now.
int send_label_content(Cengine& e, uint32_t* label_tick);
// One tick of the label head's steps by head 1's feedback code. *label_tick is the time of
// the last step (the time-out counts from it), *repeat_tick of the last label command.
void label_step(Cengine& e, uint32_t* label_tick, uint32_t* repeat_tick);
