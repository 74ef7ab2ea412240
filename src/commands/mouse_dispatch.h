// The view's mouse and keys without a window: events in client pixels with their buttons and
// modifiers become selections, view changes and edits by edit mode. Prompts, messages and
// repaints go through the operator interface; commands run through the document's dispatch.
// What only a window can show (the band, the cursor clip and shape) is left here as state that
// the view mirrors after each event.
#pragma once

#include <functional>
#include <string>

class CvornDoc;

namespace vorn {

struct ClientPoint {
    int x = 0, y = 0;
    bool operator==(const ClientPoint&) const = default;
};

// Mouse button and modifier flags of one event.
enum MouseFlag : int { kLeft = 1, kRight = 2, kMiddle = 4, kShift = 8, kCtrl = 16 };

enum class ViewCursor { arrow, size_all };

// Keys by their virtual-key numbers: letters and digits are their upper-case characters.
enum ViewKey : int {
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyEscape = 0x1B,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
    kKeyF2 = 0x71,
    kKeyF3 = 0x72,
    kKeyF4 = 0x73,
    kKeyF5 = 0x74,
    kKeyF7 = 0x76,
    kKeyPeriod = 0xBE,
    kKeySlash = 0xBF,
};

// The machine window's part in keyboard jogging: its jog speed and the head it drives.
struct JogLink {
    double speed = 500.0;
    int head = 0;
    std::function<void()> set_zero;   // Ctrl+'.'
    std::function<void()> fast_slow;  // Ctrl+'/'
};

// The jog command of an arrow key ("cmd(1010,50000)" for Right at speed 500, orientation 0);
// empty for any other key.
std::string arrow_jog_command(int key, double speed, int orientation);

class MouseDispatch {
public:
    explicit MouseDispatch(CvornDoc* doc) : m_doc(doc) {}

    void OnLButtonDown(int flags, ClientPoint p);
    void OnLButtonUp(int flags, ClientPoint p);
    void OnLButtonDblClk(int flags, ClientPoint p);
    void OnMButtonDown(int flags, ClientPoint p);
    void OnMButtonUp(int flags, ClientPoint p);
    void OnMouseMove(int flags, ClientPoint p);
    void OnRButtonUp(int flags, ClientPoint p);
    void OnMouseWheel(int flags, int delta, ClientPoint p);
    int CancelMouseOperation();

    // jog: the machine window, or nullptr when the layout does not show it.
    void OnKeyDown(int key, int flags, const JogLink* jog);
    void OnKeyUp(int key, int flags, const JogLink* jog);
    // The key-up a jog never got (focus lost, window hidden, a box opened): the stop goes out.
    void StopJog(const JogLink* jog);

    ClientPoint m_drag_start, m_drag_end;  // (0, 0): no left or middle drag
    int m_spool_pending = 0;
    int m_jog_active = 0;
    int m_jog_key = 0;  // the key that made m_jog_active: only its release ends it

    // Mirrored by the window: the band from m_drag_start to m_drag_end, the clip, the cursor.
    bool m_band = false;
    bool m_clipped = false;
    ViewCursor m_cursor = ViewCursor::arrow;

    // A drag-move of the selection in the select modes: its model start point.
    int m_drag_moving = 0;
    double m_drag_from[2] = {0, 0};

private:
    void left_down_mode(ClientPoint p, double mx, double my);
    bool drag_move_armed() const;
    void start_band(ClientPoint p, bool clip);
    void plain_cursor_update(double mx, double my);
    void record_cursor(double mx, double my, int kind, double fx, double fy);
    void hover(ClientPoint p);
    void zoom(int delta, int flags, ClientPoint p);
    bool refused(const char* key_name);
    // The key groups of OnKeyDown: the arrows (jog with Ctrl, else move), the digits (pens, or
    // turns while nesting), and F2 to F5 (the selection's modes).
    void arrow_key(int key, bool ctrl, bool shift, const JogLink* jog);
    void digit_key(int key);
    void switch_select_mode(int key);
    void run_code(int code);
    void run_menu(int id);
    void repaint();

    CvornDoc* m_doc;
};

}  // namespace vorn
