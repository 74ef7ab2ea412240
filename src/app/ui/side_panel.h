// The side panel above the view in the two horizontal layouts: eight command buttons and a
// tab bar over ten pages. The panel owns only the page frame (creating, placing, switching and
// captioning); each page is a CeditPage of its own file, and its buttons run the document's
// handlers.
#pragma once

#include <QColor>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/panel_page.h"

class CMainFrame;
class CvornDoc;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The panels' Config button keeps a red face, enabled or not.
void paint_config_red(QAbstractButton* config);

// The panels' tabs read whole: at least 60 pixels wide (scaled) and as wide as their caption.
class PanelTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override;
};
// What the side panel and the right-hand panel share: a tab bar over a stack of pages, one
// CeditPage per tab, pages installed by index, and keys typed on the panel itself sent on to
// the drawing view.
class PanelFrame : public QWidget {
    Q_OBJECT
public:
    // Tab and button captions in the current language, and the current page shown.
    virtual void ShowCurrentPage() = 0;
    // Puts a page in the slot of its tab, replacing what was there.
    void SetPage(int index, CeditPage* page);

    CeditPage* page(int index) const;
    CeditPage* current_page() const { return page(current()); }
    QTabBar* tabs() const { return m_tab; }
    int current() const;
    QPushButton* button(int id) const;

protected:
    // name is the panel's class name, tab_name its tab control's.
    PanelFrame(CMainFrame* frame, const char* name, const char* tab_name, int pages);
    // Puts the pages in their slots and follows the tab bar from then on.
    void add_pages(int start_tab, CeditPage* (*make)(CMainFrame*, int));
    // Shows the selected page and runs its activation.
    void show_current();
    // The tab control in r, its tab row on top and the pages below.
    void place_tabs(const QRect& r);
    void showEvent(QShowEvent* ev) override;
    // A button of the panel ("button" + id): a click runs the document command, when it has
    // one and no long work runs, and then the keys go back to the view.
    QPushButton* add_button(int id, std::function<void(CvornDoc&)> run);
    // Config opens the options dialogs, the quick one when the industry chosen is the simplest.
    QPushButton* add_config_button(int id);
    void keyPressEvent(QKeyEvent* ev) override;

    CMainFrame* m_frame;
    QWidget* m_tab_control = nullptr;  // the tab bar over the page stack
    QTabBar* m_tab = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<CeditPage*> m_pages;
    std::vector<QPushButton*> m_buttons;  // in the order they were added
    std::vector<int> m_button_ids;
};

class Cedit : public PanelFrame {
    Q_OBJECT
public:
    static constexpr int kPages = 10;

    explicit Cedit(CMainFrame* frame);

    // Builds the tabs and pages, selects the start tab, then shows the current page.
    void OnInitialUpdate();
    void ShowCurrentPage() override;
    // ">>>": the next tab, wrapping to the first.
    void OnNextTab();

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    void place();
};

// The test-only panel report (VORN_TEST_PANELS): one line per panel on standard error,
// "vorn panel NAME VISIBLE X Y W H CUT PAGE". NAME is the object's name, else its class; CUT
// counts the controls that lie outside it or whose caption does not fit.
std::string panel_report_line(const QWidget* panel);
// "vorn workarea LEFT TOP RIGHT BOTTOM W H": where the view draws the work area's edges, in
// the view's pixels, and the view's size.
std::string work_area_report_line();
// "vorn control NAME X Y W H": a button's place on the screen, for the same tests to click.
std::string control_report_line(const QWidget* control);
