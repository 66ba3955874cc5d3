// The JUCE runtime's message loop needs the X11 declarations of the window system (Linux).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ClapGui.h"
#include "FaceplateLayout.h"
#include <cmath>

namespace
{
// How often the host's timer gives JUCE its messages: the faceplate's own refresh rate.
constexpr uint32_t messagePeriodMs = 16;

#if JUCE_LINUX
// Held around everything JUCE does on the host's thread. An X error belongs to the connection
// it happened on, but Xlib hands it to whichever handler is in place when the reply carrying
// it is read; the host's (GDK's) ends the process. JUCE keeps its own handler in place only
// inside its X lock, and reads some replies outside it: the _NET_FRAME_EXTENTS lookup on every
// property change delivered the BadDrawable of a repaint into a window the host had just
// destroyed with its parent. Under this scope JUCE's errors stay JUCE's for the whole call.
// The lock is recursive, and JUCE's own message thread rests while a faceplate is open.
using OwnXErrors = juce::XWindowSystemUtilities::ScopedXLock;
#else
struct OwnXErrors { OwnXErrors() {} };   // Win32 windows have no such errors
#endif
} // namespace

ClapGui::ClapGui (juce::AudioProcessor& processor, const clap_host& hostIn, const clap_host_timer_support* timersIn)
    : host (hostIn), timers (timersIn), editor (processor.createEditorIfNeeded())
{
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui*> (host.get_extension (&host, CLAP_EXT_GUI));
    if (editor == nullptr || (timers != nullptr && ! timers->register_timer (&host, messagePeriodMs, &timer)))
    {
        editor.reset();
        return;
    }
    setOpaque (true);
    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
}

ClapGui::~ClapGui()
{
    const OwnXErrors ownErrors;
    if (timer != CLAP_INVALID_ID)
        timers->unregister_timer (&host, timer);
    if (editor != nullptr)
        editor->removeComponentListener (this);
    editor.reset();
    removeFromDesktop();   // the window goes here, not after this scope
}

bool ClapGui::embedIn (const clap_window& parent)
{
#if JUCE_WINDOWS
    void* const native = parent.win32;
#else
    void* const native = reinterpret_cast<void*> (parent.x11);
#endif
    if (native == nullptr)
        return false;
    const OwnXErrors ownErrors;
    addToDesktop (0, native);
    setVisible (true);
    return true;
}

void ClapGui::show (bool visible)
{
    const OwnXErrors ownErrors;
    setVisible (visible);
}

void ClapGui::onTimer()
{
#if JUCE_LINUX
    const OwnXErrors ownErrors;
    eventLoop->processPendingEvents();
#endif
}

void ClapGui::size (uint32_t& width, uint32_t& height) const
{
    width = (uint32_t) getWidth();
    height = (uint32_t) getHeight();
}

void ClapGui::hints (clap_gui_resize_hints& out) const
{
    out.can_resize_horizontally = out.can_resize_vertically = true;
    out.preserve_aspect_ratio = true;
    out.aspect_ratio_width = (uint32_t) layout::designWidth;
    out.aspect_ratio_height = (uint32_t) layout::designHeight;
}

void ClapGui::adjust (uint32_t& width, uint32_t& height) const
{
    // The largest faceplate inside the offered size, within the editor's own limits.
    const auto* limits = editor->getConstrainer();
    const double aspect = (double) layout::designWidth / layout::designHeight;
    double w = std::min ((double) width, height * aspect);
    if (limits != nullptr)
        w = juce::jlimit ((double) limits->getMinimumWidth(), (double) limits->getMaximumWidth(), w);
    width = (uint32_t) std::lround (w);
    height = (uint32_t) std::lround (w / aspect);
}

bool ClapGui::resizeForHost (uint32_t width, uint32_t height)
{
    const OwnXErrors ownErrors;
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    setSize ((int) width, (int) height);
    return true;
}

void ClapGui::resized()
{
    if (editor != nullptr && resizingForHost)
        editor->setBoundsConstrained (getLocalBounds());
}

void ClapGui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The faceplate resized itself (its corner dragged): the host's window follows.
    if (! wasResized || resizingForHost || editor == nullptr)
        return;
    setSize (editor->getWidth(), editor->getHeight());
    if (hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, (uint32_t) editor->getWidth(), (uint32_t) editor->getHeight());
}
