// Number fields checked once when editing ends; the shared refusal texts of the panels.
#include "ui/typed_field.h"

#include <QEvent>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "platform/message.h"
#include "platform/own_texts.h"
#include "platform/text.h"

TypedField::TypedField(QLineEdit* edit, Take take) : QObject(edit), m_edit(edit), m_take(std::move(take)) {
    m_before = edit->text();
    edit->installEventFilter(this);
    // Text the program writes between two edits is the text to go back to.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_typing) m_before = t;
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] { finish(); });
}

bool TypedField::eventFilter(QObject* watched, QEvent* ev) {
    // Seen before the field changes its text: from here on the text is the operator's.
    if (watched == m_edit && (ev->type() == QEvent::KeyPress || ev->type() == QEvent::InputMethod)) m_typing = true;
    return false;
}

void TypedField::finish() {
    if (m_busy) return;
    if (!m_edit->isModified()) {
        m_typing = false;
        return;
    }
    m_busy = true;
    const QString typed = m_edit->text();
    const std::string why = m_take(typed);
    m_typing = false;
    if (why.empty()) {
        m_edit->setModified(false);
        m_before = typed;
    } else {
        m_edit->setText(m_before);  // setText clears the modified flag
        vorn::message_box(why);
    }
    m_busy = false;
}

std::string number_range_message(double lo, double hi) { return vorn::own_format(vorn::Own::enter_number_between, lo, hi); }

std::string int_range_message(int lo, int hi) { return vorn::own_format(vorn::Own::enter_integer_between, lo, hi); }

std::string number_message() { return vorn::own_text(vorn::Own::enter_number); }

std::string check_number(const QString& text, double lo, double hi, double* out) {
    const std::string s = text.trimmed().toStdString();
    char* end = nullptr;
    const double v = s.empty() ? 0.0 : std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(v)) return number_message();
    if (!(v >= lo && v <= hi)) return number_range_message(lo, hi);
    *out = v;
    return "";
}

std::string check_int(const QString& text, int lo, int hi, int* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi) return int_range_message(lo, hi);
    *out = v;
    return "";
}
