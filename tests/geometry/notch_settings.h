// The notch window and the notch rework settings at their default values, for the notch tests
// of this folder: a test that changes one must not steer the next in the same process.
#pragma once

#include "engine/engine.h"

inline void reset_notch_settings() {
        theEngine.m_notch_max_len = 12;
        theEngine.m_notch_min_len = 0.5;
        theEngine.m_notch_max_angle = 155;
        theEngine.m_notch_min_angle = 10;
        theEngine.m_notch_include_sp1 = 1;
        theEngine.m_i_notch_sp = 2;
        theEngine.m_i_notch_extend = 0;
        theEngine.m_i_notch_extend_len = 15;
        theEngine.m_u_to_v_width = 8;
        theEngine.m_u_to_v_height = 4;
}
