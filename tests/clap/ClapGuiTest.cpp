#include "ClapHost.h"
#include "Parameters.h"
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <unistd.h>

// The faceplate as CLAP hosts embed it: in an X11 window of the host's, with JUCE's messages
// given by the host's main-thread timer while it is open, at the sizes the faceplate allows,
// opened and closed in every order, while audio and the host's automation go on. Meant to run
// on a virtual X display (virtual-display.sh).
namespace
{
Display* display = nullptr;

Window hostWindow()
{
    const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 20, 20, 1300, 520, 0, 0, 0);
    XMapWindow (display, w);
    XSync (display, False);
    return w;
}

int children (Window w)
{
    Window root = 0, up = 0, *list = nullptr;
    unsigned int count = 0;
    XSync (display, False);
    XQueryTree (display, w, &root, &up, &list, &count);
    if (list != nullptr)
        XFree (list);
    return (int) count;
}

const clap_plugin_gui& gui (const claptest::Plugin& vesk) { return *vesk.extension<clap_plugin_gui> (CLAP_EXT_GUI); }

bool open (claptest::Plugin& vesk, Window parent)
{
    const auto& g = gui (vesk);
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    return g.create (vesk.get(), CLAP_WINDOW_API_X11, false) && g.set_parent (vesk.get(), &window) && g.show (vesk.get());
}

// A state saved off the faceplate's thread needs JUCE's message thread to be running.
bool messagesRun (claptest::Plugin& vesk) { return ! vesk.saveState().empty(); }
} // namespace

TEST (ClapGui, TheFaceplateEmbedsInTheHostsWindowAtTheSizesItAllows)
{
    claptest::Plugin vesk (claptest::builtVesk());
    ASSERT_TRUE (vesk.valid());
    const auto& g = gui (vesk);
    EXPECT_TRUE (g.is_api_supported (vesk.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (g.is_api_supported (vesk.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (g.is_api_supported (vesk.get(), "win32", false));
    EXPECT_FALSE (g.create (vesk.get(), "wayland", false));

    const auto parent = hostWindow();
    ASSERT_TRUE (open (vesk, parent));
    EXPECT_FALSE (g.create (vesk.get(), CLAP_WINDOW_API_X11, false)) << "one faceplate per instance";
    EXPECT_EQ (vesk.timers(), 1u);
    vesk.runTimers (300);
    EXPECT_EQ (children (parent), 1) << "the faceplate's window inside the host's";

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (g.get_size (vesk.get(), &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (1280u, 494u));
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (g.can_resize (vesk.get()) && g.get_resize_hints (vesk.get(), &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (1280u, 494u));

    const struct { uint32_t w, h, fitW, fitH; } offered[] = {
        { 1000, 1000, 1000, 386 }, { 2000, 494, 1280, 494 }, { 100, 100, 853, 329 }, { 9000, 9000, 2560, 988 },
    };
    for (const auto& o : offered)
    {
        w = o.w;
        h = o.h;
        ASSERT_TRUE (g.adjust_size (vesk.get(), &w, &h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (o.fitW, o.fitH)) << o.w << " x " << o.h;
        ASSERT_TRUE (g.set_size (vesk.get(), w, h));
        vesk.runTimers (50);
        uint32_t gotW = 0, gotH = 0;
        ASSERT_TRUE (g.get_size (vesk.get(), &gotW, &gotH));
        EXPECT_EQ (std::make_pair (gotW, gotH), std::make_pair (o.fitW, o.fitH));
    }
    EXPECT_EQ (vesk.lastResizeRequest(), std::make_pair (0u, 0u)) << "the host's own sizes are not asked back";

    EXPECT_TRUE (g.hide (vesk.get()) && g.show (vesk.get()));
    g.destroy (vesk.get());
    EXPECT_EQ (children (parent), 0);
    EXPECT_EQ (vesk.timers(), 1u);
    vesk.runTimers (20);   // the timer is gone: nothing is called
    EXPECT_TRUE (messagesRun (vesk));
    XDestroyWindow (display, parent);
}

TEST (ClapGui, AHostWithoutTimersGetsNoFaceplate)
{
    claptest::Plugin vesk (claptest::builtVesk(), true, false);
    ASSERT_TRUE (vesk.valid());
    EXPECT_FALSE (gui (vesk).create (vesk.get(), CLAP_WINDOW_API_X11, false));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui (vesk).get_size (vesk.get(), &w, &h));
    EXPECT_TRUE (messagesRun (vesk));
}

TEST (ClapGui, FaceplatesComeAndGoInAnyOrderWhileAudioAndAutomationRun)
{
    const auto parent = hostWindow();
    claptest::Plugin first (claptest::builtVesk()), second (claptest::builtVesk());
    ASSERT_TRUE (first.valid() && second.valid());
    ASSERT_TRUE (first.activate (48000.0, 256) && second.activate (48000.0, 256));
    std::vector<std::vector<float>> audio (2, std::vector<float> (256, 0.25f));

    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE (open (first, parent));
        ASSERT_TRUE (open (second, parent));
        for (int i = 0; i < 10; ++i)
        {
            first.process (audio, { 256 }, { { 17, vesk::params::compress, double (i % 10) } });
            second.process (audio, { 64 }, { { 3, vesk::params::mix, double (10 * i) } });
            first.runTimers (20);
            second.runTimers (5);
        }
        EXPECT_EQ (first.value (vesk::params::compress), 9.0);
        EXPECT_TRUE (messagesRun (first)) << "saved on the faceplate's own thread";
        // Closed in the order opened, or the other.
        if (round % 2 == 0)
        {
            gui (first).destroy (first.get());
            gui (second).destroy (second.get());
        }
        else
        {
            gui (second).destroy (second.get());
            gui (first).destroy (first.get());
        }
        EXPECT_TRUE (messagesRun (first) && messagesRun (second)) << "JUCE's own message thread is back";
    }
    // A host may destroy the plug-in with its faceplate still open.
    {
        claptest::Plugin third (claptest::builtVesk());
        ASSERT_TRUE (open (third, parent));
        third.runTimers (30);
    }
    EXPECT_TRUE (messagesRun (first));
    XDestroyWindow (display, parent);
    XSync (display, False);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    XCloseDisplay (display);
    return result;
}
