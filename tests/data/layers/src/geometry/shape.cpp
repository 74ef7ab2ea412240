// Geometry and engine are one floor; operations stand above them.
#include "engine/engine.h"
#include "operations/pool_passes.h"
