// Construction and destruction of the engine object.
#include "engine/engine.h"

#include "platform/files.h"
#include "platform/message.h"

Cengine theEngine;

Cengine::Cengine() { m_exe_dir = vorn::program_dir(); }

Cengine::~Cengine() = default;

int Cengine::message(const char* en, const char* zh, int style) const {
    return vorn::message_box(lang_text(en, zh), style);
}
