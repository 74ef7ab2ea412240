// The side panel's Edit and Mark pages: tables of buttons over the document's commands, and
// the few actions of their own (copy down and left, the step box, the execute choice, no camera).
#include "app/ui/edit_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "app/ui/main_frame.h"
#include "ui/typed_field.h"
#include "app/ui/work_progress.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "platform/ticks.h"

namespace {

using Action = void (*)(CvornDoc&, CeditPage&);

// One row per button. The id becomes the object name "button<id>" in make_buttons, and
// caption_buttons and add_controls find the widget again by that name, so an id must be unique
// within its page. A row whose action is null still gets a button, but clicking it does nothing.
struct PageButton {
    int id;
    int x, y, cx, cy;
    const char* zh;
    const char* en;  // language 2; on the Edit page also the key of language 3
    Action action;
};

// Commands whose handlers are reached by their menu ids, as the menus reach them.
template <int Id>
void by_id(CvornDoc& d, CeditPage&) {
    // The id is a template parameter rather than a captured value, because only a function without
    // captures fits the plain pointer type Action.
    d.OnCommand(Id);
}

// The casts to Cedit1 hold only because the Cedit1 constructor is the one place that builds
// buttons from this table. A row used on another page would call methods on the wrong type.
const PageButton kEditButtons[] = {
    {1056, 3, 2, 48, 21, "反向", "reverse", [](CvornDoc& d, CeditPage&) { d.OnReverse(); }},
    {1057, 54, 2, 46, 21, "删除", "delete", [](CvornDoc& d, CeditPage&) { d.OnEditDelete(); }},
    {1058, 104, 2, 48, 21, "组合成块", "union", [](CvornDoc& d, CeditPage&) { d.OnUnion(); }},
    {1059, 155, 2, 48, 21, "打散组合", "separate", [](CvornDoc& d, CeditPage&) { d.OnSeparate(); }},
    {1066, 206, 2, 41, 21, "拾取中心", "pick", by_id<33228>},
    {1072, 249, 2, 47, 21, "改变中心", "recenter", by_id<33229>},
    {1073, 300, 2, 48, 21, "向下复制", "copy down", [](CvornDoc&, CeditPage& p) { static_cast<Cedit1&>(p).OnCopyDown(); }},
    {1074, 350, 2, 48, 21, "向左复制", "copy left", [](CvornDoc&, CeditPage& p) { static_cast<Cedit1&>(p).OnCopyLeft(); }},
    {1067, 401, 2, 48, 21, "向上复制", "copy up", [](CvornDoc& d, CeditPage&) { d.OnCopyToUp(); }},
    {1068, 451, 2, 48, 21, "向右复制", "copy right", [](CvornDoc& d, CeditPage&) { d.OnCopyToRight(); }},
    {1064, 3, 25, 53, 21, "向左旋转[s]", "rotate left", [](CvornDoc& d, CeditPage&) { d.OnRotateLeft(); }},
    {1065, 59, 25, 54, 21, "向右旋转[f]", "rotate right", [](CvornDoc& d, CeditPage&) { d.OnRotateRight(); }},
    {1069, 116, 25, 48, 21, "对 X 镜像", "mirror X", [](CvornDoc& d, CeditPage&) { d.OnMirrorX(); }},
    {1070, 166, 25, 48, 21, "对 Y 镜像", "mirror Y", [](CvornDoc& d, CeditPage&) { d.OnMirrorY(); }},
    {1071, 217, 25, 51, 21, "贴近激光灯", "to laser", [](CvornDoc& d, CeditPage&) { d.OnCloseToLaser(); }},
    {1440, 461, 25, 48, 22, "执行", "execute", [](CvornDoc&, CeditPage& p) { static_cast<Cedit1&>(p).OnExecute(); }},
};

// The cast to Cedit10 in the last row binds this table to the Mark page in the same way.
const PageButton kMarkButtons[] = {
    {1487, 4, 2, 51, 21, "左转90度", "rotate 90", [](CvornDoc& d, CeditPage&) { d.OnRotateAll90(); }},
    {1488, 58, 2, 51, 21, "右转90", "rotate 270", [](CvornDoc& d, CeditPage&) { d.OnRotateAllMinus90(); }},
    {1053, 115, 2, 78, 21, "相同的圆改成SP7", "same circle to SP7", by_id<33000>},
    {1492, 200, 2, 80, 21, "补偿刀刃超前", "no forward cut", [](CvornDoc& d, CeditPage&) { d.OnDoForwardCut(); }},
    {1063, 285, 2, 64, 21, "删除覆盖线", "del overlap", [](CvornDoc& d, CeditPage&) { d.OnDelOverlapLine(); }},
    // The one-page-continue of the machine panels is not this button's: it has no command.
    {1490, 444, 2, 72, 21, "单页连版", "conti one page", nullptr},
    {1001, 4, 25, 50, 21, "内缩", "offset in", by_id<32790>},
    {1002, 59, 25, 50, 21, "外扩", "offset out", by_id<32791>},
    {1493, 116, 25, 73, 21, "提刀处打断", "break at up", [](CvornDoc& d, CeditPage&) { d.OnBreakAtUpAll(); }},
    {1489, 439, 25, 87, 21, "触摸屏改成无摄像头", "no camera", [](CvornDoc&, CeditPage& p) { static_cast<Cedit10&>(p).OnNoCamera(); }},
};

// Creates the widgets without text or position: caption_buttons writes the text later, and
// controls() hands out the rectangles.
template <size_t N>
void make_buttons(CeditPage* page, const PageButton (&table)[N], CMainFrame* frame) {
    for (const PageButton& b : table) {
        auto* btn = new QPushButton(page);
        btn->setObjectName(QString("button%1").arg(b.id));
        btn->setFocusPolicy(Qt::TabFocus);
        const Action act = b.action;
        QObject::connect(btn, &QPushButton::clicked, page, [page, frame, act] {
            // The buttons stay enabled during work, so a click is dropped here, before the command
            // runs and before the focus moves.
            if (!act || frame->work_busy()) return;
            act(frame->document(), *page);
            page->focus_view();
            // Refreshed after the action, so that the toolbars show the state the command left
            // behind.
            frame->refresh_toolbars();
        });
    }
}

// With lookup, the English text is the key given to lang_button_caption and the Chinese text goes
// along with it. Without lookup, languages 0 and 1 show Chinese and every other language shows
// English, so language 3 gets no texts of its own.
template <size_t N>
void caption_buttons(CeditPage* page, const PageButton (&table)[N], bool lookup) {
    const Cengine& e = theEngine;
    for (const PageButton& b : table) {
        auto* btn = page->findChild<QPushButton*>(QString("button%1").arg(b.id));
        if (!btn) continue;
        const std::string text = lookup ? e.lang_button_caption(b.en, b.zh) : e.m_language <= 1 ? b.zh : b.en;
        btn->setText(QString::fromStdString(text));
    }
}

// Appends to the list in table order and leaves what is already there, so a page can add its other
// widgets afterwards.
template <size_t N>
void add_controls(CeditPage* page, const PageButton (&table)[N], std::vector<DluControl>* out) {
    for (const PageButton& b : table)
        if (auto* btn = page->findChild<QPushButton*>(QString("button%1").arg(b.id)))
            out->push_back({btn, b.x, b.y, b.cx, b.cy});
}

// The step as the exchange writes a double into an edit.
QString step_text(double v) { return QString::fromStdString(vorn::shortest_number(v)); }

}  // namespace

// ---- Edit page ----

Cedit1::Cedit1(CMainFrame* frame) : CeditPage(frame, "Cedit1", QColor(100, 200, 100)) {
    make_buttons(this, kEditButtons, frame);
    m_step_label = new QLabel("step", this);
    m_step_edit = new QLineEdit(this);
    m_step_edit->setObjectName("edit1429");
    m_execute_list = new QComboBox(this);
    m_execute_list->setObjectName("list1439");
    new TypedField(m_step_edit, [this](const QString& t) { return on_step_typed(t); });
    // The activated signal comes only from the operator's own choice. Refilling the list or
    // setting its index in code therefore never reaches on_execute_chosen and stores nothing.
    connect(m_execute_list, &QComboBox::activated, this, &Cedit1::on_execute_chosen);
    // Comes last because it writes into the buttons, the step box and the list, which must all
    // exist by now.
    UpdateCaptions();
}

std::vector<DluControl> Cedit1::controls() {
    std::vector<DluControl> out;
    add_controls(this, kEditButtons, &out);
    out.push_back({m_step_label, 274, 31, 21, 10});
    out.push_back({m_step_edit, 298, 29, 24, 14});
    out.push_back({m_execute_list, 337, 29, 123, 14});
    return out;
}

// Rereads the choice and the step from the engine, while UpdateControls only shows the page's own
// copies. Clearing the list loses its current entry, so UpdateControls has to run after the
// refill.
void Cedit1::UpdateCaptions() {
    const Cengine& e = theEngine;
    caption_buttons(this, kEditButtons, true);
    const bool en = e.m_language >= 2;
    m_execute_list->clear();
    // The position in the list is the stored value and the case number in OnExecute: "fill hole"
    // is entry 3 and runs case 3. Both languages must keep the same order.
    if (en) m_execute_list->addItems({"null", "select nearby", "close to axis sel", "fill hole"});
    else m_execute_list->addItems({"空", "选附近的", "选中的贴近坐标轴", "封闭图形内部铺满圆孔"});
    m_execute = e.m_edit_execute;
    m_step = e.m_move_step;
    UpdateControls();
}

void Cedit1::UpdateControls() {
    // A stored choice the list has no entry for shows no choice and is kept.
    m_execute_list->setCurrentIndex(m_execute >= 0 && m_execute < m_execute_list->count() ? m_execute : -1);
    m_step_edit->setText(step_text(m_step));
}

// Returns the reason for a refusal, or an empty string when the number is accepted. Typing 12 sets
// m_step and the engine's step to 12; typing -1 returns a reason and the engine's step is not
// touched.
std::string Cedit1::on_step_typed(const QString& text) {
    // A number outside the range is refused and the step keeps its value: a negative step
    // would move the selection the wrong way.
    std::string why = check_number(text, 0, 9999, &m_step);
    if (why.empty()) theEngine.m_move_step = m_step;
    return why;
}

// The choice is written to the engine and the parameters are saved at once. OnExecute reads the
// engine's value, not m_execute.
void Cedit1::on_execute_chosen(int index) {
    Cengine& e = theEngine;
    m_execute = index;
    e.m_edit_execute = m_execute;
    e.save_params(0);
}

// A stored value without a case, such as 4, does nothing. Value 0 only asks the operator to choose
// a function.
void Cedit1::OnExecute() {
    switch (theEngine.m_edit_execute) {
    case 3: doc().OnFillHole(); break;
    case 2: doc().OnCloseToOrigin(); break;
    case 1: doc().OnSelectNearby(); break;
    case 0: vorn::message_box(theEngine.m_language < 2 ? "请选择一项功能来执行" : "null"); break;
    default: break;
    }
}

// The offset is the lower bound minus the upper one, hence negative. A box from y 10 to 30 copies
// down by 10 - 30 = -20, and one from x 5 to 45 copies left by 5 - 45 = -40. The other axis stays
// at 0.
void Cedit1::copy_by(bool down) {
    Cengine& e = theEngine;
    // The extents are brought up to date before the selection's box is asked for, since the offset
    // is computed from that box.
    e.update_extents(1);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    e.selected_plines_box(x0, y0, x1, y1);
    if (down) e.copy_here(0, y0 - y1, 0);
    else e.copy_here(x0 - x1, 0, 0);
    e.end_edit(130);
    // There may be no operator; the copy is then made without this redraw.
    if (vorn::Operator* op = vorn::the_operator()) op->redraw();
}

void Cedit1::OnCopyDown() { copy_by(true); }
void Cedit1::OnCopyLeft() { copy_by(false); }

// ---- Mark page ----

Cedit10::Cedit10(CMainFrame* frame) : CeditPage(frame, "Cedit10", QColor(40, 140, 100)) {
    make_buttons(this, kMarkButtons, frame);
    UpdateCaptions();
}

std::vector<DluControl> Cedit10::controls() {
    std::vector<DluControl> out;
    add_controls(this, kMarkButtons, &out);
    return out;
}

void Cedit10::UpdateCaptions() { caption_buttons(this, kMarkButtons, false); }

void Cedit10::OnNoCamera() {
    // An array rather than a pointer, so that sizeof counts the text with its closing zero: 12
    // characters plus 1 gives 13 bytes sent.
    static const char kCmd[] = "cmd(1028,30)";
    Cengine& e = theEngine;
    // Twice, 30 ms apart; a head that cannot be reached fails silently.
    e.send_machine_cmd(kCmd, int(sizeof kCmd), 0);
    // The wait blocks the calling thread, which is the window's own when the button is clicked.
    vorn::sleep_ms(30);
    e.send_machine_cmd(kCmd, int(sizeof kCmd), 0);
}
