// What a refused read must leave as it was: the drawing's bytes and the undo ring's counters.
#pragma once

#include <string>

#include "import_fixture.h"

struct KeptState {
    std::string bytes;
    int undo_count, undo_head;
    bool operator==(const KeptState&) const = default;
};

inline KeptState kept_state() { return {drawing_bytes(), theEngine.m_undo_count, theEngine.m_undo_head}; }
