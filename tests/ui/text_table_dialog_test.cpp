// The text-table dialog as the window shows it, driven offscreen through "import text": its
// one list entry in both languages, the preset height, "add" pressed twice and "close".
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "commands/ui/text_table_form.h"
#include "geometry/remark.h"
#include "ui_fixture.h"

namespace {

constexpr int kImportText = 33413;

// Runs fill on the text-table dialog the frame opens next.
void drive_next_table(std::function<void(TextTableForm&)> fill) {
    QTimer::singleShot(0, [fill] {
        auto* form = qobject_cast<TextTableForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fill(*form);
    });
}

TEST_F(UiTest, TextTableDialogAddsEachTimeAndClosesWithNothing) {
    Cengine& e = theEngine;
    e.m_language = 2;
    e.m_text_height = 12;
    e.m_import_text_mode = 2;
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(frame().command_built(kImportText));
    const int before = e.piece_count();
    bool seen = false;
    drive_next_table([&seen](TextTableForm& f) {
        seen = true;
        ASSERT_EQ(f.list->count(), 1);
        EXPECT_EQ(f.list->itemText(0), "X-size  X-add  Y-size  Y-add  count  notes |(unit m)");
        EXPECT_EQ(f.height->text(), "12");
        f.text->setPlainText("1 0 1 0 1 A\n");
        f.height->setText("-30");
        f.add->click();
        f.add->click();
        EXPECT_TRUE(f.isVisible());
        f.close_button->click();
    });
    frame().run_command(kImportText);
    EXPECT_TRUE(seen);
    EXPECT_EQ(e.piece_count(), before + 2);
    EXPECT_EQ(e.m_text_height, 30);
    ASSERT_GE(e.m_remarks.size(), 2u);
    EXPECT_EQ(e.m_remarks.back().text, "A");
    EXPECT_EQ(e.m_remarks.back().size, 30);

    // Chinese, closed at once: nothing made.
    e.m_language = 0;
    seen = false;
    drive_next_table([&seen](TextTableForm& f) {
        seen = true;
        EXPECT_EQ(f.list->itemText(0), "X尺寸  X补偿  Y尺寸  Y补偿  数量  备注 |(单位 米)");
        EXPECT_EQ(f.height->text(), "30");
        f.text->setPlainText("1 0 1 0 5 B\n");
        f.close_button->click();
    });
    frame().run_command(kImportText);
    EXPECT_TRUE(seen);
    EXPECT_EQ(e.piece_count(), before + 2);
}

}  // namespace
