// The faceplate in a small VST3 host of our own, built from the bare VST3 interfaces: its
// frame (IPlugFrame), its run loop (IRunLoop, recording every registration) and its own X
// windows around the view, on its own X connection with a fatal error handler, as GDK
// installs in every GTK host. Every check runs against both ways hosts' run loops count a
// handler registered for several descriptors: one unregisterEventHandler call takes all of
// its registrations off, or only one (Steinberg's sample host, which then released the rest
// into the unloaded module when it quit). Hosts open and close plug-in views in different orders; none of
// them may leave anything of Vesk registered with the host, be called back after removed(),
// or end the host with an X error.
//   vesk_view_lifecycle_tests <Vesk.vst3 bundle>   (on an X display)
#include "../plugin/BareVst3Host.h"
#include <gtest/gtest.h>
#if defined (_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <X11/Xlib.h>
 #include <poll.h>
 #include <unistd.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor", "-Wextra-semi")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using namespace Steinberg;

namespace
{
juce::File bundle;

// The host's own windows, on its own X connection (Linux) or as Win32 windows.
namespace native
{
#if defined (_WIN32)
using Handle = HWND;
const FIDString platformType = kPlatformTypeHWND;

const wchar_t* windowClass()
{
    static const wchar_t* name = [] {
        WNDCLASSW c {};
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW (nullptr);
        c.lpszClassName = L"VeskTestHost";
        RegisterClassW (&c);
        return L"VeskTestHost";
    }();
    return name;
}
Handle makeTop() { return CreateWindowExW (0, windowClass(), L"Vesk test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 1300, 520, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr); }
Handle makeChild (Handle top) { return CreateWindowExW (0, windowClass(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 1280, 494, top, nullptr, GetModuleHandleW (nullptr), nullptr); }
void destroy (Handle w) { DestroyWindow (w); }
void focus (Handle w) { SetFocus (w); }
Handle firstChild (Handle w) { return GetWindow (w, GW_CHILD); }
void drain()
{
    MSG m;
    while (PeekMessageW (&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&m);
        DispatchMessageW (&m);
    }
}
#else
using Handle = Window;
const FIDString platformType = kPlatformTypeX11EmbedWindowID;
Display* display = nullptr;

Handle makeTop()
{
    const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 20, 20, 1300, 520, 0, 0, 0);
    XMapWindow (display, w);
    XSync (display, False);
    return w;
}
Handle makeChild (Handle top)
{
    const auto w = XCreateSimpleWindow (display, top, 10, 10, 1280, 494, 0, 0, 0);
    XMapWindow (display, w);
    XSync (display, False);
    return w;
}
void destroy (Handle w)
{
    XDestroyWindow (display, w);   // its children, and whatever the plug-in put in them, go too
    XSync (display, False);
}
void focus (Handle w)
{
    XSetInputFocus (display, w, RevertToParent, CurrentTime);
    XSync (display, False);
}
Handle firstChild (Handle w)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (w != 0 && XQueryTree (display, w, &root, &up, &children, &count) != 0 && count > 0)
        found = children[count - 1];
    if (children != nullptr)
        XFree (children);
    return found;
}
void drain()
{
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
}
#endif
} // namespace native

#if ! defined (_WIN32)
Display*& hostDisplay = native::display;

// GDK's default: any X error ends the process.
int fatalXError (Display* display, XErrorEvent* event)
{
    char text[128] {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error in the host's process: %s (request %d, resource 0x%lx)\n", text,
                  (int) event->request_code, (unsigned long) event->resourceid);
    std::fflush (stderr);
    _exit (70);
}
#endif

bool sameIid (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

// What the host saw of the plug-in: each call it made into the host, while any view was
// attached or not.
struct Record
{
    int attachedViews = 0;
    std::vector<std::string> callsWithNoViewAttached;

    void call (const char* what)
    {
        if (attachedViews == 0)
            callsWithNoViewAttached.push_back (what);
    }
};

// What one unregisterEventHandler (or unregisterTimer) call takes off in the host's run loop.
enum class Unregistering { allOfTheHandler, onePerCall };

std::string unregisteringName (const ::testing::TestParamInfo<Unregistering>& info)
{
    return info.param == Unregistering::allOfTheHandler ? "AllOfAHandlersRegistrationsPerCall" : "OneRegistrationPerCall";
}

#if defined (_WIN32)
// Windows has no host run loop: the plug-in's windows get their messages from the thread's
// message queue, which pump() serves.
class RunLoop
{
public:
    RunLoop (Record&, Unregistering) {}
    size_t registrations() const { return 0; }
    uint32 referencesHeld() const { return 0; }
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        do
        {
            native::drain();
            Sleep (2);
        } while (std::chrono::steady_clock::now() < end);
    }
};
#else
// A host run loop: file descriptors and timers the plug-in registers, served by pump().
class RunLoop final : public Linux::IRunLoop
{
public:
    RunLoop (Record& r, Unregistering u) : record (r), unregistering (u) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, Linux::IRunLoop::iid) || sameIid (iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }   // owned by the test

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        record.call ("registerEventHandler");
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        record.call ("unregisterEventHandler");
        return drop (handlers, handler);
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        record.call ("registerTimer");
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back ({ handler, std::chrono::milliseconds (std::max<Linux::TimerInterval> (ms, 1)), clock::now() });
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        record.call ("unregisterTimer");
        return drop (timers, handler);
    }

    size_t registrations() const { return handlers.size() + timers.size(); }
    uint32 referencesHeld() const { return references - 1; }

    // Serves the plug-in's descriptors and timers, and drains the host's own X queue, for a while.
    void pump (int milliseconds)
    {
        const auto end = clock::now() + std::chrono::milliseconds (milliseconds);
        do
        {
            native::drain();
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });
            fds.push_back ({ ConnectionNumber (hostDisplay), POLLIN, 0 });
            poll (fds.data(), fds.size(), 5);
            // A handler may unregister others (or itself) while it runs: look each one up again.
            for (const auto& p : fds)
                if ((p.revents & (POLLIN | POLLHUP)) != 0)
                    for (size_t i = 0; i < handlers.size(); ++i)
                        if (handlers[i].fd == p.fd)
                        {
                            handlers[i].handler->onFDIsSet (p.fd);
                            break;
                        }
            const auto now = clock::now();
            for (size_t i = 0; i < timers.size(); ++i)
                if (now - timers[i].last >= timers[i].interval)
                {
                    timers[i].last = now;
                    timers[i].handler->onTimer();
                }
        } while (clock::now() < end);
    }

private:
    using clock = std::chrono::steady_clock;
    struct Handler { Linux::IEventHandler* handler; int fd; };
    struct Timer { Linux::ITimerHandler* handler; clock::duration interval; clock::time_point last; };

    // Takes every registration of a handler off, or only the first (as Steinberg's sample host
    // does), releasing the reference each one held; kResultFalse when it had none.
    template <typename Entries, typename HandlerType>
    tresult drop (Entries& entries, HandlerType* handler)
    {
        if (handler == nullptr)
            return kInvalidArgument;
        const auto before = entries.size();
        if (unregistering == Unregistering::onePerCall)
        {
            const auto first = std::find_if (entries.begin(), entries.end(), [&] (const auto& e) { return e.handler == handler; });
            if (first != entries.end())
            {
                handler->release();
                entries.erase (first);
            }
        }
        else
        {
            entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const auto& e) {
                               if (e.handler != handler)
                                   return false;
                               handler->release();
                               return true;
                           }), entries.end());
        }
        return entries.size() < before ? kResultTrue : kResultFalse;
    }

    Record& record;
    const Unregistering unregistering;
    uint32 references = 1;
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};
#endif

// The host's frame of one view; it hands out the run loop, as Linux hosts do.
class Frame final : public IPlugFrame
{
public:
    Frame (Record& r, RunLoop& loop) : record (r), runLoop (loop) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, IPlugFrame::iid) || sameIid (iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
#if ! defined (_WIN32)
        if (sameIid (iid, Linux::IRunLoop::iid))
            return runLoop.queryInterface (iid, obj);
#endif
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        record.call ("resizeView");
        if (view != nullptr && newSize != nullptr)
            view->onSize (newSize);
        return kResultTrue;
    }

private:
    Record& record;
    RunLoop& runLoop;
    uint32 references = 1;
};

// A top-level window (standing in for the window manager's frame) and the host's window inside
// it, the parent the view is attached to.
struct HostWindows
{
    native::Handle top {}, parent {};

    HostWindows() : top (native::makeTop()), parent (native::makeChild (top)) {}
    ~HostWindows() { destroy(); }

    void destroy()
    {
        if (top)
            native::destroy (top);
        top = parent = {};
    }

    // The plug-in's window inside the parent, once it is there.
    native::Handle pluginWindow() const { return parent ? native::firstChild (parent) : native::Handle {}; }
};

class ViewLifecycle : public ::testing::TestWithParam<Unregistering>
{
protected:
    Record record;
    RunLoop runLoop { record, GetParam() };

    struct Instance
    {
        std::unique_ptr<bare::Vesk> vesk;
        IPlugView* view = nullptr;
        std::unique_ptr<Frame> frame;
    };

    // The plug-in's calls on the host's component handler (beginEdit, performEdit, endEdit...).
    std::map<std::string, int> handlerCalls;

    std::unique_ptr<Instance> load()
    {
        auto instance = std::make_unique<Instance>();
        instance->vesk = std::make_unique<bare::Vesk> (bundle, [this] (const char* call) { ++handlerCalls[call]; });
        if (! instance->vesk->loaded())
            return instance;
        instance->view = instance->vesk->controller().createView (Vst::ViewType::kEditor);
        EXPECT_NE (instance->view, nullptr);
        if (instance->view != nullptr)
            EXPECT_EQ (instance->view->isPlatformTypeSupported (native::platformType), kResultTrue);
        instance->frame = std::make_unique<Frame> (record, runLoop);
        return instance;
    }

    void attach (Instance& i, const HostWindows& windows)
    {
        ASSERT_NE (i.view, nullptr);
        i.view->setFrame (i.frame.get());
        ++record.attachedViews;
        ASSERT_EQ (i.view->attached (reinterpret_cast<void*> (windows.parent), native::platformType), kResultTrue);
    }

    // The two orders hosts close a view in.
    void close (Instance& i, bool frameClearedFirst)
    {
        if (frameClearedFirst)
            i.view->setFrame (nullptr);
        i.view->removed();
        --record.attachedViews;
        if (! frameClearedFirst)
            i.view->setFrame (nullptr);
    }

    // The view released, then the module unloaded: nothing of it may be left in the host.
    void unload (std::unique_ptr<Instance> i)
    {
        if (i->view != nullptr)
            i->view->release();
        i->vesk.reset();
        runLoop.pump (50);   // would call into the unloaded module if anything were left
        EXPECT_EQ (runLoop.registrations(), 0u) << "handlers or timers left registered with the host's run loop";
        EXPECT_EQ (runLoop.referencesHeld(), 0u) << "references to the host's run loop never released";
    }

    void TearDown() override
    {
        EXPECT_TRUE (record.callsWithNoViewAttached.empty())
            << record.callsWithNoViewAttached.size() << " calls into the host after the view was removed, the first "
            << (record.callsWithNoViewAttached.empty() ? "" : record.callsWithNoViewAttached.front());
    }
};

TEST_P (ViewLifecycle, BothClosingOrdersLeaveNothingRegistered)
{
    for (const bool frameClearedFirst : { false, true, false, true })
    {
        SCOPED_TRACE (frameClearedFirst ? "setFrame (nullptr), then removed()" : "removed(), then setFrame (nullptr)");
        auto vesk = load();
        ASSERT_NE (vesk->view, nullptr);
        HostWindows windows;
        attach (*vesk, windows);
        runLoop.pump (300);
#if ! defined (_WIN32)
        EXPECT_GT (runLoop.registrations(), 0u) << "the editor registered nothing: it would receive no events";
#endif
        EXPECT_TRUE (windows.pluginWindow()) << "the faceplate's window is not in the host's window";
        close (*vesk, frameClearedFirst);
        EXPECT_EQ (runLoop.registrations(), 0u) << "still registered after the view was removed";
        runLoop.pump (50);
        unload (std::move (vesk));
    }
}

TEST_P (ViewLifecycle, OneViewAttachedAndRemovedAHundredTimes)
{
    auto vesk = load();
    ASSERT_NE (vesk->view, nullptr);
    HostWindows windows;
    for (int i = 0; i < 100; ++i)
    {
        attach (*vesk, windows);
        runLoop.pump (i % 10 == 0 ? 40 : 2);
        close (*vesk, i % 2 == 1);
        ASSERT_EQ (runLoop.registrations(), 0u) << "after closing " << i + 1 << " times";
    }
    unload (std::move (vesk));
}

TEST_P (ViewLifecycle, SeveralViewsAtOnceKeepTheirOwnRegistrations)
{
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<HostWindows>> windows;
    for (int i = 0; i < 3; ++i)
    {
        instances.push_back (load());
        ASSERT_NE (instances.back()->view, nullptr);
        windows.push_back (std::make_unique<HostWindows>());
        attach (*instances.back(), *windows.back());
        runLoop.pump (150);
    }
    // Closed in another order than opened: while any view is open, its events must still come.
    for (const int which : { 1, 0 })
    {
        close (*instances[(size_t) which], which == 0);
#if ! defined (_WIN32)
        EXPECT_GT (runLoop.registrations(), 0u) << "closing one view took the others' registrations with it";
#endif
        runLoop.pump (100);
    }
    close (*instances[2], true);
    EXPECT_EQ (runLoop.registrations(), 0u);
    for (auto& i : instances)
        unload (std::move (i));
}

// The host destroys its window (and with it the plug-in's) around the view's removal while the
// keyboard focus is in the faceplate or moving away from it, with a fatal X error handler.
TEST_P (ViewLifecycle, FrameDestroyedAroundRemovalWhileFocusMoves)
{
    const auto elsewhere = native::makeTop();
    // One plug-in instance for every round (the module's unloading is the other tests' part):
    // a new view each time, as a host opens the faceplate again.
    auto vesk = load();
    ASSERT_NE (vesk->view, nullptr);
    for (int round = 0; round < 9; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        if (round > 0)
        {
            vesk->view->release();
            vesk->view = vesk->vesk->controller().createView (Vst::ViewType::kEditor);
            ASSERT_NE (vesk->view, nullptr);
        }
        HostWindows windows;
        attach (*vesk, windows);
        runLoop.pump (200);
        if (const auto faceplate = windows.pluginWindow())
            native::focus (faceplate);
        runLoop.pump (30);

        switch (round % 3)
        {
            case 0:   // the frame goes, the plug-in hears of it, then the view is removed
                windows.destroy();
                runLoop.pump (100);
                close (*vesk, round % 2 == 0);
                break;
            case 1:   // focus moves away and the frame goes at once, before the plug-in has read a thing
                native::focus (elsewhere);
                windows.destroy();
                close (*vesk, true);
                break;
            default:  // removed first, the frame right after
                close (*vesk, false);
                windows.destroy();
                break;
        }
        runLoop.pump (100);
        EXPECT_EQ (runLoop.registrations(), 0u);
    }
    unload (std::move (vesk));
    native::destroy (elsewhere);
}

#if ! defined (_WIN32)
// A user without a mouse: the host gives the plug-in's window the keyboard focus, then only
// real key presses (the X server's test extension, through xdotool): three times Up on each
// control and Tab to the next, through all twenty. The host must see the parameters move as
// far as the keys took them, every change inside a beginEdit/endEdit pair.
TEST_P (ViewLifecycle, RealKeysReachEveryControlAndTheHostSeesGestures)
{
    auto vesk = load();
    ASSERT_NE (vesk->view, nullptr);
    HostWindows windows;
    attach (*vesk, windows);
    runLoop.pump (400);
    const auto faceplate = windows.pluginWindow();
    ASSERT_NE (faceplate, 0u);
    native::focus (faceplate);
    runLoop.pump (300);
    const auto type = [&] (const char* keys) {
        ASSERT_EQ (std::system ((std::string ("xdotool key --delay 30 ") + keys).c_str()), 0) << "xdotool " << keys;
        runLoop.pump (120);
    };
    for (int control = 0; control < 20; ++control)
    {
        type ("Up Up Up");
        if (control < 19)
            type ("Tab");
    }
    // The keys wait in the plug-in's X queue in order; on a busy machine the last ones may still
    // be on their way: until every change has come to the host, for ten seconds at the most.
    for (int waited = 0; waited < 100 && ! (handlerCalls["beginEdit"] >= 17 && handlerCalls["beginEdit"] == handlerCalls["endEdit"]); ++waited)
        runLoop.pump (100);
    runLoop.pump (200);

    // Where three presses of Up take each control from its default (the levers already up and
    // the glue button stay as they are; MIX is at its top).
    auto& controller = vesk->vesk->controller();
    const auto textOf = [&] (int index) {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (index, info);
        Vst::String128 text {};
        controller.getParamStringByValue (info.id, controller.getParamNormalized (info.id), text);
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    };
    const std::vector<juce::String> expected {
        "III", "3,3", "+1,2 dB", "5", "", "", "8:1", "On", "On", "3 %", "3,3", "+0,3", "90 Hz", "100 %", "STEREO",
        juce::String::fromUTF8 ("OUT−IN"), juce::String::fromUTF8 ("−16,5 dBFS"), "On", "Off",
    };
    for (int i = 0; i < (int) expected.size(); ++i)
        if (expected[(size_t) i].isNotEmpty())
            EXPECT_EQ (textOf (i), expected[(size_t) i]) << "parameter " << i;
    EXPECT_NE (textOf (4), "10,0 ms") << "ATTACK did not move";
    EXPECT_NE (textOf (5), "400 ms") << "RECOVERY did not move";
    EXPECT_GE (handlerCalls["beginEdit"], 17);
    EXPECT_EQ (handlerCalls["beginEdit"], handlerCalls["endEdit"]);
    close (*vesk, true);
    unload (std::move (vesk));
}

// On a server where no window manager has run, the atoms JUCE names its windows' properties
// with exist once the faceplate has opened (and the fatal handler has seen no BadAtom).
TEST_P (ViewLifecycle, WindowManagerAtomsExistOnceTheFaceplateIsOpen)
{
    auto vesk = load();
    ASSERT_NE (vesk->view, nullptr);
    HostWindows windows;
    attach (*vesk, windows);
    runLoop.pump (300);
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "_NET_WM_STATE" })
        EXPECT_NE (XInternAtom (hostDisplay, name, True), (Atom) None) << name;
    close (*vesk, true);
    unload (std::move (vesk));
}
#endif
#if defined (_WIN32)
// No run loop to count registrations in: once is enough.
INSTANTIATE_TEST_SUITE_P (HostRunLoops, ViewLifecycle, ::testing::Values (Unregistering::allOfTheHandler), unregisteringName);
#else
INSTANTIATE_TEST_SUITE_P (HostRunLoops, ViewLifecycle,
                          ::testing::Values (Unregistering::allOfTheHandler, Unregistering::onePerCall), unregisteringName);
#endif
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: vesk_view_lifecycle_tests <Vesk.vst3 bundle>\n");
        return 2;
    }
    bundle = juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName());
#if defined (_WIN32)
    return RUN_ALL_TESTS();
#else
    hostDisplay = XOpenDisplay (nullptr);
    if (hostDisplay == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler (fatalXError);
    const int result = RUN_ALL_TESTS();
    XCloseDisplay (hostDisplay);
    return result;
#endif
}
