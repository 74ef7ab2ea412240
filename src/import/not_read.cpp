// The tally of what a read passed over (src/import/not_read.h).
#include "import/not_read.h"

#include "platform/status.h"
#include "platform/text.h"

namespace vorn {

void NotRead::add(std::string_view en, std::string_view zh, int n) {
    for (NotReadKind& k : kinds)
        if (k.en == en) {
            k.count += n;
            return;
        }
    kinds.push_back({std::string(en), std::string(zh), n});
}

int NotRead::total() const {
    int n = 0;
    for (const NotReadKind& k : kinds) n += k.count;
    return n;
}

std::string NotRead::text(int language) const {
    std::string t;
    for (const NotReadKind& k : kinds) {
        if (!t.empty()) t += ", ";
        t += c_format("%d ", k.count) + (language >= 2 ? k.en : k.zh);
    }
    return t;
}

NotRead& not_read() {
    static NotRead n;
    return n;
}

void note_read(std::string_view en, std::string_view zh) {
    for (const NotReadKind& k : not_read().notes)
        if (k.en == en) return;
    not_read().notes.push_back({std::string(en), std::string(zh), 1});
}

std::string read_notes_text(int language) {
    std::string t;
    for (const NotReadKind& k : not_read().notes) t += "; " + (language >= 2 ? k.en : k.zh);
    return t;
}

void reset_not_read() { not_read() = {}; }

void report_not_read(int language) {
    NotRead& n = not_read();
    if (n.kinds.empty()) return;
    n.reported = (language >= 2 ? "not read: " : "未读取: ") + n.text(language);
    show_output_line(n.reported);
    n.kinds.clear();
}

}  // namespace vorn
