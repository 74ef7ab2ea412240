// "read page msg": the drawing and the paging state of the last paging run back from the log
// folder ("lastpagepos.pce" and "pagepos.dat", both written at every page step).
#include <filesystem>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"

void CvornDoc::bind_page_msg_commands() { bind_commands({{33437, &CvornDoc::OnReadPageMsg}}); }

void CvornDoc::OnReadPageMsg() {
    Cengine& e = theEngine;
    e.m_add_file = 0;
    // A refused or missing drawing keeps the one shown: the saved page state is not its own.
    const std::string path = e.m_log_dir + "lastpagepos.pce";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        e.message("no page was saved yet: the drawing and its page are kept at each first page and next page",
                  "还没有保存过分页: 每次第一页和下一页时才保存图形和当前页");
    } else if (e.read_pce(path, 0, 0) == 0) {
        e.read_pagepos();
        e.select_this_page();
    }
    UpdateAllViews();
    if (vorn::Operator* op = vorn::the_operator()) op->focus_view();
}
