// An upper file may include anything.
#include "app/lang.h"
