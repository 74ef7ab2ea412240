// xdnd_drop WINDOW X Y URI: drops one URI on an X window at root position (X, Y) as a file
// manager does, by the XDND protocol (enter, position, drop, the selection's "text/uri-list",
// finished). xdotool moves and clicks but cannot drag data between programs. Exit 0 when the
// target accepted and finished the drop, 1 when it refused, 2 on a time-out or bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opened once in main before the first send() and shared with it.
Display* dpy;
// source is this program's own window: it owns the selection and is the address the target answers
// to. target is the window named on the command line.
Window source, target;

// A steady clock, so that a change of the system time neither shortens nor stretches the wait.
long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sends one XDND message to target. The five longs are the protocol's data fields, whose meaning
// depends on type. With no event mask the server delivers the event to the client that created the
// window.
void send(Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XFlush(dpy);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y URI\n");
        return 2;
    }
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return 2;
    // Base 0 takes the window id in decimal or with 0x in hexadecimal.
    target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    // In text/uri-list every line ends with CR LF, the last one too.
    const std::string data = std::string(argv[4]) + "\r\n";

    const Atom aware = XInternAtom(dpy, "XdndAware", False), enter = XInternAtom(dpy, "XdndEnter", False),
               position = XInternAtom(dpy, "XdndPosition", False), status = XInternAtom(dpy, "XdndStatus", False),
               drop = XInternAtom(dpy, "XdndDrop", False), finished = XInternAtom(dpy, "XdndFinished", False),
               selection = XInternAtom(dpy, "XdndSelection", False),
               copy = XInternAtom(dpy, "XdndActionCopy", False), uri_list = XInternAtom(dpy, "text/uri-list", False);

    // The drop goes to the top-level window that says it takes drops.
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* prop = nullptr;
    long version = 5;
    // The call also succeeds when the window lacks the property, so prop and n decide whether it
    // takes drops.
    if (XGetWindowProperty(dpy, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &prop) ==
            Success &&
        prop && n == 1) {
        // Xlib hands out 32-bit property items as longs, hence the read through Atom. The lower
        // version wins: a target at 4 gets 4, one at 6 gets 5.
        version = std::min(5L, static_cast<long>(*reinterpret_cast<Atom*>(prop)));
    } else {
        std::fprintf(stderr, "window 0x%lx takes no drops\n", target);
        return 1;
    }
    XFree(prop);

    // Never mapped: it only has to exist to own the selection and receive messages.
    source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    // Owned before the enter message, because the target may ask for the data as soon as the drag
    // is over it.
    XSetSelectionOwner(dpy, selection, source, CurrentTime);
    // The version sits in the top byte, 5 giving 0x05000000. The lowest bit stays 0: at most three
    // types are offered, and they stand in the message itself.
    send(enter, static_cast<long>(source), version << 24, static_cast<long>(uri_list), 0, 0);
    // The root position is packed into one long, x above y: 300, 200 becomes 300 * 65536 + 200 =
    // 19661000.
    send(position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(copy));

    bool accepted = false, dropped = false;
    for (const long t0 = now_ms(); now_ms() - t0 < 120000;) {  // a ceiling: a loaded machine answers late
        // XNextEvent would block without an event, and the time limit would not be checked; so the
        // loop polls every 10 ms.
        if (!XPending(dpy)) {
            struct timespec ts = {0, 10 * 1000 * 1000};
            nanosleep(&ts, nullptr);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == status) {
            accepted = ev.xclient.data.l[1] & 1;
            // A target may send more than one status; the drop goes out for the first accepting
            // one only.
            if (!dropped) {
                if (!accepted) {
                    std::fprintf(stderr, "the target refused the drag\n");
                    return 1;
                }
                send(drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
                dropped = true;
            }
        } else if (ev.type == SelectionRequest) {
            const XSelectionRequestEvent& r = ev.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion was refused; it stays so for every
            // target type but the URI list.
            reply.xselection.property = None;
            if (r.target == uri_list) {
                // The data must be on the requestor's window before the notification goes out,
                // since that is its signal to read the property.
                XChangeProperty(dpy, r.requestor, r.property, uri_list, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == finished) {
            // The success bit came with version 5; before it, the arrival of the message is all
            // there is to go by.
            const bool ok = version < 5 || (ev.xclient.data.l[1] & 1);
            return ok ? 0 : 1;
        }
    }
    std::fprintf(stderr, "no answer from the target\n");
    return 2;
}
