// The engine may include the settings record and platform's status lines, not machine/, a
// settings file other than the record or shapes/.
#include "settings/settings_record.h"
#include "platform/status.h"
#include "machine/feedback.h"
#include "settings/settings_file.h"
#include "shapes/shxfont.h"
