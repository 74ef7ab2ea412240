// Menu switches as a table: each entry flips its member on and off, writes the settings file
// or not, and its check mark follows the member the program reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

#include "app/menu_table.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"

struct SwitchCase {
    int id;
    int Cengine::*member;
    bool saves;
};

inline void expect_switches(CvornDoc& doc, std::initializer_list<SwitchCase> cases) {
    Cengine& e = theEngine;
    const std::string settings = e.m_exe_dir + "xparam.dat";
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::remove(settings.c_str());
        e.*c.member = 0;
        EXPECT_TRUE(doc.HasCommand(c.id));
        doc.OnCommand(c.id);
        EXPECT_EQ(e.*c.member, 1);
        EXPECT_EQ(menu_checked(e, c.id), 1);
        EXPECT_EQ(vorn::file_exists(settings), c.saves);
        doc.OnCommand(c.id);
        EXPECT_EQ(e.*c.member, 0);
        EXPECT_EQ(menu_checked(e, c.id), 0);
    }
}
