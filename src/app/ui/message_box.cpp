#include "app/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/message.h"

namespace {

// A scripted box has closed: a test that types on waits for this line, as a key typed while the
// box is open goes to the box.
void say_box_closed() {
    std::fprintf(stderr, "vorn box closed\n");
    std::fflush(stderr);
}

// The next scripted answer as the box's button, or NoButton when boxes are not scripted.
QMessageBox::StandardButton scripted_answer() {
    static int taken = 0;
    const char* env = std::getenv("VORN_TEST_BOX_ANSWERS");
    if (!env || !*env) return QMessageBox::NoButton;
    QStringList answers = QString::fromUtf8(env).split(',', Qt::SkipEmptyParts);
    if (answers.isEmpty()) return QMessageBox::NoButton;
    QString a = answers.at(std::min<int>(taken++, answers.size() - 1)).trimmed().toLower();
    if (a == "yes") return QMessageBox::Yes;
    if (a == "no") return QMessageBox::No;
    if (a == "cancel") return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

}  // namespace

QWidget* box_parent(QWidget* fallback) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : fallback;
}

int exec_message_box(QWidget* parent, const std::string& text, int style) {
    // On the heap: a parent that goes while the box is open deletes it, and the box must not be
    // deleted a second time.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowTitle("vorn");
    box->setText(QString::fromStdString(text));
    switch (style) {
    case vorn::kMsgYesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case vorn::kMsgOkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    default:
        box->setIcon(style == vorn::kMsgInfo || style == vorn::kMsgNotice ? QMessageBox::Information
                                                                            : QMessageBox::Warning);
        break;
    }
    const QMessageBox::StandardButton answer = scripted_answer();
    if (answer != QMessageBox::NoButton) {
        std::fprintf(stderr, "vorn box: %s\n", text.c_str());
        // Answered from the box's own loop, after whatever else is waiting there has run.
        QMessageBox* b0 = box;
        QTimer::singleShot(300, b0, [b0, answer] {
            QAbstractButton* b = b0->button(answer);
            if (!b) b = b0->button(QMessageBox::Ok) ? b0->button(QMessageBox::Ok) : b0->buttons().value(0);
            if (b) b->click();
        });
    }
    const int clicked = box->exec();
    delete box.data();
    if (answer != QMessageBox::NoButton) say_box_closed();
    switch (style) {
    case vorn::kMsgYesNo: return clicked == QMessageBox::Yes ? vorn::kAnswerYes : vorn::kAnswerNo;
    case vorn::kMsgOkCancel: return clicked == QMessageBox::Ok ? vorn::kAnswerOk : vorn::kAnswerCancel;
    default: return vorn::kAnswerOk;
    }
}

void open_notice_box(QWidget* parent, const std::string& text, std::function<void()> closed) {
    auto* box = new QMessageBox(QMessageBox::Information, "vorn", QString::fromStdString(text), QMessageBox::Ok,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const bool scripted = scripted_answer() != QMessageBox::NoButton;
    // Closed by its button, or deleted with a parent that closed first: either way once.
    auto once = std::make_shared<std::function<void()>>(std::move(closed));
    auto finish = [once, scripted] {
        if (!*once) return;
        const std::function<void()> run = std::exchange(*once, nullptr);
        run();
        if (scripted) say_box_closed();
    };
    QObject::connect(box, &QDialog::finished, finish);
    QObject::connect(box, &QObject::destroyed, finish);
    if (scripted) {
        std::fprintf(stderr, "vorn box: %s\n", text.c_str());
        QTimer::singleShot(300, box, [box] { box->button(QMessageBox::Ok)->click(); });
    }
    box->show();
}
