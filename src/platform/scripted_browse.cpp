// The scripted operator's way through an open dialog: the paths it names are selected one
// after the other, each previewed as the window's dialog previews a selection.
#include "platform/operator.h"

namespace vorn {

std::function<int(FileDialog&)> ScriptedOperator::browse(std::vector<std::string> paths, bool confirm) {
    return [paths = std::move(paths), confirm](FileDialog& d) {
        for (const std::string& p : paths)
            if (d.preview) d.preview(p);
        d.chosen.clear();
        if (!confirm || paths.empty()) return 0;
        if (d.multiple) d.chosen = paths;
        else d.chosen.push_back(paths.back());
        return 1;
    };
}

}  // namespace vorn
