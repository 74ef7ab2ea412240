// A lower file that reaches up: the check names line 5 and passes over the others.
int a[2] = {1, 2}; int b = a[0];  // brackets and semicolons keep the line count
#include "settings/settings_record.h"
#include "machine/link.h"
#  include "../commands/vorn_doc.h"
