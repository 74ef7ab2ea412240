// What a file opened by the view (the start file, a dropped file) is, by its extension: a job
// file or a picture skips the after-open processing and, for a picture, the size text.
#pragma once

#include <string>

#include "platform/text.h"

enum class StartKind { drawing, job, picture, none };

inline StartKind open_kind(const std::string& path) {
    static const struct {
        const char* ext;
        StartKind kind;
    } kTable[] = {
        {".plt", StartKind::drawing}, {".dxf", StartKind::drawing}, {".pdf", StartKind::drawing},
        {".eps", StartKind::drawing}, {".svg", StartKind::drawing}, {".ai", StartKind::drawing},
        {".arr", StartKind::job},     {".tav", StartKind::job},     {".pce", StartKind::job},
        {".hpg", StartKind::drawing}, {".pmd", StartKind::drawing}, {".nc", StartKind::drawing},
        {".gbr", StartKind::drawing}, {".ger", StartKind::drawing}, {".cut", StartKind::drawing},
        {".ppd", StartKind::drawing}, {".hpgl", StartKind::drawing}, {".bmp", StartKind::picture},
        {".jpg", StartKind::picture}, {".png", StartKind::picture},
    };
    for (const auto& t : kTable)
        if (vorn::iends_with(path, t.ext)) return t.kind;
    return StartKind::none;
}
