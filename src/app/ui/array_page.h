// The side panel's Array-copy page: two rows of steppers and edits for the columns and the
// rows of array-copy mode, and the automatic searches. Every action writes the page's values
// into the engine, rebuilds the array and reads the engine's values back.
#pragma once

#include "app/ui/side_page.h"

class QCheckBox;

class Cedit6 : public SidePage {
    Q_OBJECT
public:
    explicit Cedit6(CMainFrame* frame);
    // Captions; once the page is built, also the engine's values and the gap 1 controls
    // enabled by their switches, as every showing does.
    void UpdateCaptions() override;

    // 1: the controls into the page values and those into the engine; 0: the engine's values
    // into the page and its controls. 1 when a typed value was refused (nothing written).
    int ExchangeParams(int direction);

    // The page values; index 0 is the columns (upper row), 1 the rows (lower row).
    struct Axis {
        int count = 0;
        double gap0 = 0, gap1 = 0, shift = 0, pitch = 0;
        int separate = 0, kind = 0;
    };
    Axis m_axis[2];
    double m_step = 1;
    double m_min_gap = 0;

    // The controls of one row.
    struct Row {
        QLineEdit *pitch, *count, *gap0, *gap1, *shift;
        QPushButton *count_minus, *count_plus, *gap0_minus, *gap0_plus, *gap1_minus, *gap1_plus;
        QPushButton *shift_minus, *shift_plus, *auto_gap, *stagger;
        QCheckBox* separate;
        QComboBox* kind;
    };
    Row m_rows[2];
    QLineEdit* m_step_edit = nullptr;
    QLineEdit* m_min_gap_edit = nullptr;
    QPushButton *m_step_minus = nullptr, *m_step_plus = nullptr;
    QPushButton *m_auto_mirror = nullptr, *m_auto_fill = nullptr;
    QLabel* m_labels[7] = {};

    void AutoGap(int axis);
    void AutoMirror();
    void Stagger(int axis);
    void AutoFill();

protected:
    void UpdateControls() override;

private:
    void build_row(int axis);
    int& engine_count(int axis);
    double& engine_gap(int axis, int which);
    double& engine_shift(int axis);
    int& engine_separate(int axis);
    int& engine_kind(int axis);
    bool read_controls();
    void write_engine();
    void enable_gap1(int axis);
    // The mode and count guard of the steppers and the typed gaps, shifts and kinds.
    bool axis_active(int axis);
    void count_step(int axis, int delta);
    void count_typed(int axis);
    void value_step(int axis, int which, int sign);
    void value_typed(int axis, int which);
    void kind_chosen(int axis);
    void step_step(double factor);
    void step_typed();
    void separate_toggled(int axis);
    void finish();
    // A search's failure: its message (English "failed"), and the action ends. False on success.
    bool failed(int result, const char* zh);
    // A search succeeded: both axes keep separate gaps, and the page shows the engine's values.
    void found();
    bool m_built = false;
};
