// "open plt old..." and "open dxf old..." answered by a scripted operator: the older readers
// read the chosen file, other extensions read nothing, Cancel changes nothing, and the output
// line and title follow the file.
#include <gtest/gtest.h>

#include "commands/vorn_doc.h"
#include "command_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"

namespace {

constexpr int kOpenPltOld = 32915, kOpenDxfOld = 33304;

class OldOpenCommandsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_add_file_remain_workrect = 0;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_arc_radius_factor = 1;
        e.m_auto_end_line = 0;
        e.m_auto_del_isolate = 1;
        e.m_auto_del_near = 0;
        e.m_auto_optimize = 0;
        e.m_instance_mode = 0;
    }

};

}  // namespace

TEST_F(OldOpenCommandsTest, EnabledAndReadWithTheOlderMethods) {
    Cengine& e = theEngine;
    EXPECT_TRUE(doc.HasCommand(kOpenPltOld));
    EXPECT_TRUE(doc.HasCommand(kOpenDxfOld));

    // Relative plotting is known to the statement method only.
    const std::string plt = home_file("rel.hpgl", "PR;PU400,0;PD400,0,0,400;");
    vorn::FileDialog shown;
    op.files.push_back([&](vorn::FileDialog& d) {
        shown = d;
        d.chosen = {plt};
        return 1;
    });
    ASSERT_TRUE(doc.OnCommand(kOpenPltOld));
    EXPECT_EQ(shown.filter, "Files (*.plt *.hpg *.hpgl *.pmd);;plt Files (*.plt);;hpg Files (*.hpg);;hpgl Files (*.hpgl)");
    EXPECT_FALSE(shown.multiple);
    EXPECT_FALSE(shown.preview);
    ASSERT_EQ(e.piece_count(), 1);
    ASSERT_EQ(e.m_pieces[0]->at(0).count(), 3);
    EXPECT_NEAR(e.m_pieces[0]->at(0).points[2].y, 10, 1e-9);
    EXPECT_EQ(doc.m_message, "open \"" + plt + "\"(dX=10.00,dY=10.00)");
    EXPECT_EQ(doc.GetTitle(), plt);
    EXPECT_EQ(e.m_job_name, "rel");

    // Two lines meeting end to start are one piece by the segment method.
    const std::string dxf = home_file("two.DXF",
                                 "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n1\n10\n0\n20\n0\n11\n10\n21\n0\n"
                                 "0\nLINE\n62\n1\n10\n10\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n");
    op.files.push_back([&](vorn::FileDialog& d) {
        shown = d;
        d.chosen = {dxf};
        return 1;
    });
    ASSERT_TRUE(doc.OnCommand(kOpenDxfOld));
    EXPECT_EQ(shown.filter, "dxf Files (*.dxf)");
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_EQ(e.m_pieces[0]->at(0).count(), 3);
    EXPECT_EQ(doc.m_message, "open \"" + dxf + "\"");
    EXPECT_EQ(e.m_add_file, 0);
}

TEST_F(OldOpenCommandsTest, CancelAndOtherExtensionsReadNothing) {
    Cengine& e = theEngine;
    Cpline kept = make_pline({{0, 0}, {5, 5}}, 1);
    e.add_pline(kept);
    e.end_edit(1);
    op.files.push_back([](vorn::FileDialog&) { return 0; });
    ASSERT_TRUE(doc.OnCommand(kOpenPltOld));
    EXPECT_EQ(e.piece_count(), 1);
    // A DXF file chosen in the plt command is not read.
    const std::string dxf = home_file("x.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n");
    op.files.push_back(vorn::ScriptedOperator::browse({dxf}, true));
    ASSERT_TRUE(doc.OnCommand(kOpenPltOld));
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_TRUE(sink.shown.empty());
}
