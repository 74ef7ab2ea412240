// A fresh link state, English messages recorded, the engine bound to this test's own loopback
// address and head 1 at 127.a.b.10, so tests in parallel processes never share a port.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "loopback.h"
#include "machine/link.h"
#include "machine_sim.h"
#include "platform/message.h"
#include "platform/net.h"
#include "languages.h"
#include "platform/status.h"

class LinkTest : public testing::Test {
protected:
    void SetUp() override {
        vorn::set_message_sink(&m_msgs);
        vorn::set_status_sink(&m_status);
        vorn_test::use_test_local_address();
        theEngine.close_all_links();
        theEngine.m_language = 2;
        theEngine.m_port = 1234;
        set_head1(vorn_test::test_ip(10));
        for (auto& f : theEngine.m_head_timeout) f = 0;
        theEngine.m_poll_held = false;
        theEngine.m_link_busy = 0;
        g_connect_timeout_ms = kConnectTimeoutMs;
        // Reply deadlines of 40 to 300 ms get room for a heavily loaded test machine.
        g_reply_slack_ms = 250;
    }
    void TearDown() override {
        g_reply_slack_ms = 0;
        theEngine.close_all_links();
        vorn_test::expect_no_chinese_in_english(m_msgs);
        vorn_test::expect_no_chinese_in_english(m_status);
        vorn::set_message_sink(nullptr);
        vorn::set_status_sink(nullptr);
    }
    static void set_head1(uint32_t ip) {
        vorn_test::put_address(theEngine.m_machine_ip, ip);
    }
    static vorn_test::MachineSim::Options heads(int n, int host = 10) {
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(host);
        o.heads = n;
        return o;
    }
    // A status line or list line holding this text was shown.
    bool status_saw(const std::string& text) const {
        for (const auto& l : m_status.lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    vorn::RecordingSink m_msgs;
    vorn::RecordingStatus m_status;
};

// Head 1 answering the status polls, and the settings under which the worker polls it over the
// persistent TCP link: what a run that holds the link must keep out.
inline void poll_head1_over_tcp(vorn_test::MachineSim& sim) {
    vorn_test::SimStatus st = sim.status(1);
    for (int i = 0; i < 30; ++i) st.values[i] = 100 + i;
    sim.set_status(1, st);
    theEngine.m_port = 5001;
    theEngine.m_beams = 0;
    theEngine.m_feedback = 1;
    theEngine.m_run_display = 0;
}
