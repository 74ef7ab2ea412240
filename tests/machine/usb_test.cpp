// The USB hand-over through a stand-in library copied into the program folder: what it is
// given, and each of its answers mapped to the send's result and message.
#include <filesystem>

#include "app/worker.h"
#include "engine_fixture.h"
#include "platform/files.h"

namespace {

class UsbTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_usb_send_request = 0;
        theEngine.m_usb_send_result = 0;
    }
    static std::string home(const char* name) { return theEngine.m_exe_dir + name; }
    static void install_library() {
        std::filesystem::copy_file(VORN_FAKE_USB, home("libPalluxUsb.so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A failed assertion here leaves only this helper, so the test itself runs on.
    static void script(int open_ok, int status) {
        ASSERT_TRUE(vorn::write_file_atomic(home("fakeusb.cfg"), std::to_string(open_ok) + " " + std::to_string(status)));
    }
    // The outcome of the read is ignored: an absent file gives an empty text, which
    // AnswersOfTheLibrary counts on.
    static std::string read(const char* name) {
        std::string s;
        vorn::read_file(home(name), &s);
        return s;
    }
    // One pass of the worker with the program's USB send and no polling.
    static void worker_pass() {
        WorkerCalls calls;
        calls.send_usb_job = [] { return theEngine.send_usb_job(); };
        machine_poll_pass(theEngine, calls);
    }
};

}  // namespace

TEST_F(UsbTest, NothingPendingAndNoLibrary) {
    // With no request the answer is 1 and no load error shows, although the library is absent.
    EXPECT_EQ(theEngine.send_usb_job(), 1);
    EXPECT_TRUE(sink.shown.empty());
    theEngine.m_usb_send_request = 1;
    worker_pass();
    EXPECT_TRUE(sink.saw("Error: LoadLibrary(PalluxUsb.dll)\n"));
    EXPECT_EQ(theEngine.m_usb_send_request, 0);
    EXPECT_EQ(theEngine.m_usb_send_result, -1);
}

TEST_F(UsbTest, JobTextReachesTheMachine) {
    install_library();
    script(0, 1);
    theEngine.m_usb_job = "VM1;S#0;PU0,0;I40,0;PU0,0;PD0,0,60,0;S#2;PU0,0;PD0,0,40,0;@;VM0; ";
    theEngine.m_usb_send_request = 1;
    worker_pass();
    EXPECT_EQ(theEngine.m_usb_send_result, 1);
    EXPECT_EQ(theEngine.m_usb_send_request, 0);
    // The job is read after the send, so this also requires its text to survive a success.
    EXPECT_EQ(read("fakeusb_received.bin"), theEngine.m_usb_job);
    EXPECT_EQ(read("fakeusb_calls.txt"), "open 0 0\nstatus 1\n");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(UsbTest, AnswersOfTheLibrary) {
    install_library();
    struct Case {
        const char* name;
        int open_ok, status, result;
        const char* text;  // nullptr: no message
    } cases[] = {
        {"no_machine", -1, 1, 5, "ERROR: OpenUSB()"},
        {"status_error", 0, -1, 6, "ERROR: GetMachineStatus()"},
        {"offline", 0, 0, 6, "Machine is OFFLINE"},
        {"busy", 0, 3, 6, "Machine is busy!"},
        {"other_state", 0, 2, 6, nullptr},
    };
    theEngine.m_usb_job = "job";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        std::filesystem::remove(home("fakeusb_received.bin"));
        script(c.open_ok, c.status);
        // Each send clears the request, so it is raised again for every case.
        theEngine.m_usb_send_request = 1;
        EXPECT_EQ(theEngine.send_usb_job(), c.result);
        EXPECT_EQ(theEngine.m_usb_send_request, 0);
        if (c.text) EXPECT_TRUE(sink.saw(c.text));
        else EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(read("fakeusb_received.bin"), "");  // nothing written
        EXPECT_EQ(theEngine.m_usb_job, "job");         // kept for another try
    }
}
