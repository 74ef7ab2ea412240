// The dialogs' prompts by the type of the values they edit. Each window folder adds its own
// (commands/ui/prompts.h, settings/ui/prompts.h) and the frame asks through the table, so no
// window includes another's dialogs.
#pragma once

#include <any>
#include <functional>
#include <typeindex>
#include <unordered_map>

class CvornDoc;
class QWidget;

namespace widgets {

// The machine parameter window and the register editor edit the board itself: their requests.
struct MachineParamsRequest {
    int board_id = 0, board_date = 0;
};
struct RegisterEditorRequest {};

class PromptTable {
public:
    // Shows the prompt over parent for the command running in doc; 1 when the operator confirmed.
    template <class Values>
    using Prompt = std::function<int(Values&, QWidget* parent, const CvornDoc* doc)>;

    template <class Values>
    void add(Prompt<Values> prompt) {
        m_prompts[std::type_index(typeid(Values*))] = std::move(prompt);
    }
    // 0, as a Cancel, where no window added a prompt for these values.
    template <class Values>
    int ask(Values& d, QWidget* parent, const CvornDoc* doc) const {
        auto it = m_prompts.find(std::type_index(typeid(Values*)));
        if (it == m_prompts.end()) return 0;
        return std::any_cast<const Prompt<Values>&>(it->second)(d, parent, doc);
    }

private:
    // Keyed by the pointer type, which names the values whether or not they are complete here.
    std::unordered_map<std::type_index, std::any> m_prompts;
};

// The program's table, filled where the program is put together (main.cpp) before a window opens.
PromptTable& prompt_table();

}  // namespace widgets
