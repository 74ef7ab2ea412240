// The working pages' shared controls: made in their template rectangles, command buttons that
// focus the view afterwards, and the captions by language.
#include "app/ui/side_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/ui/main_frame.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"

SidePage::SidePage(CMainFrame* frame, const char* name, QColor background) : CeditPage(frame, name, background) {
    // The templates' 9-point font, so every caption fits the button its template gives it.
    QFont f = font();
    f.setPixelSize(std::max(8, int(12 * theEngine.m_ui_factor)));
    setFont(f);
}

void SidePage::place(QWidget* w, int x, int y, int cx, int cy) { m_controls.push_back({w, x, y, cx, cy}); }

QPushButton* SidePage::button(int x, int y, int w, int h, std::function<void()> action) {
    auto* b = new QPushButton(this);
    place(b, x, y, w, h);
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    return b;
}

QPushButton* SidePage::command_button(int x, int y, int w, int h, void (CvornDoc::*handler)()) {
    return button(x, y, w, h, [this, handler] {
        (doc().*handler)();
        focus_view();
    });
}

QPushButton* SidePage::menu_button(int x, int y, int w, int h, int menu_id) {
    return button(x, y, w, h, [this, menu_id] {
        doc().OnCommand(menu_id);
        focus_view();
    });
}

QLineEdit* SidePage::edit(int x, int y, int w, int h) {
    auto* e = new QLineEdit(this);
    place(e, x, y, w, h);
    return e;
}

QComboBox* SidePage::list(int x, int y, int w, int h) {
    auto* c = new QComboBox(this);
    // A drop-down list's template height is its open list; the closed box is one row.
    place(c, x, y, w, std::min(h, 15));
    c->setMaxVisibleItems(std::max(4, h / 8));
    return c;
}

QLabel* SidePage::label(int x, int y, int w, int h, const QString& text) {
    auto* l = new QLabel(text, this);
    place(l, x, y, w, h);
    return l;
}

QString SidePage::caption(const char* en, const char* zh) {
    return QString::fromStdString(theEngine.lang_button_caption(en, zh));
}

void SidePage::update_views() { doc().UpdateAllViews(); }
Cengine& SidePage::eng() { return theEngine; }
