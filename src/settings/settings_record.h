// The settings of the settings file, as plain members with their defaults. Cengine derives
// from this record so every setting keeps its engine name (Cengine::m_near_dist).
#pragma once

struct Csettings {
    double m_near_dist = 0.2;
    int m_language = 0;
    int m_sync_projector = 0;
    int m_param_prompt = 1;
    int m_work_x = 2400;
    int m_work_y = 1500;

    // Machine link
    int m_machine_ip[4] = {192, 168, 0, 252};  // head 1; head k adds k - 1 to the last octet
    int m_feedback = 0;              // heads polled, their feedback shown and logged
    int m_beams = 0;                 // machine layout 0..4 ("one head" .. "2*2 beam ")
    int m_instance_mode = 0;
    int m_port = 1234;               // 5001 or 1235: TCP; anything else UDP
    int m_machine_orientation = 0;   // 1: the machine is turned, X and Y jog codes exchanged
};
