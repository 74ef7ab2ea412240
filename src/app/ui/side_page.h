// What the Optimize, Milling, Sorting and Array-copy pages share on top of the panel's page
// pattern: controls made with their template rectangle in dialog units, and buttons that run
// a document command and hand the focus back to the view.
#pragma once

#include <functional>
#include <vector>

#include "app/ui/side_panel.h"

class Cengine;
class QComboBox;
class QLabel;

class SidePage : public CeditPage {
    Q_OBJECT
public:
    std::vector<DluControl> controls() override { return m_controls; }

protected:
    SidePage(CMainFrame* frame, const char* name, QColor background);

    // Controls placed by their template rectangle in dialog units.
    QPushButton* button(int x, int y, int w, int h, std::function<void()> action);
    // A button of a document command: the command runs, then the view takes the focus.
    QPushButton* command_button(int x, int y, int w, int h, void (CvornDoc::*handler)());
    // The same for a command whose handler is reached by its menu id only.
    QPushButton* menu_button(int x, int y, int w, int h, int menu_id);
    QLineEdit* edit(int x, int y, int w, int h);
    QComboBox* list(int x, int y, int w, int h);
    QLabel* label(int x, int y, int w, int h, const QString& text);
    // Any other control, placed the same way.
    void place(QWidget* w, int x, int y, int cx, int cy);

    // Chinese below language 2, English in 2, and the English key's translation in 3.
    static QString caption(const char* en, const char* zh);

    void update_views();
    Cengine& eng();

private:
    std::vector<DluControl> m_controls;
};
