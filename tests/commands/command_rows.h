// One table of commands run as the menu and a flow run them: each row's command on a small
// drawing with its prompt confirmed, switched off, cancelled and replayed from a flow, against
// the engine operations it must run, its flow rows, end-of-edit tag, settings file and undo.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "end_edit_tags.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "settings_bytes.h"

enum class Ask { none, param, offset, arrcopy };
enum class Mode { ok, off, cancel, replay };

inline const char* mode_name(Mode m) {
    switch (m) {
    case Mode::ok: return "ok";
    case Mode::off: return "off";
    case Mode::cancel: return "cancel";
    case Mode::replay: return "replay";
    }
    return "";
}

struct Row {
    const char* name;
    int id;
    int code;  // the operation code a flow replays it by; 0 when no flow reaches it
    Ask ask;
    bool always;  // the prompt is shown whatever the ask-parameters switch says
    const char* zh;  // the first caption in each language
    const char* en;
    double preset;  // the first value as the prompt opens
    std::function<void(Cengine&, Mode)> expected;
    std::vector<int> codes;  // flow rows while armed
    int tag;
    bool saves = false;  // a confirmed prompt (or its replay) rewrites the settings file
    std::function<void(Cengine&)> before = nullptr;
    bool cancel_redraws = false;
    // Answers the confirmed generic prompt (the prompt as shown when unset): 1 confirms.
    std::function<int(vorn::ParamDialog&)> answer = nullptr;
};

class CommandRowsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        m_settings = theEngine;
    }
    void TearDown() override {
        theEngine.m_end_edit_hook = nullptr;
        CommandTest::TearDown();
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }

    // The settings as the test began, recording off and the flow empty; a family adds its own.
    virtual void reset_settings() {
        Cengine& e = theEngine;
        static_cast<Csettings&>(e) = m_settings;
        e.m_flow_recording = 0;
        e.m_flows[0].rows = 0;
        e.m_edit_mode = 0;
    }
    // The drawing every row starts from, with an empty undo ring.
    virtual void build_rows() = 0;

    std::string reference(const Row& r, Mode m) {
        reset_settings();
        build_rows();
        if (r.before) r.before(theEngine);
        if (m != Mode::cancel && r.expected) r.expected(theEngine, m);
        theEngine.end_edit(1);
        return document_json(theEngine, true);
    }

    // Answers the row's prompt: confirmed as shown, or cancelled.
    void script(bool confirm, const Row* r = nullptr) {
        op.prompts.clear(), op.asked.clear();
        op.offsets.clear(), op.offsets_shown.clear();
        op.shapes.clear(), op.shapes_shown.clear();
        if (confirm && r && r->answer) op.prompts.push_back(r->answer);
        else op.prompts.push_back([confirm](vorn::ParamDialog&) { return confirm ? 1 : 0; });
        op.offsets.push_back([confirm](vorn::OffsetDialog&) { return confirm ? 1 : 0; });
        op.shapes.push_back([confirm](vorn::ShapeDialog&) { return confirm ? 1 : 0; });
    }

    // The captions and the first preset of the prompt shown; false when none was.
    void check_prompt(const Row& r, bool zh) {
        const std::string want = zh ? r.zh : r.en;
        switch (r.ask) {
        case Ask::param:
            ASSERT_EQ(op.asked.size(), 1u);
            EXPECT_EQ(op.asked[0].value_captions[0], want);
            EXPECT_EQ(op.asked[0].values[0], r.preset);
            break;
        case Ask::offset:
            ASSERT_EQ(op.offsets_shown.size(), 1u);
            EXPECT_EQ(op.offsets_shown[0].radius_caption, want);
            EXPECT_EQ(op.offsets_shown[0].radius, r.preset);
            break;
        case Ask::arrcopy: {
            ASSERT_EQ(op.shapes_shown.size(), 1u);
            auto* d = dynamic_cast<vorn::ArrcopyDialog*>(op.shapes_shown[0].get());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->count_x_caption, want);
            EXPECT_EQ(d->count_x, r.preset);
            break;
        }
        case Ask::none: break;
        }
    }
    int shown() const { return int(op.asked.size() + op.offsets_shown.size() + op.shapes_shown.size()); }

    void run_row(const Row& r, Mode m) {
        SCOPED_TRACE(std::string(r.name) + " " + mode_name(m));
        Cengine& e = theEngine;
        const std::string want = reference(r, m);
        reset_settings();
        build_rows();
        if (r.before) r.before(e);
        const std::string start = document_json(e, true);
        // A file no save writes: what a save leaves in its place shows that it ran.
        const std::string bytes = "not written by a save";
        ASSERT_TRUE(vorn::write_file_atomic(settings_path(), bytes));
        // The confirmed run is in Chinese, the others in English.
        e.m_language = m == Mode::ok ? 1 : 2;
        e.m_param_prompt = m == Mode::off ? 0 : 1;
        e.m_flow_recording = 1;
        script(m != Mode::cancel, &r);
        op.redraws = op.focus = 0;
        g_tags.clear();
        e.m_end_edit_hook = record_tag;
        if (m == Mode::replay) EXPECT_EQ(doc.RunOperation(0, r.code), 0);
        else ASSERT_TRUE(doc.OnCommand(r.id));
        e.m_end_edit_hook = nullptr;

        const bool asked = r.ask != Ask::none && (m != Mode::off || r.always);
        EXPECT_EQ(shown(), asked ? 1 : 0);
        if (asked) check_prompt(r, m == Mode::ok);
        EXPECT_EQ(document_json(e, true), want);
        EXPECT_EQ(e.m_pending_edit, 0);
        EXPECT_GE(op.focus, 1);
        std::vector<int> codes(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows);
        if (m == Mode::cancel) {
            EXPECT_TRUE(codes.empty());
            EXPECT_EQ(e.m_flow_recording, 1);
            EXPECT_TRUE(settings_bytes() == bytes);
            EXPECT_EQ(op.redraws, r.cancel_redraws ? 1 : 0);
            EXPECT_TRUE(g_tags.empty());
            EXPECT_FALSE(e.undo_available());
            return;
        }
        EXPECT_EQ(codes, r.codes);
        EXPECT_EQ(e.m_flow_recording, r.codes.empty() ? 1 : 0);
        EXPECT_EQ(op.recording_stops, r.codes.empty() ? 0 : 1);
        ASSERT_FALSE(g_tags.empty());
        EXPECT_EQ(g_tags.back(), r.tag);
        EXPECT_EQ(op.redraws, 1);
        const bool saves = r.saves && m != Mode::off;
        if (saves) {
            const std::string written = settings_bytes();
            EXPECT_TRUE(written != bytes);
            e.save_params(0);  // what the command saved is the settings it left
            EXPECT_TRUE(settings_bytes() == written);
        } else {
            EXPECT_TRUE(settings_bytes() == bytes);
        }
        if (want != start) {
            e.undo();
            e.end_edit(10);
            EXPECT_EQ(document_json(e, true), start);
        }

        // Disarmed: the same command records nothing.
        reset_settings();
        build_rows();
        if (r.before) r.before(e);
        e.m_param_prompt = 0;
        script(true, &r);
        op.recording_stops = 0;
        if (m == Mode::replay) doc.RunOperation(0, r.code);
        else doc.OnCommand(r.id);
        EXPECT_EQ(e.m_flows[0].rows, 0);
        EXPECT_EQ(op.recording_stops, 0);
    }

    void run_rows(const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            ASSERT_TRUE(doc.HasCommand(r.id)) << r.name;
            std::vector<Mode> modes = {Mode::ok, Mode::off};
            if (r.ask != Ask::none) modes.push_back(Mode::cancel);
            if (r.code) modes.push_back(Mode::replay);
            for (Mode m : modes) run_row(r, m);
        }
    }

    Csettings m_settings;
};
