// The few helpers every command file reaches for: the engine, the operator, the view's focus
// and the language's pick between a Chinese and an English text.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/operator.h"

namespace vorn::handlers {

inline Cengine& eng() { return theEngine; }
inline Operator* op() { return the_operator(); }
// After a command the keys go back to the view, as they did before its dialog opened.
inline void focus_view() {
    if (Operator* o = the_operator()) o->focus_view();
}
inline bool english() { return theEngine.m_language >= 2; }
inline const char* pick(const char* zh, const char* en) { return english() ? en : zh; }
inline int box_in_language(const std::string& en, const std::string& zh) {
    return theEngine.message(en.c_str(), zh.c_str());
}
// The two beam layouts (2 and 3), whose two heads are driven and shown together.
inline bool two_beams(const Cengine& e) { return e.m_beams == 2 || e.m_beams == 3; }
// The argument the page commands give for "adjust the last page".
inline int adjust_arg() { return theEngine.m_adjust_last_page ? 1 : 0; }

}  // namespace vorn::handlers
