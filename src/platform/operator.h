// The operator as the headless core sees it: one narrow interface that the windows implement
// and the tests answer from a script. Message boxes and yes/no questions go through
// message_box() (message.h) and status lines through status.h; everything else a command
// needs of a person or a window is here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorn {

// A parameter prompt as plain data: numbers, texts, check boxes and a list, each with its
// caption. A form shows what the struct holds and writes the edited values back on OK.
struct ParamDialog {
    std::string title;  // empty: the form keeps its default title
    std::string default_title = "Dialog";
    std::string note;   // a read-only line under the numbers
    std::vector<std::string> value_captions;
    std::vector<double> values;
    bool hide_uncaptioned_value = false;  // the value edit disappears when its caption is empty
    std::vector<std::string> text_captions;
    std::vector<std::string> texts;
    std::vector<std::string> check_captions;  // an empty caption hides its box
    std::vector<int> checks;
    std::vector<std::string> choices;  // a drop-down list when not empty
    int choice = 0;

    // "" when the values may be accepted, else the reason shown and the form stays open.
    std::string check() const;
};

struct FileDialog {
    bool open = true;  // false: a save dialog
    std::string title;
    std::string filter;  // "label (*.a *.b);;label (*.c)"
    std::string folder;
    bool multiple = false;
    std::vector<std::string> chosen;  // full paths on OK
    // Open dialogs: called with each path the operator newly selects while browsing.
    std::function<void(const std::string&)> preview;
};

class Operator {
public:
    virtual ~Operator() = default;
    // 1 when the operator confirmed (values written back), 0 when cancelled.
    virtual int ask_params(ParamDialog& d) = 0;
    virtual int choose_file(FileDialog& d) = 0;
    virtual void redraw() = 0;                                     // the view repaints
    virtual void focus_view() = 0;                                 // keys go to the view again
    virtual void reset_run_index() = 0;  // the view drops its run-index display before a dialog
    virtual void flow_recording_stopped() = 0;  // the flow page unticks and refills its list
    virtual void quit(int code) = 0;            // leave the event loop
    virtual bool shift_held() = 0;              // some commands change with Shift held down
    // ---- file open ----
    // The desktop shows a folder in its file manager.
    virtual void open_folder(const std::string& /*path*/) {}
    // ---- end file open ----
};

// The operator the commands talk to; nullptr (headless) answers Cancel and ignores the rest.
Operator* the_operator();
Operator* set_operator(Operator* op);

// Scripted operator for tests and unattended runs: each prompt is answered by the next entry
// of the script (return 1 to confirm after editing the form, 0 to cancel); everything else is
// counted or recorded.
class ScriptedOperator : public Operator {
public:
    std::vector<std::function<int(ParamDialog&)>> prompts;
    std::vector<ParamDialog> asked;  // the forms as they were shown
    std::vector<std::function<int(FileDialog&)>> files;
    int redraws = 0, focus = 0, run_index_resets = 0, recording_stops = 0, quits = 0;
    int quit_code = -1;
    bool shift = false;

    int ask_params(ParamDialog& d) override;
    int choose_file(FileDialog& d) override;
    void redraw() override { ++redraws; }
    void focus_view() override { ++focus; }
    void reset_run_index() override { ++run_index_resets; }
    void flow_recording_stopped() override { ++recording_stops; }
    void quit(int code) override {
        ++quits;
        quit_code = code;
    }
    bool shift_held() override { return shift; }
    // ---- file open ----
    std::vector<std::string> opened_folders;
    void open_folder(const std::string& path) override { opened_folders.push_back(path); }
    // A file prompt's answer that selects each path in turn, previewing it as a dialog would,
    // then confirms (the paths, or the last one of a single selection) or cancels.
    static std::function<int(FileDialog&)> browse(std::vector<std::string> paths, bool confirm);
    // ---- end file open ----
};

}  // namespace vorn
