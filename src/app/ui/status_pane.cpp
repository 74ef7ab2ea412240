#include "app/ui/status_pane.h"

#include <algorithm>

namespace {

const QString kPaneCut = QStringLiteral("...");

// The longest start of s, or with from_end its longest end, of whole characters no wider than width.
QString pane_fitting(const QFontMetrics& fm, const QString& s, int width, bool from_end = false) {
    auto part = [&](qsizetype n) { return from_end ? s.right(n) : s.left(n); };
    qsizetype lo = 0, hi = s.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(part(mid)) <= width) lo = mid;
        else hi = mid - 1;
    }
    // A surrogate pair stays whole: its cut half would show as a box.
    if (lo > 0 && lo < s.size() && (from_end ? s.at(s.size() - lo).isLowSurrogate() : s.at(lo - 1).isHighSurrogate()))
        --lo;
    return part(lo);
}

// s in width with "..." in its middle: its start and its end each keep about half the room.
QString pane_cut_middle(const QFontMetrics& fm, const QString& s, int width) {
    const int room = width - fm.horizontalAdvance(kPaneCut);
    if (room <= 0) return QString();
    const QString end = pane_fitting(fm, s, room / 2, true);
    return pane_fitting(fm, s, room - fm.horizontalAdvance(end)) + kPaneCut + end;
}

}  // namespace

QString fitted_status_text(const QFontMetrics& fm, const QString& text, int width) {
    const qsizetype end = text.indexOf('\n');
    const QString line = end < 0 ? text : text.left(end);
    const QString more = end < 0 ? QString() : QStringLiteral(" ...");
    if (fm.horizontalAdvance(line + more) <= width) return line + more;
    // A path: what comes before it (the time, the verb) stays whole, and its folders give way
    // first, then the middle of its file name and what follows it (the outcome is at the end).
    // A quoted path ends at its quote, so a slash in the words after it starts no file name.
    const qsizetype first = line.indexOf('/');
    if (first >= 0) {
        const qsizetype quote = first > 0 && line.at(first - 1) == '"' ? line.indexOf('"', first) : -1;
        const qsizetype slash = line.lastIndexOf('/', quote < 0 ? -1 : quote);
        const QString head = line.left(first);
        const QString tail = line.mid(slash) + more;
        // Measured whole, a line may be a pixel wider than its parts (kerning across the joins).
        for (int room = width - fm.horizontalAdvance(head + kPaneCut + tail); room >= 0; --room) {
            const QString shown = head + pane_fitting(fm, line.mid(first, slash - first), room) + kPaneCut + tail;
            if (fm.horizontalAdvance(shown) <= width) return shown;
        }
        const QString rest = pane_cut_middle(fm, tail, width - fm.horizontalAdvance(head + kPaneCut));
        if (!rest.isEmpty()) return head + kPaneCut + rest;
    }
    return pane_fitting(fm, line, std::max(width - fm.horizontalAdvance(kPaneCut), 0)) + kPaneCut;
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
