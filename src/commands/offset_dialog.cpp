// The offset dialog's fixed captions and lists in both languages.
#include "commands/offset_dialog.h"

#include "engine/engine.h"
#include "platform/text.h"

// Fills the captions and choice lists for the current language, then hands this object to the
// operator, whose answer becomes IDOK or IDCANCEL.
int CoffsetDlg::DoModal() {
    const bool zh = theEngine.m_language < 2;
    // Only the exact title "offset" is translated; any other title the caller preset stays as it
    // is.
    if (zh && title == "offset") title = "偏移";
    near_caption = zh ? "临近距离" : "near dist";
    del_error_caption = zh ? "删点误差" : "del line mid err";
    times_caption = zh ? "偏移次数" : "offset times";
    auto_link_caption = zh ? "自动连接" : "auto link";
    del_near_caption = zh ? "偏移后删除临近点" : "del near point";
    link_caption = zh ? "最大连接距离" : "max link dist";
    if (zh) {
        directions = {"向外偏移(外扩)", "向内偏移(内缩)"};
        corners = {"斜角过渡", "圆角过渡", "尖角过渡"};
        originals = {"保留原图", "原图改成SP0", "删除原图"};
        result_pens = {"偏移后SP不变"};
        // Entry 0 leaves the SP unchanged, so list index and SP number agree: index 3 is SP3.
        for (int k = 1; k <= 9; ++k) result_pens.push_back(vorn::c_format("偏移后改成SP%d", k));
    } else {
        directions = {"out", "in"};
        corners = {"slope", "round", "sharp"};
        originals = {"keep original", "original -> SP0", "delete original"};
        result_pens = {"original SP"};
        for (int k = 1; k <= 9; ++k) result_pens.push_back(vorn::c_format("SP%d", k));
    }
    vorn::Operator* op = vorn::the_operator();
    // With no operator nothing is asked and the caller gets IDCANCEL.
    return op && op->ask_offset(*this) ? IDOK : IDCANCEL;
}
