// The main window's bars as it is first shown: the menu bar, the status bar's panes and the two
// toolbars, their icons (the theme's, vorn's own, the pens' swatches), their idle refresh and
// the title.
#include "app/ui/main_frame.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <string>
#include <vector>

#include "app/layout.h"
#include "app/menu_table.h"
#include "app/toolbar_table.h"
#include "app/ui/work_progress.h"
#include "ui/form_widgets.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "engine/paint.h"
#include "platform/text.h"

// vorn's own toolbar icons live in the static library's resources.
static void init_toolbar_icons() { Q_INIT_RESOURCE(toolbar_icons); }

namespace {

using widgets::qs;

// Icons by their freedesktop names, from the desktop's theme. Offscreen and on a bare X server
// no theme is named, and the system's icon folder may not be searched: breeze is taken then,
// and for the names the desktop's own theme lacks.
void use_icon_theme() {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains("/usr/share/icons")) QIcon::setThemeSearchPaths(paths << "/usr/share/icons");
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("breeze");
    QIcon::setFallbackThemeName("breeze");
}

// A pen button: a swatch of its pen's colour with the pen number on it.
QIcon pen_swatch(int pen, QSize size) {
    const QColor c = vorn::to_qcolor(theEngine.pen_color(pen, 0));
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size.height() * 3 / 5);
    p.setFont(f);
    p.setPen(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 140 ? Qt::black : Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::number(pen));
    return QIcon(pm);
}

QIcon button_icon(int id, QSize size) {
    if (int pen = toolbar_pen(id); pen >= 0) return pen_swatch(pen, size);
    const QString name = qs(toolbar_icon(id));
    if (name.startsWith(':')) return QIcon(name);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

}  // namespace

void CMainFrame::build_bars() {
    if (m_bars_built) return;
    m_bars_built = 1;
    build_menu();
    ApplyMenuLanguage(0);
    // The status bar measures its font as it is made.
    for (int i = 0; i < 6; ++i) statusBar()->addPermanentWidget(m_panes[i], i == 1 ? 1 : 0);
    statusBar()->setSizeGripEnabled(false);
    m_work->place_in(statusBar());
    const Cengine& e = theEngine;
    init_toolbar_icons();
    use_icon_theme();
    // The program's own icon is built in, so a copy run from any folder or prefix shows it.
    setWindowIcon(QIcon(":/vorn/icons/vorn.svg"));
    int w, h;
    if (e.m_show_toolbar1) {
        m_toolbar1_resource = toolbar1_resource(e.m_ui_factor, &w, &h);
        build_toolbar(&toolbar1_buttons(), &m_toolbar1, w, h);
    }
    if (e.m_show_toolbar2) {
        m_toolbar2_resource = toolbar2_resource(e.m_ui_factor, &w, &h);
        build_toolbar(&toolbar2_buttons(), &m_toolbar2, w, h);
    }
}

void CMainFrame::build_toolbar(const void* buttons, std::vector<QToolBar*>* bars, int w, int h) {
    const auto& list = *static_cast<const std::vector<ToolButton>*>(buttons);
    const int lang = theEngine.m_language;
    // Each separator group is a bar of its own, so that the groups wrap onto new rows when
    // the window is too narrow for the whole toolbar; every button stays visible.
    QToolBar* bar = nullptr;
    int row_width = 0;
    const int limit = std::max(400, placement().w - 20);
    const QSize icon_size(w, h);
    addToolBarBreak();
    for (size_t i = 0; i < list.size(); ++i) {
        const ToolButton& b = list[i];
        if (!bar) {
            bar = new QToolBar(this);
            bar->setObjectName(QString("toolbar%1_%2").arg(bars == &m_toolbar1 ? 1 : 2).arg(bars->size()));
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->setToolButtonStyle(Qt::ToolButtonIconOnly);  // a button without icon shows its caption
            bar->setIconSize(icon_size);
        }
        const int id = b.id;
        QAction* a = bar->addAction(button_icon(id, icon_size), qs(toolbar_label(b, lang)));
        a->setData(id);
        // The caption, when the tooltip table has no text of its own (the save button).
        std::string tip = toolbar_tooltip(id, lang);
        if (tip.empty()) tip = toolbar_label(b, lang);
        a->setToolTip(qs(tip));
        a->setStatusTip(qs(tip));
        a->setCheckable(menu_checked(theEngine, id) >= 0);
        a->setEnabled(command_built(id));
        connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
        m_buttons.emplace(id, a);
        if (b.separator_after || i + 1 == list.size()) {
            int bw = bar->sizeHint().width();
            if (row_width > 0 && row_width + bw > limit) {
                addToolBarBreak();
                row_width = 0;
            }
            addToolBar(Qt::TopToolBarArea, bar);
            row_width += bw;
            bars->push_back(bar);
            bar = nullptr;
        }
    }
}

std::string CMainFrame::window_report_line() const {
    // An icon counts as found when it draws: a theme or plugin that is missing gives an empty
    // picture, not a null icon.
    int shown = 0, total = 0;
    for (const auto& [id, action] : m_buttons) {
        if (toolbar_pen(id) >= 0 || toolbar_icon(id).empty()) continue;
        ++total;
        if (!action->icon().pixmap(QSize(16, 16)).isNull()) ++shown;
    }
    const QList<QAction*> menus = menuBar()->actions();
    const QString caption = menus.isEmpty() ? QString() : menus.front()->text().trimmed();
    // Qt's own texts, which come from its installed catalogues, not from the program.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    return vorn::c_format(
        "vorn window menu %s icons %d of %d window icon %s qt cancel %s", caption.toStdString().c_str(), shown, total,
        windowIcon().pixmap(QSize(16, 16)).isNull() ? "missing" : "shown", cancel.toStdString().c_str());
}

void CMainFrame::update_title() {
    // The drawing by its file name; an untitled one keeps the blank title of a new document.
    std::string name = m_doc ? m_doc->GetTitle() : " ";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    const QString caption = qs(name + " - " + m_title);
    if (windowTitle() != caption) setWindowTitle(caption);
}

void CMainFrame::refresh_toolbars() {
    update_title();
    if (m_work && m_work->busy()) return;
    const Cengine& e = theEngine;
    for (auto& [id, a] : m_buttons) {
        int checked = menu_checked(e, id);
        if (checked >= 0) a->setChecked(checked != 0);
        a->setEnabled(command_built(id) && menu_state_enabled(e, id));
    }
}
