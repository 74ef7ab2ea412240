// The right-hand panel's frame: its buttons and split button, the tab bar over the page stack
// and the captions in the current language. The pages' own controls are in their files.
#include "app/ui/operate_panel.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

#include "app/ui/machine_page.h"
#include "app/ui/main_frame.h"
#include "app/ui/work_progress.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "ui/window_makers.h"

namespace {

// A row's position matters as well as its id: ShowCurrentPage and place pair m_buttons[i] with
// kPanelButtons[i], so the two must keep the same order.
struct PanelButton {
    int id;
    int x, y, cx, cy;
    const char* zh;
    const char* en;   // language 2
    const char* key;  // the "lang.ini" key of language 3
    void (CvornDoc::*handler)();
};
// Three columns of buttons, then the split button beside "select industry".
const PanelButton kPanelButtons[] = {
    {1478, 2, 2, 80, 18, "打开", "open", "open", &CvornDoc::OnFileOpen},
    {1053, 86, 2, 80, 18, "优化", "optimize", "optimize", &CvornDoc::OnOptimizeChecked},
    {1119, 170, 2, 80, 18, "发送", "send", "send", &CvornDoc::OnSend},
    {1480, 2, 22, 80, 18, "贴近坐标轴", "close to axis", "close to axis", &CvornDoc::OnCloseToAxis},
    {1481, 86, 22, 80, 18, "显示加工轨迹", "show runindex", "show runindex", &CvornDoc::OnShowRunIndex},
    {1479, 170, 22, 80, 18, "配置选项", "Config", "Config", nullptr},
    {1507, 2, 42, 80, 18, "切换行业界面", "select industry", "switch", &CvornDoc::OnSelectIndustry},
};
// In dialog units, like the table. The button starts in the second column and spans the third: 86
// + 164 = 250, the same right edge as 170 + 80.
constexpr int kSplitX = 86, kSplitY = 42, kSplitCx = 164, kSplitCy = 18;
// The last button row ends at 42 + 18 = 60, which leaves 3 units above the tabs.
constexpr int kTabTop = 63;

// Languages 0 and 1 give the Chinese text, 3 looks key up through lang_button, and any other value
// falls back to English.
QString caption(const char* zh, const char* en, const char* key) {
    const Cengine& e = theEngine;
    if (e.m_language == 0 || e.m_language == 1) return QString::fromStdString(zh);
    if (e.m_language == 3) return QString::fromStdString(e.lang_button(key));
    return QString::fromStdString(en);
}

// The active tab is marked in its text. In language 2, tab 0 reads "@ 1_machine" when active and "
// 1 machine " when not.
QString tab_caption(int index, bool active, int language) {
    static const char* const zh[Coperate::kPages] = {"机器操作", "行业工艺处理"};
    static const char* const en[Coperate::kPages] = {"machine", "industry"};
    const std::string n = std::to_string(index + 1);
    std::string s;
    // The lookup key is the number and the English name, such as "1 machine". The active flag
    // plays no part here, so both states read the same.
    if (language == 3) s = theEngine.lang_button(n + " " + en[index]);
    else if (language == 2) s = active ? "@ " + n + "_" + en[index] : " " + n + " " + en[index] + " ";
    else s = active ? "@" + n + "_" + zh[index] : n + " " + zh[index] + " ";
    return QString::fromStdString(s);
}

// The page of each tab.
CeditPage* make_page(CMainFrame* frame, int index) {
    // The machine page is built directly. The flow page comes from a registered maker if there is
    // one, and otherwise a plain empty page takes its place so that the tab still has a page.
    if (index == Coperate::kMachinePage) return new Coperate1(frame);
    if (const auto& make = widgets::window_makers().flow_page) return make(frame);
    return new CeditPage(frame, "Coperate2", QColor(100, 100, 170));
}

}  // namespace

Coperate::Coperate(CMainFrame* frame) : PanelFrame(frame, "Coperate", "tab1458", kPages) {
    // Button 1479 has no handler in the table, so it is made by its own call instead of
    // add_button.
    for (const PanelButton& b : kPanelButtons) b.id == 1479 ? add_config_button(b.id) : add_button(b.id, b.handler);

    m_split = new QToolButton(this);
    m_split->setObjectName("button1511");
    m_split->setFocusPolicy(Qt::TabFocus);
    m_split->setPopupMode(QToolButton::MenuButtonPopup);
    m_split->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_split_menu = new QMenu(m_split);
    // Both actions start without text; caption_split fills them in for the current language.
    m_choice_flow = m_split_menu->addAction("");
    m_choice_optimize = m_split_menu->addAction("");
    m_split->setMenu(m_split_menu);
    // A click on the button itself passes 0 and repeats the present mode, while a menu entry
    // passes its own id, which changes the mode and runs it at once.
    connect(m_split, &QToolButton::clicked, this, [this] { OnExeFlow(0); });
    connect(m_choice_flow, &QAction::triggered, this, [this] { OnExeFlow(kChoiceFlow); });
    connect(m_choice_optimize, &QAction::triggered, this, [this] { OnExeFlow(kChoiceOptimize); });
}

// Any other choice, 0 included, gives nullptr.
QAction* Coperate::split_action(int choice) const {
    return choice == kChoiceFlow ? m_choice_flow : choice == kChoiceOptimize ? m_choice_optimize : nullptr;
}

void Coperate::OnInitialUpdate() {
    // A tab bar measures its captions as tabs go in, which loads the fonts: a hidden run, whose
    // window never shows, builds no tabs and no pages.
    if (!isVisible()) {
        // showEvent sees this flag and calls back here, by which time isVisible() is true and the
        // build goes ahead.
        m_build_on_show = true;
        return;
    }
    // Cleared so that later show events do not add the tabs a second time.
    m_build_on_show = false;
    // These captions are provisional: ShowCurrentPage below rewrites them in the real language and
    // marks the active tab.
    for (int i = 0; i < kPages; ++i) m_tab->addTab(tab_caption(i, false, 1));
    add_pages(theEngine.m_panel_start_tab == 1 ? kMachinePage : kFlowPage, make_page);
    ShowCurrentPage();
}

void Coperate::ShowCurrentPage() {
    // Until both tabs are in, there is nothing consistent to caption, so a call before or during
    // the build does nothing.
    if (!m_tab || m_tab->count() != kPages) return;
    const Cengine& e = theEngine;
    const int cur = m_tab->currentIndex();
    // Every tab is rewritten, not just the current one, because the tab being left must lose its
    // "@" mark.
    for (int i = 0; i < kPages; ++i) m_tab->setTabText(i, tab_caption(i, i == cur, e.m_language));
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setText(caption(kPanelButtons[i].zh, kPanelButtons[i].en, kPanelButtons[i].key));
    caption_split();
    show_current();
    paint_config_red(button(1479));
    if (isVisible()) place();
}

void Coperate::caption_split() {
    // The menu is Chinese or English only; the button's caption is translated in language 3.
    const bool zh = theEngine.m_language < 2;
    m_choice_flow->setText(zh ? "执行流程" : "exe flow");
    m_choice_optimize->setText(zh ? "优化" : "optimize");
    m_split->setText(m_split_mode == 1 ? caption("优化", "optimize", "optimize") : caption("执行流程", "exe flow", "exe flow"));
}

void Coperate::OnExeFlow(int choice) {
    // Tested before the mode is touched, so a click during running work changes neither the mode
    // nor the caption.
    if (m_frame->m_work && m_frame->m_work->busy()) return;
    if (choice == kChoiceFlow) m_split_mode = 0;
    else if (choice == kChoiceOptimize) m_split_mode = 1;
    caption_split();
    if (isVisible()) place();
    CvornDoc& d = *m_frame->m_doc;
    if (m_split_mode == 1) {
        d.OnOptimizeChecked();
    } else {
        Cengine& e = theEngine;
        const uint32_t start = vorn::ticks_ms();
        e.run_flow(0, 0, 0);
        e.end_edit(1);
        // Unsigned subtraction stays right when the 32-bit tick count wraps: a start of 4294967290
        // and an end of 10 give 16 ms. The time covers the flow and end_edit, but not the repaint.
        const auto ms = static_cast<int>(static_cast<uint32_t>(vorn::ticks_ms() - start));
        show_output_line(vorn::own_format(vorn::Own::flow_took, ms));
        d.UpdateAllViews();
    }
    m_frame->focus_view();
    m_frame->refresh_toolbars();
}

void Coperate::showEvent(QShowEvent* ev) {
    if (m_build_on_show) OnInitialUpdate();
    PanelFrame::showEvent(ev);
}

void Coperate::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    place();
}

// Lays out in two steps: place_controls sets the buttons from their dialog units, then the tabs
// are stretched over the rest of the panel in its own pixels.
void Coperate::place() {
    std::vector<DluControl> controls;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const PanelButton& b = kPanelButtons[i];
        controls.push_back({m_buttons[i], b.x, b.y, b.cx, b.cy});
    }
    controls.push_back({m_split, kSplitX, kSplitY, kSplitCx, kSplitCy});
    controls.push_back({m_tab_control, 2, kTabTop, 248, 300});
    place_controls(this, controls);
    // The tab control takes the panel's width and height from where it starts.
    const int y = m_tab_control->y();
    // With a panel of 400 by 600 and the tabs starting at y 100, this gives 396 by 499. The lower
    // limit of 1 keeps the rectangle valid when the panel is smaller than its margins.
    place_tabs(QRect(2, y, std::max(1, width() - 4), std::max(1, height() - y - 1)));
}
