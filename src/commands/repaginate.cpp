// Re-splitting the job into pages before a run is shown or sent again: the display mode
// goes off, the split runs and the first page is set up.
#include "commands/vorn_doc.h"
#include "engine/engine.h"

int CvornDoc::Repaginate() {
    Cengine& e = theEngine;
    if (e.m_paging_mode) e.set_paging_mode(0);
    if (int r = e.split_pages(e.m_adjust_last_page ? 1 : 0); r != 0) return r;
    return e.first_page();
}
