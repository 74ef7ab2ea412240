// The controller's parameter set: the 157 values of head 1's machine configuration, their
// ".par" file, the blocks that carry them to and from the controller, and the layout the
// parameter dialog shows them in. The exchange itself is param_exchange.cpp; the dialog is
// ui/param_dlg.*.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Values 1 to 157 by their position in the ".par" file; value 1 is the file version.
inline constexpr int kParCount = 157;
inline constexpr size_t kParFileSize = 872;  // 96 int32 and 61 doubles
// The two board fields the dialog shows beside the set; the controller keeps them elsewhere.
inline constexpr int kParBoardId = -1;
inline constexpr int kParBoardDate = -2;

enum class ParKind : uint8_t { version, i32, f64, list, reserved };
ParKind par_kind(int pos);
inline bool par_is_double(int pos) { return par_kind(pos) == ParKind::f64; }

struct MachineParams {
    MachineParams();
    int32_t ints[kParCount + 1] = {};  // positions of int32 kinds
    double dbls[kParCount + 1] = {};   // positions of doubles
};

// The parameter-set version a board takes, from its date code: 1, 2 or 3.
int param_set_version(int board_date);

// ".par" bytes into p: the first value is skipped, then the values are read in file order as
// far as they are whole; the others keep their values. Bytes past the 872nd are not read.
void read_par_bytes(std::string_view bytes, MachineParams* p);
// The 872 bytes of p, its version first.
std::string par_bytes(const MachineParams& p);

// The text of block n (1 to 20) as sent: "spr(n,...)". Empty when a value cannot be written
// as the controller's integer (not finite, or beyond the int range once scaled).
std::string block_text(const MachineParams& p, int n);
// The number of values block n carries after its number (0 for no such block).
int block_size(int n);
// Parses the reply to the request for block n into p: 0 stored, 1 not a whole reply to block n,
// 2 its first value out of range. values gets the integers read (block number first), cleared
// before the parse; nothing of an invalid reply is stored.
int parse_block_reply(std::string_view reply, int n, MachineParams* p, int values[10]);
// A list index as block 17 sends it: 0 for 0, else 2 to the power index - 1.
long long zone_code(int index);

// ---- the dialog's layout ----
struct ParRow {
    const char* zh;
    const char* en;
    int pos[3];  // positions shown in the row's columns; 0 leaves a column empty
};
struct ParGroup {
    const char* zh;
    const char* en;
    const char* head_zh[3];  // column headings
    const char* head_en[3];
    std::vector<ParRow> rows;
};
const std::vector<ParGroup>& par_groups();
// The items of the list at a position, in the interface language (English above 1).
std::vector<std::string> par_list_items(int pos, int language);
// The parameter at a position is shown read-only.
inline bool par_read_only(int pos) { return pos == 134 || pos == kParBoardId || pos == kParBoardDate; }
