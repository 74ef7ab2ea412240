// What a refused read must leave as it was: the drawing's bytes and the undo ring's counters.
#pragma once

#include <string>
#include <string_view>

#include "import_fixture.h"

struct KeptState {
    std::string bytes;
    int undo_count, undo_head;
    bool operator==(const KeptState&) const = default;
};

inline KeptState kept_state() { return {drawing_bytes(), theEngine.m_undo_count, theEngine.m_undo_head}; }

// One file a reader must refuse: its name for the trace, its bytes, a part of the message.
struct RefusedCase {
    const char* name;
    std::string input;
    const char* message;
};

// Each file read, appending and not, is refused (result 1) with one "file data error" message
// naming what was wrong, and leaves the drawing and the undo ring as they were.
template <class Read>
void expect_refused(vorn::RecordingSink& sink, Read read, const std::vector<RefusedCase>& cases) {
    for (int append : {0, 1}) {
        for (const RefusedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (append ? " appending" : ""));
            theEngine.m_add_file = append;
            KeptState before = kept_state();
            sink.shown.clear();
            EXPECT_EQ(read(c.input), 1);
            EXPECT_TRUE(kept_state() == before);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_NE(sink.shown[0].text.find(c.message), std::string::npos) << sink.shown[0].text;
            EXPECT_NE(sink.shown[0].text.find("file data error"), std::string::npos);
        }
    }
}
