// Short builders for the Optimize commands' table entries: a prompt value bound to a setting,
// stored as typed or without its sign, saved or kept in memory; a check box.
#pragma once

#include "commands/vorn_doc.h"
#include "geometry/pt.h"

namespace optimize {

using Field = CvornDoc::ParamField;
using Box = CvornDoc::CheckField;

// Turned into radians where an operation takes them so; stored flows were tuned against this pi.
using ::kPi;
inline double radians(double deg) { return deg * kPi / 180; }

// A setting stored as typed (raw) or as its absolute value (abs), saved when changed.
inline Field raw_field(double* d, const char* zh, const char* en, int code = 0) {
    Field f;
    f.d = d;
    f.code = code;
    f.zh = zh;
    f.en = en;
    return f;
}
inline Field abs_field(double* d, const char* zh, const char* en, int code = 0) {
    Field f = raw_field(d, zh, en, code);
    f.absolute = true;
    return f;
}
// Taken after OK without saving the file: a memory-only value, or a variable of the handler
// that holds a preset which is no setting.
inline Field unsaved(Field f) {
    f.saved = false;
    return f;
}
inline Field int_field(int* i, const char* zh, const char* en) {
    Field f;
    f.i = i;
    f.zh = zh;
    f.en = en;
    return f;
}

inline Box box(const char* zh, const char* en, int preset = 0, int unprompted = 0) {
    Box b;
    b.zh = zh;
    b.en = en;
    b.preset = preset;
    b.unprompted = unprompted;
    return b;
}
// A box that opens with the member's value and writes it back after OK; without the prompt it
// counts as unprompted (-1: the member's value).
inline Box member_box(int* target, const char* zh, const char* en, int unprompted = 0) {
    Box b = box(zh, en, 0, unprompted);
    b.target = target;
    return b;
}

// Break at vertex, from the Optimize and the Edit menu alike: they differ only in the preset
// of the "only sel" box.
void break_at_vertex_command(CvornDoc& doc, int only_sel_preset);

}  // namespace optimize
