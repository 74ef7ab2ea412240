// Tests of the per-piece steps: a fresh engine whose settings all start from their defaults
// (a test that changes one cannot leak it into the next when they share a process), and a
// piece written as "pen:x,y x,y|pen:..." with coordinates rounded to 0.001.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "engine_fixture.h"
#include "geometry/path_group.h"

class StepTest : public EngineTest {
protected:
    void SetUp() override {
        static_cast<Csettings&>(theEngine) = Csettings();
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        static_cast<Csettings&>(theEngine) = Csettings();
    }
};

inline std::string shape(const Cpline& pl) {
    std::string s = std::to_string(pl.sp) + ":";
    for (int i = 0; i < pl.count(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%g,%g", i ? " " : "", std::round(pl.points[i].x * 1000) / 1000 + 0.0,
                      std::round(pl.points[i].y * 1000) / 1000 + 0.0);
        s += buf;
    }
    return s;
}

inline std::string shape(const Cpiece& pc) {
    std::string s;
    for (int k = 0; k < pc.count(); ++k) s += (k ? "|" : "") + shape(pc.at(k));
    return s;
}
