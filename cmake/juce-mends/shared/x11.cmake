# Mends of JUCE's X11 window system, the same text in every JUCE version the project builds
# with; each version's set names its source and header (VESK_JUCE_X11_SOURCE,
# VESK_JUCE_X11_HEADER: JUCE moved them) and includes this.

# X errors on JUCE's own connection never reach the host's error handler. In a plug-in the
# process's X error handler is the host's, and GDK's (Ardour, and every GTK host) ends the
# process. JUCE's requests can fail at any moment through no fault of its own: a window it
# walks up to on focus-out (the window manager's frame of a window just closed), or its own
# window, destroyed with the host's parent before the editor is removed. Ardour quit that way
# when the faceplate was closed. While JUCE holds its X lock, which it takes around its
# requests and around reading its events (where the replies and errors of earlier requests
# arrive), an error handler of its own is in place: errors on JUCE's connection are ignored,
# as JUCE's Standalone ignores them; errors on any other connection go to the handler that
# was there before. Nothing is left installed between JUCE's calls, so no host handler ever
# chains to code that may be unloaded.
vesk_juce_mend(${VESK_JUCE_X11_SOURCE}
    "X11: errors on JUCE's own connection never reach the host's handler"
    [=[XWindowSystemUtilities::ScopedXLock::ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xLockDisplay (d);
}

XWindowSystemUtilities::ScopedXLock::~ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xUnlockDisplay (d);
}]=]
    [=[// One handler for the whole process, in place while any thread is inside a ScopedXLock:
// the host's thread and JUCE's own message thread can both be (a host may call the plug-in
// while JUCE's thread runs), so the count is shared and guarded, and what the handler reads
// is atomic.
namespace OwnConnectionErrors
{
    static std::mutex installing;
    static int depth = 0;
    static std::atomic<XErrorHandler> outerHandler { nullptr };
    static std::atomic<::Display*> ownDisplay { nullptr };

    static int handler (::Display* d, XErrorEvent* event)
    {
        if (d == ownDisplay.load())
            return 0;

        const auto outer = outerHandler.load();
        return outer != nullptr ? outer (d, event) : 0;
    }

    static void enter (::Display* d)
    {
        const std::lock_guard<std::mutex> lock (installing);

        if (depth++ > 0)
            return;

        ownDisplay = d;
        outerHandler = X11Symbols::getInstance()->xSetErrorHandler (handler);
    }

    static void leave()
    {
        const std::lock_guard<std::mutex> lock (installing);

        if (--depth > 0)
            return;

        X11Symbols::getInstance()->xSetErrorHandler (outerHandler.exchange (nullptr));
    }
}

XWindowSystemUtilities::ScopedXLock::ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
        {
            trapsErrors = true;
            OwnConnectionErrors::enter (d);
            X11Symbols::getInstance()->xLockDisplay (d);
        }
}

XWindowSystemUtilities::ScopedXLock::~ScopedXLock()
{
    if (auto* xWindow = XWindowSystem::getInstanceWithoutCreating())
        if (auto* d = xWindow->getDisplay())
            X11Symbols::getInstance()->xUnlockDisplay (d);

    // Also when the connection was closed inside this scope (the display's own teardown).
    if (trapsErrors)
        OwnConnectionErrors::leave();
}]=])

vesk_juce_mend(${VESK_JUCE_X11_HEADER}
    "X11: errors on JUCE's own connection never reach the host's handler (lock)"
    [=[    struct ScopedXLock
    {
        ScopedXLock();
        ~ScopedXLock();
    };]=]
    [=[    struct ScopedXLock
    {
        ScopedXLock();
        ~ScopedXLock();

        bool trapsErrors = false;
    };]=])

# On an X server where no window manager has run, the window-manager atoms do not exist yet:
# JUCE only looked them up, then set properties named by atom 0 (BadAtom), which Xlib's
# default handler, and a host's, answer by ending the process. They are interned now, as a
# window manager would have done.
vesk_juce_mend(${VESK_JUCE_X11_SOURCE}
    "X11: the window-manager atoms are interned, not only looked up"
    [=[    protocols                    = getIfExists (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getIfExists (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getIfExists (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getIfExists (display, "_NET_WM_PING");
    changeState                  = getIfExists (display, "WM_CHANGE_STATE");
    state                        = getIfExists (display, "WM_STATE");]=]
    [=[    protocols                    = getCreating (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getCreating (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getCreating (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getCreating (display, "_NET_WM_PING");
    changeState                  = getCreating (display, "WM_CHANGE_STATE");
    state                        = getCreating (display, "WM_STATE");]=])

vesk_juce_mend(${VESK_JUCE_X11_SOURCE}
    "X11: the window-manager atoms are interned, not only looked up (window state)"
    [=[    windowType                   = getIfExists (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getIfExists (display, "_NET_WM_STATE");
    windowStateHidden            = getIfExists (display, "_NET_WM_STATE_HIDDEN");]=]
    [=[    windowType                   = getCreating (display, "_NET_WM_WINDOW_TYPE");
    windowState                  = getCreating (display, "_NET_WM_STATE");
    windowStateHidden            = getCreating (display, "_NET_WM_STATE_HIDDEN");]=])

# A window's property change (any, on every repaint's frame update) looked up the
# _NET_FRAME_EXTENTS atom with a round trip outside JUCE's X lock, where the errors of JUCE's
# earlier requests could arrive (a repaint into a window the host had just destroyed with its
# parent) and reach the host's fatal handler: a CLAP host's faceplate test died that way. The
# lookup is made under the lock, where JUCE keeps its errors its own.
vesk_juce_mend(${VESK_JUCE_X11_SOURCE}
    "X11: the frame extents looked up under JUCE's X lock"
    [=[    if (event.atom == XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_FRAME_EXTENTS"))
        peer->updateBorderSize();]=]
    [=[    const auto frameExtents = [&]
    {
        XWindowSystemUtilities::ScopedXLock xLock;   // the round trip's errors stay JUCE's (Vesk)
        return XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_FRAME_EXTENTS");
    }();

    if (event.atom == frameExtents)
        peer->updateBorderSize();]=])
