// A clean engine for flow tests: empty tables, no flow files, English messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "languages.h"
#include "platform/files.h"
#include "platform/message.h"

// One row as its four columns.
using FlowRow = std::tuple<int, int, int, double>;

// A negative count means the table's own row count; a count above t.rows also reads slots beyond
// the last row.
inline std::vector<FlowRow> rows_of(const flow_table& t, int count = -1) {
    std::vector<FlowRow> out;
    for (int i = 0; i < (count < 0 ? t.rows : count); ++i)
        out.emplace_back(t.code[i], t.checked[i], t.reserved[i], t.param[i]);
    return out;
}

// Sets the count and the first rows.size() slots only; later slots keep their values, so tests
// wanting a blank table assign flow_table{} first. The rows must fit the table.
inline void set_rows(flow_table& t, const std::vector<FlowRow>& rows) {
    t.rows = static_cast<int>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        std::tie(t.code[i], t.checked[i], t.reserved[i], t.param[i]) = rows[i];
}

// An unreadable file gives a marker text, so comparing it with expected bytes fails visibly.
inline std::string file_bytes(const std::string& path) {
    std::string bytes;
    if (vorn::read_file(path, &bytes) != vorn::ReadResult::ok) return "<unreadable>";
    return bytes;
}

class FlowTest : public testing::Test {
protected:
    void SetUp() override {
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        theEngine.m_language = 2;
        std::remove(dat().c_str());
        std::remove(bak().c_str());
        m_old_sink = vorn::set_message_sink(&m_sink);
    }
    void TearDown() override {
        vorn_test::expect_no_chinese_in_english(m_sink);
        // The recorder is a member and dies with the fixture, so the old sink must be back in
        // place first.
        vorn::set_message_sink(m_old_sink);
    }

    static std::string dat() { return theEngine.m_exe_dir + "oplist.dat"; }
    static std::string bak() { return theEngine.m_exe_dir + "oplist.bak"; }

    vorn::RecordingSink m_sink;
    vorn::MessageSink* m_old_sink = nullptr;
};
