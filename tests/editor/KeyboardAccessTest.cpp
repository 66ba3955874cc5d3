// The faceplate without a mouse, on the real editor in a real window (its peer delivers the
// keys, as a desktop does): every control in the accessibility tree with its role, name, value
// and range; values set through the accessibility interfaces and from the keyboard reach the
// parameters as host gestures; Tab follows the plate's reading order; the space bar is left
// to the host; the focus ring shows only while the keyboard is in use; the glue's summary
// is announced.   Runs on an X display (virtual-display.sh).
#include "EditorHarness.h"
#include "GlueMusic.h"
#include "ThemePalette.h"
#include <map>

using corvale::autoreglage::Auto;

namespace
{
void collect (juce::AccessibilityHandler& handler, std::vector<juce::AccessibilityHandler*>& all)
{
    for (auto* child : handler.getChildren())
    {
        all.push_back (child);
        collect (*child, all);
    }
}

// The words the plate reads in, with the glue button (titled by what it does) in its place.
const std::vector<juce::String> readingOrder {
    "MODEL", "COMPRESS", "METER", "CAL", "MAKE-UP", "ENGAGE", "AUTO GAIN", "AUTO", "CHANNEL",
    "TIMING", "ATTACK", "RECOVERY", "RATIO", "DENSITY", "XFMR", "PUNCH", "DRIVE", "TONE", "SC HPF", "MIX",
};
} // namespace

class KeyboardAccess : public testing::Test, protected EditorHarness
{
protected:
    KeyboardAccess()
    {
        processor.addListener (&gestures);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        window.toFront (true);
        // The window must be on the screen and have the keyboard before a control can take it;
        // on a busy machine the X server takes its time (five seconds at the most).
        for (int i = 0; i < 100 && ! (editor->getPeer() != nullptr && editor->getPeer()->isFocused()); ++i)
        {
            window.toFront (true);
            settle();
        }
    }
    ~KeyboardAccess() override
    {
        window.clearContentComponent();
        processor.removeListener (&gestures);
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (60); }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        juce::ModifierKeys::currentModifiers = mods;
        const bool used = peer().handleKeyPress (juce::KeyPress (keyCode, mods, character));
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }
    void release() { peer().handleKeyUpOrDown (false); }

    void focus (juce::Component& c)
    {
        for (int i = 0; i < 50 && ! c.hasKeyboardFocus (false); ++i)
        {
            c.grabKeyboardFocus();
            settle();
        }
        ASSERT_TRUE (c.hasKeyboardFocus (false)) << c.getTitle() << " cannot take the keyboard focus";
    }

    juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* h = c.getAccessibilityHandler();
        EXPECT_NE (h, nullptr) << c.getTitle();
        return *h;
    }

    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }
    juce::String text (const char* id) { return parameter (id).getCurrentValueAsText(); }
    float plain (const char* id) { return processor.valueTree.getRawParameterValue (id)->load(); }
    void resetGestures() { gestures.begins.clear(); gestures.ends.clear(); }

    GestureCount gestures;
    juce::DocumentWindow window { "Vesk keyboard", juce::Colours::black, 0, true };
};

TEST_F (KeyboardAccess, TheTreeGivesEveryControlItsRoleNameValueAndRange)
{
    // From the window, as a screen reader finds it.
    auto* root = editor->getTopLevelComponent()->getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    std::vector<juce::AccessibilityHandler*> all;
    collect (*root, all);
    std::map<juce::String, juce::AccessibilityHandler*> byTitle;
    for (auto* h : all)
        byTitle[h->getTitle()] = h;

    for (const auto& [id, knob] : std::vector<std::pair<const char*, Bouton*>> {
             { "compress", facade().getKnob ("compress") }, { "makeup", facade().getKnob ("makeup") },
             { "recovery", facade().getKnob ("recovery") }, { "ratio", facade().getKnob ("ratio") },
             { "cal", facade().getKnob ("cal") }, { "schpf", facade().getKnob ("schpf") } })
    {
        SCOPED_TRACE (id);
        auto& h = handlerOf (*knob);
        EXPECT_EQ (h.getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (h.getTitle(), knob->getTitle());
        EXPECT_EQ (byTitle[h.getTitle()], &h) << "not in the editor's tree";
        auto* value = h.getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getCurrentValueAsString(), text (id));
        const auto& range = parameter (id).getNormalisableRange();
        EXPECT_TRUE (value->getRange().isValid());
        EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), range.start);
        EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), range.end);
        EXPECT_EQ (h.getDescription(), knob->getTooltip());
        EXPECT_TRUE (h.getCurrentState().isFocusable());
    }
    EXPECT_EQ (handlerOf (*facade().getKnob ("compress")).getValueInterface()->getCurrentValueAsString(), "3,0");
    EXPECT_EQ (handlerOf (*facade().getKnob ("recovery")).getValueInterface()->getCurrentValueAsString(), "400 ms");
    EXPECT_EQ (handlerOf (*facade().getKnob ("ratio")).getValueInterface()->getCurrentValueAsString(), "VARI");
    EXPECT_EQ (handlerOf (*facade().getKnob ("makeup")).getTitle(), "MAKE-UP");

    // ATTACK and RECOVERY outside VAR say that they do nothing, as their tooltips do.
    EXPECT_TRUE (handlerOf (*facade().getKnob ("attack")).getDescription().contains (utf8 ("sans effet")));
    hostSets ("timing", 6.0f);
    ticks (1);
    EXPECT_FALSE (handlerOf (*facade().getKnob ("attack")).getDescription().contains (utf8 ("sans effet")));

    for (const auto& [id, expected] : std::vector<std::pair<const char*, const char*>> {
             { "bypass", "IN" }, { "agc", "OFF" }, { "channel", "STEREO" }, { "density", "OFF" } })
    {
        SCOPED_TRACE (id);
        auto& h = handlerOf (*facade().getLever (id));
        EXPECT_EQ (h.getRole(), juce::AccessibilityRole::toggleButton);
        EXPECT_EQ (h.getValueInterface()->getCurrentValueAsString(), expected);
        EXPECT_TRUE (h.getCurrentState().isCheckable());
        EXPECT_TRUE (h.getActions().contains (juce::AccessibilityActionType::toggle));
    }
    EXPECT_EQ (handlerOf (*facade().getLever ("bypass")).getTitle(), "ENGAGE");

    auto& glue = handlerOf (facade().getGlueButton());
    EXPECT_EQ (glue.getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (glue.getTitle().startsWith (utf8 ("AUTO : écouter")));
    EXPECT_TRUE (glue.getActions().contains (juce::AccessibilityActionType::press));

    auto& meter = handlerOf (facade().getVuMeter());
    EXPECT_EQ (meter.getTitle(), utf8 ("VU-mètre : GAIN REDUCTION"));
    EXPECT_TRUE (meter.getValueInterface()->isReadOnly());
    EXPECT_TRUE (meter.getValueInterface()->getCurrentValueAsString().endsWith (" dB"));
    EXPECT_EQ (handlerOf (facade().getInLamp()).getValueInterface()->getCurrentValueAsString(), utf8 ("allumé : en circuit (IN)"));
    EXPECT_TRUE (handlerOf (facade().getAutoGainLamp()).getValueInterface()->getCurrentValueAsString().startsWith (utf8 ("éteint")));
    auto& status = handlerOf (facade().getStatusReader());
    EXPECT_EQ (status.getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (status.getValueInterface()->getCurrentValueAsString(), facade().getDisplayedStatus());
    EXPECT_EQ (byTitle[status.getTitle()], &status);

    // The plate's engraving is no element: every element with a name is one of the above.
    int controls = 0;
    for (auto* h : all)
        controls += h->getCurrentState().isFocusable() && h->getComponent().getWantsKeyboardFocus() ? 1 : 0;
    EXPECT_EQ (controls, 20) << "nineteen parameter controls and the glue button";
}

TEST_F (KeyboardAccess, ValuesSetThroughTheInterfacesMoveTheParametersAsGestures)
{
    struct Case
    {
        const char* id;
        std::function<void (juce::AccessibilityHandler&)> act;
        const char* expectedText;
    };
    const std::vector<Case> cases {
        { "compress", [] (auto& h) { h.getValueInterface()->setValue (6.2); }, "6,2" },
        { "makeup", [] (auto& h) { h.getValueInterface()->setValueAsString ("+3 dB"); }, "+3,0 dB" },
        { "recovery", [] (auto& h) { h.getValueInterface()->setValueAsString ("250 ms"); }, "250 ms" },
        { "ratio", [] (auto& h) { h.getValueInterface()->setValueAsString ("8:1"); }, "8:1" },
        { "cal", [] (auto& h) { h.getValueInterface()->setValueAsString (utf8 ("−16")); }, "\xe2\x88\x92" "16,0 dBFS" },
        { "bypass", [] (auto& h) { h.getValueInterface()->setValueAsString ("OUT"); }, "On" },
        { "agc", [] (auto& h) { h.getActions().invoke (juce::AccessibilityActionType::toggle); }, "On" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        resetGestures();
        juce::Component* control = facade().getKnob (c.id);
        if (control == nullptr)
            control = facade().getLever (c.id);
        c.act (handlerOf (*control));
        EXPECT_EQ (text (c.id), juce::String::fromUTF8 (c.expectedText));
        EXPECT_EQ (gestures.begins[indexOf (c.id)], 1);
        EXPECT_EQ (gestures.ends[indexOf (c.id)], 1);
    }

    processor.prepareToPlay (48000.0, 512);
    handlerOf (facade().getGlueButton()).getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (processor.glue.state.load(), Auto::Listening);
    ticks (1);
    EXPECT_EQ (handlerOf (facade().getGlueButton()).getTitle(), utf8 ("AUTO : arrêter l'écoute"));
}

TEST_F (KeyboardAccess, KeysTurnKnobsAndAHeldKeyIsOneGesture)
{
    auto& compress = *facade().getKnob ("compress");
    focus (compress);
    resetGestures();
    for (int repeat = 0; repeat < 3; ++repeat)   // auto-repeat: presses without a release
        EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (text ("compress"), "3,3");
    EXPECT_EQ (gestures.begins[indexOf ("compress")], 1);
    EXPECT_EQ (gestures.ends[indexOf ("compress")], 0) << "the key is still held";
    release();
    EXPECT_EQ (gestures.ends[indexOf ("compress")], 1);

    struct Step { int key; juce::ModifierKeys mods; const char* id; const char* expected; };
    for (const auto& s : std::vector<Step> {
             { juce::KeyPress::rightKey, {}, "compress", "3,4" },
             { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, "compress", "3,4" },   // +0,01: still 3,4 shown
             { juce::KeyPress::pageUpKey, {}, "compress", "4,4" },
             { juce::KeyPress::endKey, {}, "compress", "10,0" },
             { juce::KeyPress::pageDownKey, {}, "compress", "9,0" },
             { juce::KeyPress::homeKey, {}, "compress", "0,0" },
             { juce::KeyPress::downKey, {}, "compress", "0,0" },
             { juce::KeyPress::deleteKey, {}, "compress", "3,0" } })
    {
        ASSERT_TRUE (press (s.key, s.mods));
        release();
        EXPECT_EQ (text (s.id), s.expected) << "key " << s.key;
    }
    EXPECT_NEAR (plain ("compress"), 3.0f, 1e-6f);

    // Stepped knobs go one choice at a time; MAKE-UP in a hundredth of its travel.
    auto& timing = *facade().getKnob ("timing");
    focus (timing);
    press (juce::KeyPress::upKey);
    release();
    EXPECT_EQ (text ("timing"), "3");
    press (juce::KeyPress::pageUpKey);
    release();
    EXPECT_EQ (text ("timing"), "VAR");
    focus (*facade().getKnob ("makeup"));
    press (juce::KeyPress::upKey);
    release();
    EXPECT_EQ (text ("makeup"), "+0,4 dB");
}

TEST_F (KeyboardAccess, ArrowsPutLeversWhereTheyPointAndReturnFlipsThem)
{
    auto& agc = *facade().getLever ("agc");   // ON above, OFF below
    focus (agc);
    resetGestures();
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (text ("agc"), "On");
    EXPECT_TRUE (press (juce::KeyPress::upKey));   // already there: nothing, no gesture
    EXPECT_EQ (gestures.begins[indexOf ("agc")], 1);
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (text ("agc"), "Off");
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (text ("agc"), "On");
    EXPECT_EQ (gestures.begins[indexOf ("agc")], 3);
    EXPECT_EQ (gestures.ends[indexOf ("agc")], 3);

    auto& bypass = *facade().getLever ("bypass");   // IN above
    focus (bypass);
    press (juce::KeyPress::downKey);
    EXPECT_EQ (handlerOf (bypass).getValueInterface()->getCurrentValueAsString(), "OUT");

    processor.prepareToPlay (48000.0, 512);
    focus (facade().getGlueButton());
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (processor.glue.state.load(), Auto::Listening);
}

TEST_F (KeyboardAccess, TabFollowsTheReadingOrderOfThePlate)
{
    focus (*facade().getKnob ("model"));
    std::vector<juce::String> forwards { facade().getKnob ("model")->getTitle() };
    for (size_t i = 1; i < readingOrder.size(); ++i)
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        forwards.push_back (focused->getTitle().upToFirstOccurrenceOf (" :", false, false));
    }
    EXPECT_EQ (forwards, readingOrder);
    for (size_t i = readingOrder.size() - 1; i > 0; --i)
        press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), facade().getKnob ("model"));
}

TEST_F (KeyboardAccess, TheSpaceBarAndOtherKeysGoOnToTheHost)
{
    processor.prepareToPlay (48000.0, 512);
    for (juce::Component* control : std::vector<juce::Component*> { facade().getKnob ("compress"), facade().getLever ("agc"),
                                                                     &facade().getGlueButton() })
    {
        SCOPED_TRACE (control->getTitle());
        focus (*control);
        resetGestures();
        EXPECT_FALSE (press (juce::KeyPress::spaceKey, {}, ' ')) << "the space bar starts the host's transport";
        EXPECT_FALSE (press ('a', {}, 'a'));
        EXPECT_TRUE (gestures.begins.empty());
    }
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);
}

TEST_F (KeyboardAccess, TheFocusRingShowsOnlyWhileTheKeyboardIsInUse)
{
    auto& compress = *facade().getKnob ("compress");
    auto& cal = *facade().getKnob ("cal");
    focus (compress);
    EXPECT_EQ (facade().getRingedControl(), nullptr) << "focus given without the keyboard";
    press (juce::KeyPress::tabKey);
    EXPECT_TRUE (facade().isKeyboardInUse());
    EXPECT_EQ (facade().getRingedControl(), facade().getKnob ("meter"));

    // Drawn in the palette's colour, light and dark, around the control and nowhere else.
    for (const bool dark : { false, true })
    {
        corvale::theme::setCurrentPalette (dark);
        const auto colour = corvale::theme::currentPalette().focusRing;
        const auto& meter = *facade().getKnob ("meter");
        auto image = facade().createComponentSnapshot (meter.getBounds().expanded (12), false, 1.0f);
        int ringPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                ringPixels += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                                  + std::abs (p.getBlue() - colour.getBlue()) < 24 ? 1 : 0;
            }
        EXPECT_GT (ringPixels, 60) << (dark ? "dark" : "light");
    }

    // A click puts the mouse back in charge: no ring, even on the focused control.
    cal.mouseDown (mouseAt (cal, cal.getLocalBounds().getCentre().toFloat(), cal.getLocalBounds().getCentre().toFloat()));
    cal.mouseUp (mouseAt (cal, cal.getLocalBounds().getCentre().toFloat(), cal.getLocalBounds().getCentre().toFloat()));
    EXPECT_FALSE (facade().isKeyboardInUse());
    EXPECT_EQ (facade().getRingedControl(), nullptr);
    press (juce::KeyPress::upKey);
    EXPECT_TRUE (facade().isKeyboardInUse()) << "a key on the focused control brings the ring back";
}

TEST_F (KeyboardAccess, TheGluesSummaryIsAnnouncedWhenItHasDecided)
{
    std::vector<juce::String> announced;
    facade().announce = [&] (const juce::String& t) { announced.push_back (t); };
    processor.prepareToPlay (gluemusic::rate, gluemusic::blockSize);
    gluemusic::TestAudioThread audio (processor);
    focus (facade().getGlueButton());
    press (juce::KeyPress::returnKey);
    audio.play (6.5);
    ticks (1);
    processor.glue.timerCallback();
    for (int wait = 0; wait < 6000 && processor.glue.state.load() == Auto::Computing; ++wait)
    {
        juce::Thread::sleep (10);
        processor.glue.timerCallback();
    }
    ASSERT_EQ (processor.glue.state.load(), Auto::Applied) << processor.glue.getStatus();
    EXPECT_TRUE (announced.empty());
    ticks (1);
    ASSERT_EQ (announced.size(), 1u);
    EXPECT_EQ (announced.front(), facade().getDisplayedStatus());
    EXPECT_TRUE (announced.front().startsWith ("Glue")) << announced.front();
    ticks (5);
    EXPECT_EQ (announced.size(), 1u) << "said once";
    EXPECT_TRUE (handlerOf (facade().getGlueButton()).getTitle().startsWith (utf8 ("AUTO : annuler")));
}
