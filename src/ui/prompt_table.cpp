// The program's one table of dialog prompts.
#include "ui/prompt_table.h"

namespace widgets {

PromptTable& prompt_table() {
    static PromptTable table;
    return table;
}

}  // namespace widgets
