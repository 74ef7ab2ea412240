// The ground floor includes nothing of the project but its own.
#include "platform/files.h"
#include "engine/engine.h"
