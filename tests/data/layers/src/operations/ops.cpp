// Operations and shapes are one floor, and the engine below may be reached.
#include "shapes/stroke_font.h"
#include "engine/engine.h"
