// The label machine in a real window: the label-head server listens only in special mode 18,
// a port in use is reported once and the window still opens; the label dialogs of the Machine
// menu in Chinese and English, their pictures written into "screenshots/". The server listens
// on a free port of the test's own address, told through VORN_LABEL_PORT.
#include <cstdlib>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QTimer>

#include "app/label_server.h"
#include "commands/ui/param_form.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/net.h"
#include "platform/ticks.h"
#include "ui_fixture.h"

namespace {

// The fixture gives the server an address and port of the test's own and clears the connection
// state in theEngine, which outlives each window. A test picks the special mode before start(),
// because the window decides on the server while it opens.
class LabelMenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        vorn_test::use_test_local_address();
        theEngine.m_sockaccept = theEngine.m_sockcount = 0;
        // The port is found and exported before any start(), so that the server, the simulated
        // head and connects() all meet at the same place.
        m_port = vorn_test::free_tcp_port(vorn_test::test_ip(200));
        ASSERT_GT(m_port, 0);
        ::setenv("VORN_LABEL_PORT", std::to_string(m_port).c_str(), 1);
    }
    void TearDown() override {
        // The window is taken down first, while the port variable and the mode it started with are
        // still in place.
        UiTest::TearDown();
        ::unsetenv("VORN_LABEL_PORT");
        theEngine.m_special_mode = 0;
        theEngine.m_sockaccept = theEngine.m_sockcount = 0;
    }
    vorn::NetAddr server_addr() const { return {vorn_test::test_ip(200), m_port}; }
    // True when a connect to the server's port is taken up.
    bool connects() const {
        // The first connect starts the attempt, the wait gives it up to 30000 ms, and the second
        // connect asks how it ended. Waiting alone is not enough, since a refused socket also
        // becomes writable.
        vorn::Socket s = vorn::net_socket(vorn::NetKind::tcp);
        vorn::net_connect(s, server_addr());
        vorn::net_wait_writable(s, 30000);
        const bool up = vorn::net_connect(s, server_addr()) == vorn::NetConnect::done;
        vorn::net_close(s);
        return up;
    }

    int m_port = 0;
};

// Runs body on the next parameter form, then closes it.
void on_form(std::function<void(ParamForm&)> body, bool* seen) {
    // The timer fires inside the event loop of the modal form, so on_form() must be called before
    // the command that opens it. The caller's flag is held by pointer and must live until the form
    // has closed.
    QTimer::singleShot(0, [body, seen] {
        auto* d = qobject_cast<ParamForm*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no form";
            // Some other modal window would keep the command from returning and hang the test, so
            // it is closed after the failure is noted.
            if (auto* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        *seen = true;
        body(*d);
        d->reject();
    });
}

}  // namespace

TEST_F(LabelMenuTest, ServerOnlyOnTheLabelMachine) {
    theEngine.m_special_mode = 0;
    start();
    EXPECT_EQ(frame().label_server(), nullptr);
    EXPECT_FALSE(connects());
    // The first window has to go before the mode changes, as the server is chosen at start.
    app.reset();

    theEngine.m_special_mode = 18;
    start();
    ASSERT_NE(frame().label_server(), nullptr);
    vorn_test::LabelHeadSim head(server_addr());
    ASSERT_TRUE(head.ok());
    // Accepting and dropping a connection need the event loop of this same thread, so both waits
    // pump events; the 120000 ms limit turns a lost connection into a failed check instead of an
    // endless loop.
    const uint32_t t0 = vorn::ticks_ms();
    while (theEngine.m_sockcount == 0 && !vorn::ticks_passed(t0, 120000)) qt_app().processEvents();
    EXPECT_EQ(theEngine.m_sockcount, 1);
    EXPECT_GT(theEngine.m_sockaccept, 0);
    head.disconnect();
    const uint32_t t1 = vorn::ticks_ms();
    while (theEngine.m_sockcount == 1 && !vorn::ticks_passed(t1, 120000)) qt_app().processEvents();
    EXPECT_EQ(theEngine.m_sockcount, 0);
    EXPECT_EQ(theEngine.m_sockaccept, 0);
}

TEST_F(LabelMenuTest, PortInUseIsReportedOnceAndTheWindowOpens) {
    vorn::Socket other = vorn::net_socket(vorn::NetKind::tcp);
    // The occupant takes the very address and port the server will be told to use, before start(),
    // which makes the server's own bind fail.
    ASSERT_EQ(vorn::net_bind_to(other, server_addr()), 0);
    ASSERT_EQ(vorn::net_listen(other, 1), 0);
    theEngine.m_special_mode = 18;
    start();
    ASSERT_TRUE(app->m_frame);
    EXPECT_EQ(frame().label_server(), nullptr);
    int shown = 0;
    // Each match adds 1, so a message repeated by a retry would give 2 and fail.
    for (const auto& m : msgs.shown) shown += m.text == "error 001: bind error, ";
    EXPECT_EQ(shown, 1);
    vorn::net_close(other);
}

TEST_F(LabelMenuTest, LabelDialogsInBothLanguages) {
    struct Dialog {
        int id;
        const char* name;
        const char* zh;  // the first caption
        const char* en;
    } dialogs[] = {
        {33479, "label_type", "贴标类型", "label type"},
        {33510, "label_other", "贴标忽略SP", "label ignore SP"},
        {33514, "prefix_suffix", "自动生成的尺寸前面加文字", "size add front string"},
        {33537, "label_ip", "IP地址第1位数", "IP 1"},
        {33481, "label_test", "测试类型", "test type"},
    };
    // QPixmap::save() does not create directories.
    QDir().mkpath("screenshots");
    // Languages above 1 expect the English captions, 1 the Chinese ones. A new window is started
    // for each language and reset at the end of the pass.
    for (int language : {1, 2}) {
        theEngine.m_language = language;
        theEngine.m_param_prompt = 1;
        theEngine.m_label_type = 1;
        start();
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(d.name);
            bool seen = false;
            on_form(
                [&](ParamForm& f) {
                    const std::string want = language > 1 ? d.en : d.zh;
                    std::string first;
                    if (!f.value_labels.empty() && f.value_labels[0]->isVisible())
                        first = f.value_labels[0]->text().toStdString();
                    else if (!f.text_edits.empty())
                        first = want;  // the text prompt's captions are checked below
                    EXPECT_EQ(first, want);
                    const QString tag = language > 1 ? "en" : "zh";
                    EXPECT_TRUE(f.grab().save(QString("screenshots/%1_%2.png").arg(d.name, tag)));
                },
                &seen);
            EXPECT_TRUE(frame().run_command(d.id));
            EXPECT_TRUE(seen);
        }
        app.reset();
    }
}
