// A command handler's surroundings: a scripted operator answering its prompts, the status line
// recorded and the document whose handlers run, over any engine fixture; and the rectangle the
// command tests start from.
#pragma once

#include <string>

#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "languages.h"
#include "platform/operator.h"
#include "platform/status.h"

template <class Base = EngineTest>
class CommandTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        vorn::set_operator(&op);
        // A base that records the status line itself (the link fixtures) keeps its recorder.
        if (vorn::StatusSink* own = vorn::set_status_sink(&status)) vorn::set_status_sink(own);
    }
    void TearDown() override {
        vorn_test::expect_no_chinese_in_english(status);
        vorn::set_status_sink(nullptr);
        vorn::set_operator(nullptr);
        Base::TearDown();
    }
    // The text last written to a status pane, or "".
    std::string last_pane() const {
        auto panes = status.panes();
        return panes.empty() ? "" : panes.back().text;
    }

    vorn::ScriptedOperator op;
    vorn::RecordingStatus status;
    CvornDoc doc;
};

// A closed rectangle in this pen, added as a piece of its own with the edit ended.
inline void add_rect(double x0, double y0, double x1, double y1, int pen = 1) {
    Cpiece p(make_pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, pen));
    theEngine.add_piece(p);
    theEngine.end_edit(1);
}
