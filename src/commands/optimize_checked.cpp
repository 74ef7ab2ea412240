// File > optimize: the configured after-open processing run on demand, timed, recorded as
// code 1097 while recording is armed; its binding with the document executor's family.
#include <cstdint>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/own_texts.h"
#include "platform/ticks.h"

void CvornDoc::bind_doc_executor_commands() { bind_commands({{32773, &CvornDoc::OnOptimizeChecked}}); }

void CvornDoc::OnOptimizeChecked() {
    Cengine& e = theEngine;
    const uint32_t start = vorn::ticks_ms();
    e.after_open(0);
    e.end_edit(1);
    RecordOperation(1097, 0.0, 0);
    const auto ms = static_cast<int>(static_cast<uint32_t>(vorn::ticks_ms() - start));
    m_message = vorn::own_format(vorn::Own::optimise_took, ms);
    show_output_line(m_message);
    UpdateAllViews();
    if (vorn::Operator* o = vorn::the_operator()) o->focus_view();
}
