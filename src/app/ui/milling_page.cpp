// The Milling page: fifteen buttons, each running its document command as the menu does.
#include "app/ui/milling_page.h"

#include <QPushButton>

#include "commands/vorn_doc.h"

namespace {

// One row per button, with its rectangle in the template's dialog units. A row names its command
// in one of two ways: handler when it is set, otherwise menu_id, so a row with a null handler
// needs a real menu id.
struct MillingButton {
    int id, x, y, w, h;
    const char* zh;
    const char* en;
    void (CvornDoc::*handler)();
    int menu_id;  // for the commands whose handler is reached through the command table only
};

const MillingButton kMillingButtons[] = {
    {1001, 2, 2, 45, 21, "向内偏移", "offset in", nullptr, 32790},
    {1000, 50, 2, 37, 21, "开槽", "slot", &CvornDoc::OnSlot, 0},
    {1002, 89, 2, 46, 21, "向外偏移", "offset out", nullptr, 32791},
    {1003, 137, 2, 43, 21, "加外框", "frame", &CvornDoc::OnFrame, 0},
    {1004, 183, 2, 44, 21, "加卡槽", "cancave", &CvornDoc::OnConcave, 0},
    {1009, 229, 2, 50, 21, "向左偏移", "offset left", &CvornDoc::OnOffsetLeft, 0},
    {1010, 281, 2, 54, 21, "向右偏移", "offset right", &CvornDoc::OnOffsetRight, 0},
    {1012, 359, 2, 54, 21, "裁剪", "difference", &CvornDoc::OnDifference, 0},
    {1005, 2, 25, 50, 21, "延长下刀点", "ext start", nullptr, 32781},
    {1006, 54, 25, 44, 21, "延长终点", "ext end", nullptr, 32782},
    {1007, 101, 25, 52, 21, "相交处打断", "break cross", &CvornDoc::OnBreakCross, 0},
    {1008, 156, 25, 70, 21, "选择相同长度线", "select same dist", &CvornDoc::OnSelectSameDist, 0},
    {1011, 229, 25, 70, 21, "两端延伸到交点", "ext to cross 2", &CvornDoc::OnModeExtendCross2, 0},
    {1014, 326, 25, 54, 21, "取交集", "intersection", &CvornDoc::OnIntersection, 0},
    {1013, 384, 25, 63, 21, "铺满圆孔", "fill hole", &CvornDoc::OnFillHole, 0},
};

}  // namespace

Cedit3::Cedit3(CMainFrame* frame) : SidePage(frame, "Cedit3", QColor(100, 100, 170)) {
    for (const MillingButton& b : kMillingButtons) {
        // Row 1000 has a handler, so its click calls OnSlot directly; row 1001 has none, so its
        // click sends 32790 through OnCommand. Both kinds give the focus back to the view.
        QPushButton* w = b.handler ? command_button(b.x, b.y, b.w, b.h, b.handler)
                                   : menu_button(b.x, b.y, b.w, b.h, b.menu_id);
        w->setObjectName(QString::number(b.id));
        m_buttons[b.id] = w;
    }
    // This has to follow the loop: UpdateCaptions looks up each id in m_buttons, and a missing id
    // would yield a null button.
    UpdateCaptions();
}

// caption takes the English text first, the reverse of the table's column order.
void Cedit3::UpdateCaptions() {
    for (const MillingButton& b : kMillingButtons) m_buttons[b.id]->setText(caption(b.en, b.zh));
}
