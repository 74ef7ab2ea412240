// Cremark, a text remark placed on the drawing; the engine keeps them beside the pieces,
// moves them with whole-drawing moves and snapshots them for undo. Painting is elsewhere.
#pragma once

#include <cstdint>
#include <string>

struct Cremark {
    int32_t selected = 0;
    double x = 0;
    double y = 0;
    double size = 10.0;  // text height, mm
    double angle = 0;    // degrees
    std::string text;    // UTF-8
};
