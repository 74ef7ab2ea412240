// Small painting helpers shared by the engine's painting, the polylines' drawing and the view:
// Windows colour values to QColor, point fonts by their Windows names, top-left text.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

#include <cstdint>
#include <string>

class Cengine;

namespace vorn {

inline QColor to_qcolor(uint32_t c) { return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)); }

// The fonts of the Windows names, by installed fonts of the same kind: "Courier New" a
// metric-compatible monospace, "Arial" a metric-compatible sans, "黑体" the CJK sans.
const char* font_family(const std::string& windows_name);

// A point font of this height in tenths of a point, at 96 pixels per inch as on the screen,
// and a weight on the 100..900 scale (clamped to Qt's range).
QFont point_font(const std::string& windows_name, int tenths, int weight);

// Text with its cell's top-left corner at (x, y), as a plain text output does.
void text_out(QPainter& dc, int x, int y, const std::string& utf8);
// Called with every text text_out draws, when set (tests read what the view wrote).
inline void (*g_text_out_watch)(const std::string& utf8) = nullptr;

// Device pixels per logical pixel of the painting under way: above 1 on a high-DPI screen
// while a DevicePixels scope lives, else 1.
double paint_ratio();
// n logical pixels (a mark's size, a text's offset, a wide pen) in the painting's pixels.
int device_px(int n);

// For its lifetime the engine's view transform and view size count the device pixels of a
// screen of this ratio, and dc maps them back onto its logical ones: the job's coordinates,
// truncated to whole pixels as ever, are whole device pixels, so a one-pixel line is one
// device pixel wide instead of a stretched logical pixel. Fonts, marks and wide pens keep
// their logical size through paint_ratio.
class DevicePixels {
public:
    DevicePixels(Cengine& e, QPainter& dc, double ratio);
    ~DevicePixels();
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    Cengine& m_e;
    QPainter& m_dc;
    double m_ratio;
    double m_scale, m_off_x, m_off_y;
    int m_width, m_height;
};

}  // namespace vorn
