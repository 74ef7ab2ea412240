// The scripted operator's answer to the text-table dialog.
#include "platform/operator.h"

namespace vorn {

int ScriptedOperator::ask_text_table(TextTableDialog& d) {
    text_tables_shown.push_back(d);
    if (text_tables.empty()) return 0;
    auto answer = text_tables.front();
    text_tables.erase(text_tables.begin());
    return answer(d) ? 1 : 0;
}

}  // namespace vorn
