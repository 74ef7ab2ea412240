// The fixed catalogue of operation codes a flow row can hold: code = 1000 x category + index
// + 1001 with categories 0 to 6 and no gaps inside a category, each code with its English and
// Chinese names and, for the set-parameter codes, a Chinese value hint.
#pragma once

#include <string>
#include <vector>

class Cengine;

namespace vorn {

constexpr int kOpCategories = 7;

struct op_info {
    int code;
    const char* en;
    const char* zh;
    const char* hint;  // Chinese; empty for every code but some of 4001 to 4051
};

// The entry of a code with a fixed name, or nullptr. The sub-flow calls 5001 to 5009 take the
// sub flow's name and have none.
const op_info* find_op(int code);

// Codes of category 0 to 6 (0 for any other index); the first is 1000 x category + 1001.
int op_category_size(int category);

struct op_list_entry {
    int code;
    std::string text;  // as the add-operation list shows it: "1001:close to axis"
};

// Refills list with the codes of one category in ascending order, in Chinese for a language
// setting below 2 and in English otherwise, and returns 0. A category outside 0 to 6 adds
// nothing and leaves the list as it was.
int fill_operation_list(std::vector<op_list_entry>& list, int category, int language);

// The add-operation dialog's caption of category 0 to 6, Chinese for a language setting below
// 2 ("1: optimize" ... "7: status" in English); empty for any other category.
std::string op_category_caption(int category, int language);

// The current value of the setting that code 4001 to 4051 stores, as the add-operation dialog
// shows it: "%g", the three int settings as plain integers; empty for any other code.
std::string param_setting_text(const Cengine& e, int code);

}  // namespace vorn
