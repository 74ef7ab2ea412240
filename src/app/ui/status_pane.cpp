#include "app/ui/status_pane.h"

#include <algorithm>

namespace {

const QString kPaneCut = QStringLiteral("...");

// The longest start of s (whole characters) no wider than width.
QString pane_fitting_start(const QFontMetrics& fm, const QString& s, int width) {
    qsizetype lo = 0, hi = s.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(s.left(mid)) <= width) lo = mid;
        else hi = mid - 1;
    }
    if (lo > 0 && lo < s.size() && s.at(lo - 1).isHighSurrogate()) --lo;
    return s.left(lo);
}

}  // namespace

QString fitted_status_text(const QFontMetrics& fm, const QString& text, int width) {
    const qsizetype end = text.indexOf('\n');
    const QString line = end < 0 ? text : text.left(end);
    const QString more = end < 0 ? QString() : QStringLiteral(" ...");
    if (fm.horizontalAdvance(line + more) <= width) return line + more;
    // A path: its folders give way first, the file name and what follows it stay.
    const qsizetype slash = line.lastIndexOf('/');
    if (slash > 0) {
        const QString tail = kPaneCut + line.mid(slash) + more;
        const int room = width - fm.horizontalAdvance(tail);
        if (room >= 0) return pane_fitting_start(fm, line.left(slash), room) + tail;
    }
    return pane_fitting_start(fm, line, std::max(width - fm.horizontalAdvance(kPaneCut), 0)) + kPaneCut;
}

void StatusPane::set_full_text(const QString& text) {
    m_full = text;
    fit();
}

void StatusPane::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void StatusPane::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    fit();
}

void StatusPane::fit() {
    // A hidden pane keeps the line whole until it shows, and measures nothing: a hidden run
    // loads no font.
    const int width = contentsRect().width();
    QString shown;
    if (!isVisible()) {
        const qsizetype end = m_full.indexOf('\n');
        shown = end < 0 ? m_full : m_full.left(end) + QStringLiteral(" ...");
    } else {
        shown = fitted_status_text(fontMetrics(), m_full, std::max(width - 2 * margin() - 2, 0));
    }
    if (text() != shown) setText(shown);
    const QString tip = shown == m_full ? QString() : m_full;
    if (toolTip() != tip) setToolTip(tip);
}
