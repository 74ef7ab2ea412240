// Construction and destruction of the engine object.
#include "engine/engine.h"

#include "engine/page_table.h"
#include "geometry/cline.h"
#include "geometry/import_blocks.h"

#include "platform/files.h"
#include "platform/message.h"

Cengine theEngine;

Cengine::Cengine() { m_exe_dir = vorn::program_dir(); }

// The program is ending: freeing the document is no edit and takes no snapshot.
Cengine::~Cengine() {
    m_no_edits = 1;
    new_document(nullptr);
}

int Cengine::message(const char* en, const char* zh, int style) const {
    return vorn::message_box(lang_text(en, zh), style);
}
