// A pane of the status bar: one line that fits its width. A longer line is cut in the middle of
// its path, so the time and verb before it and the file name and outcome after it stay, or else
// at its end, always with "..."; a message of several lines shows its first. The whole
// text is the pane's tooltip whenever less is shown, and the cut is made again as the pane's
// width changes.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

// What a pane width wide shows of text, in the font fm measures.
QString fitted_status_text(const QFontMetrics& fm, const QString& text, int width);

class StatusPane : public QLabel {
public:
    // Plain text always: a line may carry a file's name or a machine's words, never markup.
    explicit StatusPane(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    void set_full_text(const QString& text);
    const QString& full_text() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fit();
    QString m_full;
};
