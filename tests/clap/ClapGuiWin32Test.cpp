/*
 * Opens real Win32 windows and drives the plug-in's clap_plugin_gui calls against them. Each test
 * makes a parent with hostWindow, attaches a faceplate through open, and then pumps messages with
 * runMessages before it looks at the child windows. That pumping matters because window work
 * reaches this thread as messages, so sizes and child counts are checked only after a short run.
 * Both tests destroy the faceplates before the parent window.
 */
#include "ClapHost.h"
#include "Parameters.h"
#include <gtest/gtest.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The faceplate as Windows CLAP hosts embed it: a child of the host's Win32 window, its
// messages dispatched by the host's own message loop (no timer), at the sizes the faceplate
// allows, opened and closed in either order while audio and the host's automation go on.
// Run under Wine on a virtual display (tests/windows).
namespace
{

const clap_plugin_gui& gui (const claptest::Plugin& vesk) { return *vesk.extension<clap_plugin_gui> (CLAP_EXT_GUI); }

// The window class is registered in the initialiser of a static, so it happens on the first call
// only; registering the same name a second time would fail. Later calls just create another window
// of that class.
HWND hostWindow()
{
    static const wchar_t* name = [] {
        WNDCLASSW c {};
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW (nullptr);
        c.lpszClassName = L"VeskClapTestHost";
        RegisterClassW (&c);
        return L"VeskClapTestHost";
    }();
    return CreateWindowExW (0, name, L"Vesk CLAP host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            20, 20, 1300, 520, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
}

// The host's message loop, for a while.
void runMessages (int milliseconds)
{
    // The body runs before the clock is checked, so even a wait of 0 drains the queue once.
    const auto end = GetTickCount64() + (ULONGLONG) milliseconds;
    do
    {
        MSG m;
        // The null window handle takes messages for every window of this thread, so the parent and
        // an embedded child created here are both served. The inner loop empties the queue before
        // each one-millisecond sleep.
        while (PeekMessageW (&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&m);
            DispatchMessageW (&m);
        }
        Sleep (1);
    } while (GetTickCount64() < end);
}

int children (HWND parent)
{
    int n = 0;
    // Counts direct children only: GW_CHILD gives the first, and GW_HWNDNEXT walks its siblings.
    // Windows nested inside a faceplate do not add to the number.
    for (HWND c = GetWindow (parent, GW_CHILD); c != nullptr; c = GetWindow (c, GW_HWNDNEXT))
        ++n;
    return n;
}

std::pair<int, int> childSize (HWND parent)
{
    RECT r {};
    GetWindowRect (GetWindow (parent, GW_CHILD), &r);
    return { r.right - r.left, r.bottom - r.top };
}

bool open (claptest::Plugin& vesk, HWND parent)
{
    const auto& g = gui (vesk);
    clap_window window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    // The order is create, set_parent, show, and the && chain stops at the first refusal, so show
    // is never called on a faceplate without a parent.
    return g.create (vesk.get(), CLAP_WINDOW_API_WIN32, false) && g.set_parent (vesk.get(), &window) && g.show (vesk.get());
}
} // namespace

TEST (ClapGuiWin32, TheFaceplateEmbedsInTheHostsWindowAtTheSizesItAllows)
{
    claptest::Plugin vesk (claptest::builtVesk(), true, false);   // Windows needs no timer of the host's
    ASSERT_TRUE (vesk.valid());
    const auto& g = gui (vesk);
    EXPECT_TRUE (g.is_api_supported (vesk.get(), CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE (g.is_api_supported (vesk.get(), CLAP_WINDOW_API_WIN32, true));
    EXPECT_FALSE (g.is_api_supported (vesk.get(), CLAP_WINDOW_API_X11, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (g.get_preferred_api (vesk.get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE (floating);

    const auto parent = hostWindow();
    ASSERT_NE (parent, nullptr);
    ASSERT_TRUE (open (vesk, parent));
    EXPECT_FALSE (g.create (vesk.get(), CLAP_WINDOW_API_WIN32, false)) << "one faceplate per instance";
    runMessages (300);
    ASSERT_EQ (children (parent), 1) << "the faceplate's window inside the host's";
    EXPECT_EQ (childSize (parent), std::make_pair (1280, 494));

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (g.get_size (vesk.get(), &w, &h));
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (1280u, 494u));
    w = 1000;
    h = 1000;
    ASSERT_TRUE (g.adjust_size (vesk.get(), &w, &h));
    // The width is kept and the height follows the 1280 by 494 shape: 1000 * 494 / 1280 is 385.9,
    // which rounds to 386.
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (1000u, 386u));
    ASSERT_TRUE (g.set_size (vesk.get(), w, h));
    runMessages (100);
    EXPECT_EQ (childSize (parent), std::make_pair (1000, 386)) << "the faceplate's window follows the host's size";

    EXPECT_TRUE (g.hide (vesk.get()));
    runMessages (50);
    EXPECT_FALSE (IsWindowVisible (GetWindow (parent, GW_CHILD)));
    EXPECT_TRUE (g.show (vesk.get()));
    g.destroy (vesk.get());
    runMessages (50);
    EXPECT_EQ (children (parent), 0);
    // The instance must still answer after its faceplate has been destroyed.
    EXPECT_FALSE (vesk.saveState().empty());
    DestroyWindow (parent);
}

TEST (ClapGuiWin32, FaceplatesComeAndGoInAnyOrderWhileAudioAndAutomationRun)
{
    const auto parent = hostWindow();
    // Timers are offered to these two by default, but nothing here calls runTimers, so the
    // faceplates depend on runMessages alone.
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
            // The first instance gets one block of 256 with its change at sample 17. The second
            // gets four blocks of 64 on the same buffers, with its change in the first of them, so
            // it processes what the first one wrote.
            first.process (audio, { 256 }, { { 17, vesk::params::compress, double (i % 10) } });
            second.process (audio, { 64 }, { { 3, vesk::params::mix, double (10 * i) } });
            runMessages (20);
        }
        EXPECT_EQ (children (parent), 2);
        // The last pass has i = 9, so the last compress value sent is 9.
        EXPECT_EQ (first.value (vesk::params::compress), 9.0);
        EXPECT_FALSE (first.saveState().empty());
        // Rounds 0 and 2 close the first faceplate first, rounds 1 and 3 the second, so each order
        // is also followed by a reopening or by the end of the loop.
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
        runMessages (20);
        EXPECT_EQ (children (parent), 0);
    }
    // A host may destroy the plug-in with its faceplate still open.
    {
        claptest::Plugin third (claptest::builtVesk());
        ASSERT_TRUE (open (third, parent));
        runMessages (30);
    }
    // Messages still queued for the plug-in that has just gone are dispatched here, before the
    // child count is taken.
    runMessages (30);
    EXPECT_EQ (children (parent), 0);
    EXPECT_FALSE (first.saveState().empty());
    DestroyWindow (parent);
}
