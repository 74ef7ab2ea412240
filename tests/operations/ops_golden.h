// What the operations' golden tests share: the folder of their sample and goldens, the files
// they run on, the comparison with a committed golden text and a look into one box of the
// drawing. Their files compiled in one batch cannot each define their own.
#pragma once

#include <string>
#include <vector>

#include "document_golden.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "test_data.h"

inline const std::string kOpsData = std::string(VORN_TEST_DATA) + "/operations/";
// The operations' own sample (in kOpsData) and two drawings of other programs (in kImportData).
inline const char* const kOpsGoldenFiles[] = {"cleanup_break_sample.dxf", "ezdxf_sample.dxf", "pstoedit_sample.hpgl"};

// Compares got with kOpsData + name + ".golden.txt"; a mismatch writes name + ".actual.txt".
inline void expect_ops_golden(const std::string& name, const std::string& got) {
    expect_text_golden(kOpsData + name + ".golden.txt", name + ".actual.txt", got);
}

// The polylines whose every vertex lies in the box.
inline std::vector<const Cpline*> lines_inside(double x0, double y0, double x1, double y1) {
    std::vector<const Cpline*> v;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) {
            bool in = pl->count() > 0;
            for (const Cpt& q : pl->points) in = in && q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1;
            if (in) v.push_back(pl.get());
        }
    return v;
}
