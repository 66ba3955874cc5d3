#include "ClapHost.h"
#include "Parameters.h"
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

// The faceplate's whole life in a GTK host's X window: the host's own X connection with a
// fatal error handler (GDK's), a top-level window with the host's parent window inside it, the
// faceplate created, embedded, shown, hidden and destroyed a hundred times in each of the two
// orders hosts close it in (the faceplate first, then the host's window; the host's window
// first, then the faceplate), with audio and parameter events between. Then the module is
// unloaded: nothing of it may be left registered with the host, running, open or called.
// Meant to run on a virtual X display (virtual-display.sh, with and without the atoms a window
// manager makes).
namespace
{
Display* display = nullptr;
constexpr const char* posixFdSupport = "clap.posix-fd-support";

// GDK's default: any X error ends the process.
int fatalXError (Display* d, XErrorEvent* event)
{
    char text[128] {};
    XGetErrorText (d, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error in the host's process: %s (request %d, resource 0x%lx)\n", text,
                  (int) event->request_code, (unsigned long) event->resourceid);
    std::fflush (stderr);
    _exit (70);
}

Window makeWindow (Window parent, int x, int y, unsigned w, unsigned h)
{
    const auto window = XCreateSimpleWindow (display, parent, x, y, w, h, 0, 0, 0);
    XMapWindow (display, window);
    XSync (display, False);
    return window;
}

// A top-level window (the window manager's frame, as it were) and the host's window inside
// it, which the faceplate is embedded in.
struct HostWindows
{
    Window top = makeWindow (DefaultRootWindow (display), 20, 20, 1300, 520);
    Window parent = makeWindow (top, 10, 10, 1280, 494);

    ~HostWindows() { destroy(); }
    void destroy()   // its children, and whatever the plug-in put in them, go too
    {
        if (top != 0)
            XDestroyWindow (display, top);
        XSync (display, False);
        top = parent = 0;
    }
    int faceplates() const
    {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        XSync (display, False);
        XQueryTree (display, parent, &root, &up, &list, &count);
        if (list != nullptr)
            XFree (list);
        return (int) count;
    }
};

// The host's own X events, with the plug-in's timers, for a while.
void pump (claptest::Plugin& vesk, int milliseconds)
{
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
    vesk.runTimers (milliseconds);
}

size_t entries (const char* folder)
{
    const std::filesystem::directory_iterator listing (folder);
    return (size_t) std::distance (begin (listing), end (listing));
}
size_t threads() { return entries ("/proc/self/task"); }
size_t openFiles() { return entries ("/proc/self/fd"); }

const clap_plugin_gui& gui (const claptest::Plugin& vesk) { return *vesk.extension<clap_plugin_gui> (CLAP_EXT_GUI); }

void open (claptest::Plugin& vesk, const HostWindows& windows)
{
    const auto& g = gui (vesk);
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = windows.parent;
    ASSERT_TRUE (g.create (vesk.get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (g.set_parent (vesk.get(), &window));
    ASSERT_TRUE (g.show (vesk.get()));
}

// Audio and the host's automation, in the block and between blocks.
void play (claptest::Plugin& vesk, int round)
{
    std::vector<std::vector<float>> audio (2, std::vector<float> (256, 0.3f));
    vesk.process (audio, { 100, 156 }, { { 40, vesk::params::compress, double (round % 10) },
                                         { 200, vesk::params::mix, double (round % 100) } });
    vesk.flush ({ { 0, vesk::params::drive, double (round % 7) } });
}

// Counts what the process has before the module is loaded, and checks after it is unloaded
// that all of it is back as it was and nothing of the module is left.
class ClapFaceplateLifecycle : public ::testing::Test
{
protected:
    const size_t threadsBefore = threads(), filesBefore = openFiles();
    std::unique_ptr<claptest::Module> module = std::make_unique<claptest::Module> (VESK_CLAP_FILE, true);
    std::vector<std::shared_ptr<const claptest::MainLoop>> loops;

    std::unique_ptr<claptest::Plugin> load()
    {
        auto vesk = std::make_unique<claptest::Plugin> (*module);
        EXPECT_TRUE (vesk->valid() && vesk->activate (48000.0, 256));
        loops.push_back (vesk->mainLoop());
        return vesk;
    }

    void unload()
    {
        ASSERT_TRUE (claptest::Module::loaded (VESK_CLAP_FILE));
        module.reset();
#if JUCE_MAJOR_VERSION >= 8
        // JUCE 8 keeps caches in thread_local objects with destructors (text shaping's), which
        // the faceplate fills on the host's thread: the C library keeps the module in the process
        // until that thread ends, so nothing of it can be called unloaded in the meantime.
        EXPECT_TRUE (claptest::Module::loaded (VESK_CLAP_FILE)) << "unloaded while the host's thread holds its thread_locals";
#else
        EXPECT_FALSE (claptest::Module::loaded (VESK_CLAP_FILE)) << "still in the process after dlclose";
#endif
        // A thread of the module's left running, or a host registration pointing into it, would
        // crash here.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        XSync (display, False);
        for (const auto& loop : loops)
        {
            EXPECT_EQ (loop->timersRegistered(), 0u) << "a timer left registered with the host";
            EXPECT_FALSE (loop->asked (posixFdSupport)) << "the plug-in uses the host's fd support: count its registrations too";
        }
        EXPECT_EQ (threads(), threadsBefore) << "threads of the module's still running";
        EXPECT_EQ (openFiles(), filesBefore) << "descriptors (JUCE's X connection?) left open";
    }
};

TEST_F (ClapFaceplateLifecycle, AHundredTimesInEachClosingOrderThenUnloaded)
{
    auto vesk = load();
    for (int round = 0; round < 200; ++round)
    {
        const bool faceplateFirst = round % 2 == 0;
        SCOPED_TRACE ((faceplateFirst ? "faceplate destroyed first, round " : "host's window destroyed first, round ") + std::to_string (round));
        HostWindows windows;
        ASSERT_NO_FATAL_FAILURE (open (*vesk, windows));
        pump (*vesk, round % 10 == 0 ? 60 : 5);
        if (round % 10 == 0)
        {
            EXPECT_EQ (windows.faceplates(), 1) << "the faceplate's window is not in the host's";
        }
        play (*vesk, round);
        EXPECT_TRUE (gui (*vesk).hide (vesk->get()));
        pump (*vesk, 2);
        play (*vesk, round + 1);
        EXPECT_TRUE (gui (*vesk).show (vesk->get()));
        pump (*vesk, 3);
        ASSERT_EQ (vesk->mainLoop()->timersRegistered(), 1u);

        if (faceplateFirst)
        {
            gui (*vesk).destroy (vesk->get());
            EXPECT_EQ (windows.faceplates(), 0);
            windows.destroy();
        }
        else
        {
            windows.destroy();
            pump (*vesk, round % 4 == 1 ? 0 : 10);   // the plug-in may or may not have heard of it
            gui (*vesk).destroy (vesk->get());
        }
        ASSERT_EQ (vesk->mainLoop()->timersRegistered(), 0u) << "still registered once the faceplate is gone";
        play (*vesk, round + 2);
        pump (*vesk, 2);
    }
    EXPECT_EQ (vesk->value (vesk::params::compress), double ((199 + 2) % 10));
    EXPECT_FALSE (vesk->saveState().empty()) << "JUCE's own message thread is back";
    vesk.reset();
    unload();
}

// Several faceplates open at once, closed in another order than opened and in both ways; the
// last plug-in is destroyed with its faceplate still open, as some hosts do.
TEST_F (ClapFaceplateLifecycle, SeveralFaceplatesInAnyOrderThenUnloaded)
{
    std::vector<std::unique_ptr<claptest::Plugin>> vesks;
    std::vector<std::unique_ptr<HostWindows>> windows;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        for (size_t i = 0; i < 3; ++i)
        {
            if (vesks.size() <= i)
                vesks.push_back (load());
            windows.push_back (std::make_unique<HostWindows>());
            ASSERT_NO_FATAL_FAILURE (open (*vesks[i], *windows.back()));
            pump (*vesks[i], 20);
            play (*vesks[i], round);
        }
        for (const size_t i : { size_t (1), size_t (2), size_t (0) })
        {
            if ((round + i) % 2 == 0)
                windows[i]->destroy();
            gui (*vesks[i]).destroy (vesks[i]->get());
            windows[i].reset();
            for (auto& vesk : vesks)
                pump (*vesk, 3);
            EXPECT_EQ (vesks[i]->mainLoop()->timersRegistered(), 0u);
        }
        windows.clear();
    }
    HostWindows last;
    ASSERT_NO_FATAL_FAILURE (open (*vesks[2], last));
    pump (*vesks[2], 30);
    vesks.clear();
    last.destroy();
    unload();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler (fatalXError);
    const int result = RUN_ALL_TESTS();
    XCloseDisplay (display);
    return result;
}
