// A number field that takes what the operator typed once, when editing ends (Return, or the
// focus leaving it), instead of on every key: "2", "20", "200" on the way to 2000 are never
// taken. A refused text gives the field back the text it held before editing began.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLineEdit;

class TypedField : public QObject {
    Q_OBJECT
public:
    // take stores a good text and returns "", or returns the refusal's message (in the
    // interface's language), which shows once the field holds its earlier text again. Text
    // the program sets is never checked. The object is a child of edit.
    using Take = std::function<std::string(const QString&)>;
    TypedField(QLineEdit* edit, Take take);

    // Takes the typed text now, as Return would; nothing when nothing was typed.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    QLineEdit* m_edit;
    Take m_take;
    QString m_before;   // the text when editing began
    bool m_typing = false;  // the operator has begun editing since the last finish
    bool m_busy = false;    // the refusal's box takes the focus: no second check meanwhile
};

// Refusal messages of the number fields, in the interface's language.
std::string number_range_message(double lo, double hi);
std::string int_range_message(int lo, int hi);
std::string number_message();

// The reason text is refused as a number from lo to hi ("" with *out set when it is one).
std::string check_number(const QString& text, double lo, double hi, double* out);
std::string check_int(const QString& text, int lo, int hi, int* out);
