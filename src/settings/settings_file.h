// The settings record as bytes: the 310 fields of "xparam.dat" in their fixed order,
// little-endian, field by field. Cengine::load_params and Cengine::save_params (in
// settings_file.cpp) add the file names, the header, the checks and the rules after loading.
#pragma once

#include <string>
#include <vector>

#include "platform/binio.h"
#include "settings/settings_record.h"

class Cengine;

namespace vorn {

constexpr size_t kSettingsRecordBytes = 5464;
constexpr int kSettingsFieldCount = 310;
constexpr int kSettingsTextUnits = 1000;  // UTF-16 code units of the folder text, terminator included

enum class FieldKind { i32, f64, text };
struct FieldShape {
    FieldKind kind;
    int count;  // elements; code units for text
};

// The kind and element count of every stored field, in file order.
std::vector<FieldShape> settings_layout();

// The record of s, kSettingsRecordBytes long. The folder text is cut to 999 code units and
// zero-filled after its terminator, so equal settings always give equal bytes.
std::string write_settings_record(const Csettings& s);

// Reads fields first_field..309 into s. Reading stops at the first element that the data no
// longer holds: what lies past the end keeps its value. The folder text is read only whole,
// and always ends at a terminator. Returns the number of fields read whole.
int read_settings_record(ByteReader& r, Csettings& s, int first_field = 0);

// The settings are read while the engine is built, before the application knows its screen:
// the "auto" interface scale is derived again for the screen's dpi once it does. Nothing
// changes when no settings file was read (the scale keeps its defaults) or the scale is fixed.
void rederive_ui_scale(Cengine& e, int dpi);

}  // namespace vorn
