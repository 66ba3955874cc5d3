// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW), so that
// the Standalone quits the way a user closes it and saves its settings.
//   vesk-close-window WINDOW_ID
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return 1;
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window) std::strtoul (argv[1], nullptr, 0);
    e.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, e.xclient.window, False, NoEventMask, &e);
    XSync (d, False);
    XCloseDisplay (d);
    return 0;
}
