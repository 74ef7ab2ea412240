// The side panel's frame: its buttons, the tab bar over the page stack, the captions in the
// current language and the page pattern. The pages' own controls are in their files.
#include "app/ui/side_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/ui/array_page.h"
#include "app/ui/edit_pages.h"
#include "app/ui/history_pages.h"
#include "app/ui/main_frame.h"
#include "app/ui/milling_page.h"
#include "app/ui/optimize_page.h"
#include "app/ui/sorting_page.h"
#include "ui/typed_field.h"
#include "app/ui/work_progress.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/text.h"
#include "ui/window_makers.h"

namespace {

struct SideButton {
    int id;
    int x, y, cx, cy;
    const char* zh;
    const char* en;  // language 2, and the key of language 3
    void (CvornDoc::*handler)();
};
// Config (1173) opens the options dialogs by the start tab; ">>>" (1172) is the panel's own.
const SideButton kButtons[] = {
    {1009, 2, 2, 45, 21, "打开", "open", &CvornDoc::OnFileOpen},
    {1010, 2, 24, 45, 21, "优化", "optimize", &CvornDoc::OnOptimizeChecked},
    {1040, 2, 46, 45, 21, "发送", "send", &CvornDoc::OnSend},
    {1173, 49, 2, 56, 22, "配置选项", "Config", nullptr},
    {1054, 49, 25, 56, 20, "贴近坐标轴", "close to axis", &CvornDoc::OnCloseToAxis},
    {1055, 49, 46, 56, 21, "显示加工轨迹", "show runindex", &CvornDoc::OnShowRunIndex},
    {1172, 107, 2, 31, 20, "> > >", "> > >", nullptr},
    {1174, 107, 24, 31, 20, "保存", "save", &CvornDoc::OnSaveAsOldPce},
    {1175, 107, 46, 31, 21, "模拟", "simu", &CvornDoc::OnSimulate},
};

struct TabCaption {
    const char* zh;
    const char* en;
};
const TabCaption kTabs[Cedit::kPages] = {
    {"常用编辑", "Edit"},    {"常用优化", "Optimize"}, {"铣刀切割", "Milling"}, {"手工排序", "Sorting"},
    {"行业定制", "Custom"},  {"阵列复制", "Arrcopy"},  {"历史文件", "Files"},   {"操作记录", "GLog"},
    {"机器日志", "MLog"},    {"广告行业", "Mark"},
};

QString side_tab_caption(int index, bool active, int language) {
    const TabCaption& t = kTabs[index];
    const std::string n = std::to_string(index + 1);
    std::string s;
    if (language == 3) s = theEngine.lang_button(n + " " + t.en);
    else if (language == 2) s = active ? "@ " + n + "_" + t.en : " " + n + " " + t.en + " ";
    else s = active ? "@" + n + "_" + t.zh : n + " " + t.zh + " ";
    return QString::fromStdString(s);
}

// The page of each tab: the built ones by their classes, the others empty with their caption.
CeditPage* make_side_page(CMainFrame* frame, int index) {
    switch (index) {
    case 0: return new Cedit1(frame);
    case 1: return new Cedit2(frame);
    case 2: return new Cedit3(frame);
    case 3: return new Cedit4(frame);
    case 5: return new Cedit6(frame);
    case 9: return new Cedit10(frame);
    case 6: return new Cedit7(frame);
    case 7: return new Cedit8(frame);
    case 8: return new Cedit9(frame);
    case 4:
        if (const auto& make = widgets::window_makers().custom_page) return make(frame);
        [[fallthrough]];
    default: {
        // Every tab has its class above; a number past them gets an empty page, not a read
        // past the table of names.
        const std::string name = "Cedit" + std::to_string(index + 1);
        return new CeditPage(frame, name.c_str(), QColor(180, 180, 210));
    }
    }
}

// The controls the panel report checks: what the operator reads or presses.
bool is_control(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) || w->inherits("QLineEdit") ||
           w->inherits("QComboBox") || qobject_cast<const QTabBar*>(w);
}

}  // namespace

void paint_config_red(QAbstractButton* config) {
    // The Config button's face is red whatever the tab.
    QPalette pal = config->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Button, QColor(235, 0, 0));
    config->setPalette(pal);
    config->update();
}

QSize PanelTabBar::tabSizeHint(int index) const {
    const double f = std::max(0.5, theEngine.m_ui_factor);
    // Measuring a caption loads the fonts, which a hidden run never needs; the panel renews
    // its captions when it is shown, and the tabs are measured then.
    if (!isVisible()) return {int(60 * f), int(f * 25.0)};
    QSize s = QTabBar::tabSizeHint(index);
    return {std::max(s.width(), int(60 * f)), std::max(s.height(), int(f * 25.0))};
}

PanelFrame::PanelFrame(CMainFrame* frame, const char* name, const char* tab_name, int pages)
    : m_frame(frame), m_pages(pages, nullptr) {
    setObjectName(name);
    set_background(this, QColor(180, 180, 210));
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(0, 0);
    m_tab_control = new QWidget(this);
    m_tab_control->setObjectName(tab_name);
    m_tab = new PanelTabBar(m_tab_control);
    m_tab->setObjectName("tabs");
    m_tab->setExpanding(false);
    m_tab->setDrawBase(true);
    m_tab->setFocusPolicy(Qt::TabFocus);
    m_stack = new QStackedWidget(m_tab_control);
    m_stack->setFrameShape(QFrame::NoFrame);
}

CeditPage* PanelFrame::page(int index) const {
    return index >= 0 && index < int(m_pages.size()) ? m_pages[index] : nullptr;
}

int PanelFrame::current() const { return m_tab ? m_tab->currentIndex() : -1; }

void PanelFrame::add_pages(int start_tab, CeditPage* (*make)(CMainFrame*, int)) {
    m_tab->setCurrentIndex(start_tab);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i] = make(m_frame, int(i));
        m_stack->addWidget(m_pages[i]);
    }
    connect(m_tab, &QTabBar::currentChanged, this, [this](int) {
        ShowCurrentPage();
        // VORN_TEST_PANELS: the page a test turned to, once its layout has run.
        static const bool report = std::getenv("VORN_TEST_PANELS") != nullptr;
        if (report)
            QTimer::singleShot(0, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    std::fprintf(stderr, "%s\n", panel_report_line(this).c_str());
                    std::fflush(stderr);
                });
            });
    });
}

QPushButton* PanelFrame::add_config_button(int id) {
    return add_button(id, [](CvornDoc& d) { d.OpenConfig(theEngine.m_panel_start_tab); });
}

QPushButton* PanelFrame::add_button(int id, std::function<void(CvornDoc&)> run) {
    auto* btn = new QPushButton(this);
    btn->setObjectName(QString("button%1").arg(id));
    btn->setFocusPolicy(Qt::TabFocus);
    m_buttons.push_back(btn);
    m_button_ids.push_back(id);
    if (run) {
        connect(btn, &QPushButton::clicked, this, [this, run] {
            if (m_frame->m_work && m_frame->m_work->busy()) return;
            run(*m_frame->m_doc);
            m_frame->focus_view();
            m_frame->refresh_toolbars();
        });
    }
    return btn;
}

QPushButton* PanelFrame::button(int id) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_button_ids[i] == id) return m_buttons[i];
    return nullptr;
}

void PanelFrame::SetPage(int index, CeditPage* page) {
    if (index < 0 || index >= int(m_pages.size()) || !page) return;
    CeditPage* old = m_pages[index];
    m_pages[index] = page;
    m_stack->insertWidget(index, page);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    ShowCurrentPage();
}

void PanelFrame::show_current() {
    if (CeditPage* p = current_page()) {
        m_stack->setCurrentWidget(p);
        // Placing measures captions, which loads the fonts: a hidden run never needs them.
        if (isVisible()) p->OnSetActive();
    }
}

void PanelFrame::showEvent(QShowEvent* ev) {
    QWidget::showEvent(ev);
    ShowCurrentPage();
}

void PanelFrame::place_tabs(const QRect& r) {
    m_tab_control->setGeometry(r);
    const double f = std::max(0.5, theEngine.m_ui_factor);
    const int tab_h = m_tab->sizeHint().height();
    m_tab->setGeometry(0, 0, r.width(), tab_h);
    const int top = int(tab_h + f * 4.0);
    m_stack->setGeometry(2, top, std::max(1, r.width() - 4), std::max(1, r.height() - top - 1));
}

void PanelFrame::keyPressEvent(QKeyEvent* ev) {
    // Keys typed into the panel act on the drawing as if typed in the view.
    if (QWidget* view = m_frame->drawing_view()) {
        QKeyEvent copy(ev->type(), ev->key(), ev->modifiers(), ev->text(), ev->isAutoRepeat(), ev->count());
        QCoreApplication::sendEvent(view, &copy);
    }
    QWidget::keyPressEvent(ev);
}

// ---- the side panel ----

Cedit::Cedit(CMainFrame* frame) : PanelFrame(frame, "Cedit", "tab1222", kPages) {
    for (const SideButton& b : kButtons) b.id == 1173 ? add_config_button(b.id) : add_button(b.id, b.handler);
    connect(button(1172), &QPushButton::clicked, this, [this] { OnNextTab(); });
}

void Cedit::OnInitialUpdate() {
    for (int i = 0; i < kPages; ++i) m_tab->addTab(side_tab_caption(i, false, 1));
    const int start = theEngine.m_panel_start_tab;
    add_pages(start == 1 ? 8 : start == 2 ? 9 : 1, make_side_page);
    ShowCurrentPage();
}

void Cedit::ShowCurrentPage() {
    if (!m_tab || m_tab->count() != kPages) return;
    const Cengine& e = theEngine;
    const int cur = m_tab->currentIndex();
    for (int i = 0; i < kPages; ++i) m_tab->setTabText(i, side_tab_caption(i, i == cur, e.m_language));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const SideButton& b = kButtons[i];
        if (b.id == 1172) m_buttons[i]->setText(b.en);
        else m_buttons[i]->setText(QString::fromStdString(e.lang_button_caption(b.en, b.zh)));
    }
    show_current();
    paint_config_red(button(1173));
    if (isVisible()) place();
}

void Cedit::OnNextTab() {
    const int n = m_tab->count();
    const int c = m_tab->currentIndex();
    m_tab->setCurrentIndex(c + 1 < n ? c + 1 : 0);  // raises ShowCurrentPage
}

void Cedit::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    place();
}

void Cedit::place() {
    std::vector<DluControl> controls;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const SideButton& b = kButtons[i];
        controls.push_back({m_buttons[i], b.x, b.y, b.cx, b.cy});
    }
    controls.push_back({m_tab_control, 141, 0, 610, 68});
    place_controls(this, controls);
    // The tab control takes the panel's width and height from where it starts.
    const int x = m_tab_control->x();
    place_tabs(QRect(x, 0, std::max(1, width() - x - 2), std::max(1, height() - 1)));
}

std::string work_area_report_line() {
    const Cengine& e = theEngine;
    return vorn::c_format("vorn workarea %d %d %d %d %d %d", e.screen_x(0), e.screen_y(e.m_work_y),
                          e.screen_x(e.m_work_x), e.screen_y(0), e.m_view_width, e.m_view_height);
}

std::string control_report_line(const QWidget* control) {
    const QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
    return vorn::c_format("vorn control %s %d %d %d %d", control->objectName().toStdString().c_str(), r.x(), r.y(),
                          r.width(), r.height());
}

std::string panel_report_line(const QWidget* panel) {
    const QRect r(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    int cut = 0;
    for (const QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisible() || !is_control(w)) continue;
        const QRect c(w->mapTo(panel, QPoint(0, 0)), w->size());
        if (!panel->rect().contains(c) || !caption_fits(w)) ++cut;
    }
    // A list cuts its columns when they run past its width, or when a column of codes or
    // values (every column but the names and notes, which end in "..." with a tooltip) is
    // narrower than its widest cell.
    for (const QTableView* t : panel->findChildren<QTableView*>()) {
        if (!t->isVisible()) continue;
        const QHeaderView* h = t->horizontalHeader();
        bool whole = h->length() <= t->viewport()->width();
        const QAbstractItemModel* m = t->model();
        const QFontMetrics fm = t->fontMetrics();
        const int box = t->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        for (int c = 0; c < h->count(); ++c) {
            if (h->sectionResizeMode(c) == QHeaderView::Stretch) continue;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex i = m->index(r, c);
                const int need = fm.horizontalAdvance(i.data().toString()) + (i.data(Qt::CheckStateRole).isValid() ? box + 4 : 0) + 4;
                if (need > t->columnWidth(c)) whole = false;
            }
        }
        if (!whole) ++cut;
    }
    std::string page = "-";
    if (auto* frame = qobject_cast<const PanelFrame*>(panel); frame && frame->current_page())
        page = frame->current_page()->objectName().toStdString();
    const QString name = panel->objectName().isEmpty() ? panel->metaObject()->className() : panel->objectName();
    return vorn::c_format("vorn panel %s %d %d %d %d %d %d %s", name.toStdString().c_str(),
                          panel->isVisible() ? 1 : 0, r.x(), r.y(), r.width(), r.height(), cut, page.c_str());
}
