// "import text" answered by a scripted operator: the dialog's list entry in both languages,
// the height preset from the engine, "add" making the table each time it is pressed, and
// "close" making nothing.
#include <gtest/gtest.h>

#include "commands/vorn_doc.h"
#include "command_fixture.h"
#include "geometry/remark.h"
#include "platform/operator.h"

namespace {

constexpr int kImportText = 33413;

class ImportTextCommandTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        theEngine.m_import_text_mode = 2;
        theEngine.m_text_height = 12.5;
        theEngine.m_text_angle = 30;
        theEngine.m_paging_mode = 0;
    }

};

}  // namespace

TEST_F(ImportTextCommandTest, AddMakesTheTableEachTimeAndCloseNothing) {
    ASSERT_TRUE(doc.HasCommand(kImportText));
    op.text_tables.push_back([](vorn::TextTableDialog& d) {
        EXPECT_EQ(d.height, 12.5);
        d.text = "1 0 1 0 1 A\n";
        d.height = -20;  // stored as its size
        d.add(d);
        EXPECT_EQ(theEngine.m_text_height, 20);
        EXPECT_EQ(theEngine.m_text_angle, 0);
        d.add(d);
        return 0;  // "close"
    });
    const int redraws = op.redraws;
    doc.OnCommand(kImportText);
    ASSERT_EQ(op.text_tables_shown.size(), 1u);
    ASSERT_EQ(op.text_tables_shown[0].layouts.size(), 1u);
    EXPECT_EQ(op.text_tables_shown[0].layouts[0], "X-size  X-add  Y-size  Y-add  count  notes |(unit m)");
    EXPECT_EQ(theEngine.piece_count(), 2);
    ASSERT_EQ(theEngine.m_remarks.size(), 2u);
    EXPECT_EQ(theEngine.m_remarks[1].x, 1000 + 4);
    EXPECT_EQ(theEngine.m_remarks[1].size, 20);
    EXPECT_GE(op.redraws - redraws, 2);

    // Closed at once: nothing made, the height as it was.
    theEngine.m_language = 0;
    theEngine.m_text_height = 7;
    doc.OnCommand(kImportText);
    ASSERT_EQ(op.text_tables_shown.size(), 2u);
    EXPECT_EQ(op.text_tables_shown[1].height, 7);
    EXPECT_EQ(op.text_tables_shown[1].layouts[0], "X尺寸  X补偿  Y尺寸  Y补偿  数量  备注 |(单位 米)");
    EXPECT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(theEngine.m_text_height, 7);
}
