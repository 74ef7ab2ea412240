// The prompts of the settings dialogs and the machine's own windows, added to the program's
// table where it is put together.
#pragma once

namespace widgets {
class PromptTable;
}

void add_settings_prompts(widgets::PromptTable& table);
