// Loads the built Vesk.clap, embeds its faceplate in an X11 window of its own as a CLAP host
// does, and gives it the host's timer until the screenshot is taken. Meant to run under
// window-screenshot.sh (a virtual X display), which looks for the faceplate on the screen.
//   vesk_clap_faceplate_window
#include "ClapHost.h"
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 2;
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 1280, 494, 0, 0, 0);
    XStoreName (display, window, "Vesk CLAP host");
    XMapWindow (display, window);
    XSync (display, False);

    claptest::Module module (VESK_CLAP_FILE);
    claptest::Plugin vesk (module);
    const auto* gui = vesk.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window;
    if (gui == nullptr || ! gui->create (vesk.get(), CLAP_WINDOW_API_X11, false) || ! gui->set_parent (vesk.get(), &parent)
        || ! gui->show (vesk.get()))
    {
        std::fprintf (stderr, "no CLAP faceplate\n");
        return 1;
    }
    uint32_t width = 0, height = 0;
    gui->get_size (vesk.get(), &width, &height);
    std::printf ("CLAP faceplate %u x %u\n", width, height);

    const char* taken = std::getenv ("VESK_SCREENSHOT_TAKEN");
    struct stat info {};
    for (int i = 0; i < 600 && (taken == nullptr || stat (taken, &info) != 0); ++i)
        vesk.runTimers (100);
    gui->destroy (vesk.get());
    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return 0;
}
