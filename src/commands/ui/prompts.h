// The prompts of the commands' dialogs, added to the program's table where it is put together.
#pragma once

namespace widgets {
class PromptTable;
}

void add_command_prompts(widgets::PromptTable& table);
