// Small painting helpers shared by the engine's painting, the polylines' drawing and the view:
// Windows colour values to QColor, point fonts by their Windows names, top-left text.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

#include <cstdint>
#include <string>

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

}  // namespace vorn
