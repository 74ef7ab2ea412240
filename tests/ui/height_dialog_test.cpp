// The height files through the window's own file dialogs: the save dialog adds the suffix to
// a name typed without one, the open dialog takes one existing file, Cancel changes nothing.
#include "commands/vorn_doc.h"
#include "machine/height_map.h"
#include "ui_fixture.h"

TEST_F(UiTest, HeightFilesThroughTheFileDialogs) {
    start();
    CvornDoc& doc = *app->m_doc;
    doc.m_height_rows = 5;
    doc.m_height_cols = 6;
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 6; ++j) doc.m_height[height_index(i, j)] = i * 0.5 + j * 0.125;
    const std::vector<double> saved = doc.m_height;
    const std::string base = theEngine.m_exe_dir + "table";

    answer_file_dialog(
        [](QFileDialog& d) {
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(d.defaultSuffix(), "het");
            EXPECT_EQ(d.nameFilters(), QStringList{"het Files (*.het)"});
            EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
        },
        base);
    ASSERT_TRUE(frame().run_command(33096));
    ASSERT_TRUE(vorn::file_exists(base + ".het"));

    doc.m_height_rows = 0;
    std::fill(doc.m_height.begin(), doc.m_height.end(), 0.0);
    // Cancel reads nothing.
    answer_file_dialog([](QFileDialog&) {}, "");
    ASSERT_TRUE(frame().run_command(33098));
    EXPECT_EQ(doc.m_height_rows, 0);

    answer_file_dialog(
        [](QFileDialog& d) {
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(d.nameFilters(), QStringList{"het File (*.het)"});
        },
        base + ".het");
    ASSERT_TRUE(frame().run_command(33098));
    EXPECT_EQ(doc.m_height_rows, 5);
    EXPECT_EQ(doc.m_height_cols, 6);
    EXPECT_EQ(doc.m_height, saved);
    EXPECT_TRUE(msgs.saw("read: \n X 5  \n Y 6"));
}
