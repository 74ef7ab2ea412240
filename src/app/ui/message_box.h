// The program's message box on Qt, over the window that asked (the modal window that is up, else
// the main window) or, before the main window exists, on its own.
// For the tests that run the real program on a display, VORN_TEST_BOX_ANSWERS answers every
// box: a comma-separated list of "ok", "cancel", "yes" and "no", taken in order (the last one
// repeats). Each box then writes its text to standard error and is answered from inside its
// own event loop after a short wait, as an operator would.
#pragma once

#include <functional>
#include <string>

class QWidget;

// The window a box or dialog opens over: the modal window that is up, else fallback. A box
// parented to the main window under a modal one opened beneath it, out of the operator's
// sight, while the modal window took no input.
QWidget* box_parent(QWidget* fallback);

// Shows text in the box style of vorn::message_box and returns its answer. A parent closed
// while the box is open takes the box with it: the answer is then No, Cancel or OK.
int exec_message_box(QWidget* parent, const std::string& text, int style);

// Shows text in a box that does not hold the window (vorn::kMsgNotice) and returns at once;
// closed runs once when the box is closed, by OK or by its window's close button, or goes
// with its parent.
void open_notice_box(QWidget* parent, const std::string& text, std::function<void()> closed);
