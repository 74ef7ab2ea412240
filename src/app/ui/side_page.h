// What the side panel's working pages share: a coloured page laid out in the dialog units of
// its template, buttons that run a document command and hand the focus back to the view, the
// caption routine run on creation and on every showing, and the members moved into the
// controls on every showing but the first.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>

class CMainFrame;
class CvornDoc;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Cengine;

class SidePage : public QWidget {
    Q_OBJECT
public:
    // The side panel shows the page: its captions, then, except on its first showing, the
    // members into the controls.
    virtual void OnSetActive();
    // Captions for the language setting; also refills the lists and moves the values in.
    virtual void UpdateCaptions() = 0;

protected:
    SidePage(CMainFrame* frame, const char* name, QColor background, QWidget* parent);
    // The values the page keeps, into its controls.
    virtual void ToControls() {}

    // Controls placed by their template rectangle in dialog units.
    QPushButton* button(int x, int y, int w, int h, std::function<void()> action);
    // A button of a document command: the command runs, then the view takes the focus.
    QPushButton* command_button(int x, int y, int w, int h, void (CvornDoc::*handler)());
    // The same for a command whose handler is reached by its menu id only.
    QPushButton* menu_button(int x, int y, int w, int h, int menu_id);
    QLineEdit* edit(int x, int y, int w, int h);
    QComboBox* list(int x, int y, int w, int h);
    QLabel* label(int x, int y, int w, int h, const QString& text);
    int dlu_x(int v) const;
    int dlu_y(int v) const;

    // Chinese below language 2, English in 2, and the English key's translation in 3.
    static QString caption(const char* en, const char* zh);
    // Chinese below language 2, English otherwise: pages without a "lang.ini" lookup.
    static QString plain_caption(const char* en, const char* zh);

    void focus_view();
    void update_views();
    CvornDoc& doc();
    Cengine& eng();

    CMainFrame* m_frame;
    bool m_activated = false;
};

// The exchange of the pages' edits with their values, as the operator typed them.
namespace side_page {
// The text as a number; anything else brings the number message and false.
bool read_number(const QLineEdit* edit, double* out);
// The text as a whole number within lo..hi; anything else brings the range message and false.
bool read_int(const QLineEdit* edit, int lo, int hi, int* out);
// True within lo..hi; outside it the range message and false.
bool number_in(double v, double lo, double hi);
}  // namespace side_page
