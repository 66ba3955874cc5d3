#include "Bouton.h"
#include "GestureGuard.h"
#include "WidgetFixture.h"

namespace
{
constexpr int side = 116;
const juce::Point<float> centre (58.0f, 58.0f);

class KnobTest : public ::testing::Test
{
protected:
    std::unique_ptr<Bouton> makeKnob (const char* id, KnobSettings settings = {})
    {
        auto knob = std::make_unique<Bouton> (processor.get (id), std::move (settings), "Aide");
        knob->setSize (side, side);
        return knob;
    }

    // Press at the centre, move by (dx, dy), and stay pressed.
    void drag (Bouton& knob, float dx, float dy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        knob.mouseDrag (mouseAt (knob, centre + juce::Point<float> (dx, dy), centre, mods));
    }

    TinyProcessor processor;
};

TEST_F (KnobTest, DraggingUp240PixelsCrossesTheWholeRangeAndShiftAFifth)
{
    struct Case { juce::ModifierKeys mods; float expected; };
    const Case cases[] = {
        { juce::ModifierKeys::leftButtonModifier, 10.0f },
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), 2.0f },
    };
    for (const auto& c : cases)
    {
        processor.set ("amount", 0.0f);
        auto knob = makeKnob ("amount");
        HostView host (processor.get ("amount"));

        knob->mouseDown (mouseAt (*knob, centre, centre));
        drag (*knob, 0.0f, -240.0f, c.mods);
        knob->mouseUp (mouseAt (*knob, centre + juce::Point<float> (0.0f, -240.0f), centre));

        EXPECT_NEAR (processor.value ("amount"), c.expected, 1.0e-4f);
        EXPECT_NEAR (knob->getValue(), c.expected, 1.0e-4f);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
    }
}

TEST_F (KnobTest, ChoiceKnobStepsEvery18PixelsClampsAndNeverRepeats)
{
    auto knob = makeKnob ("mode");
    HostView host (processor.get ("mode"));
    knob->mouseDown (mouseAt (*knob, centre, centre));

    struct Step { float upPixels; float expectedIndex; int expectedChanges; };
    const Step steps[] = {
        { 17, 0, 0 }, { 18, 1, 1 }, { 35, 1, 1 }, { 36, 2, 2 },
        { 72, 4, 3 },           // a fast move jumps straight to its entry
        { 300, 4, 3 },          // past the last entry: held, nothing sent
        { -18, 0, 4 },          // back below the start: the first entry
        { -200, 0, 4 },
    };
    for (const auto& s : steps)
    {
        drag (*knob, 0.0f, -s.upPixels);
        EXPECT_EQ (processor.value ("mode"), s.expectedIndex) << s.upPixels;
        EXPECT_EQ (host.changes, s.expectedChanges) << s.upPixels;
    }
    knob->mouseUp (mouseAt (*knob, centre, centre));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (KnobTest, HorizontalDragCountsLikeVertical)
{
    auto knob = makeKnob ("mode");
    knob->mouseDown (mouseAt (*knob, centre, centre));
    drag (*knob, 36.0f, 0.0f);
    EXPECT_EQ (processor.value ("mode"), 2.0f);
    knob->mouseUp (mouseAt (*knob, centre, centre));
}

TEST_F (KnobTest, SmallWheelDeltasAddUpToOneStep)
{
    auto knob = makeKnob ("mode");
    HostView host (processor.get ("mode"));
    const auto event = mouseAt (*knob, centre, centre, {});

    knob->mouseWheelMove (event, wheel (0.05f));
    knob->mouseWheelMove (event, wheel (0.05f));
    EXPECT_EQ (processor.value ("mode"), 0.0f);
    EXPECT_EQ (host.changes, 0);

    knob->mouseWheelMove (event, wheel (0.05f));   // 0.15 >= 0.11: one step, and the sum is cleared
    EXPECT_EQ (processor.value ("mode"), 1.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    knob->mouseWheelMove (event, wheel (0.05f));
    EXPECT_EQ (processor.value ("mode"), 1.0f);

    knob->mouseWheelMove (event, wheel (-0.5f));   // a big move is still one step
    EXPECT_EQ (processor.value ("mode"), 0.0f);
}

TEST_F (KnobTest, WheelOnAContinuousKnobMovesByItsProportion)
{
    processor.set ("amount", 5.0f);
    auto knob = makeKnob ("amount");
    knob->mouseWheelMove (mouseAt (*knob, centre, centre, {}), wheel (1.0f));
    EXPECT_NEAR (processor.value ("amount"), 5.5f, 1.0e-4f);
}

TEST_F (KnobTest, DoubleClickRestoresTheDefaultAsOneGesture)
{
    processor.set ("amount", 7.0f);
    auto knob = makeKnob ("amount");
    HostView host (processor.get ("amount"));

    knob->mouseDoubleClick (mouseAt (*knob, centre, centre));

    EXPECT_NEAR (processor.value ("amount"), 3.0f, 1.0e-4f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (KnobTest, DoubleClickInsideAPressJoinsItsGestureInsteadOfNesting)
{
    processor.set ("amount", 7.0f);
    auto knob = makeKnob ("amount");
    HostView host (processor.get ("amount"));

    knob->mouseDown (mouseAt (*knob, centre, centre));
    knob->mouseDoubleClick (mouseAt (*knob, centre, centre));
    knob->mouseUp (mouseAt (*knob, centre, centre));

    EXPECT_NEAR (processor.value ("amount"), 3.0f, 1.0e-4f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

TEST_F (KnobTest, RightButtonNeitherStartsAGestureNorDrags)
{
    auto knob = makeKnob ("amount");
    HostView host (processor.get ("amount"));
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    knob->mouseDown (mouseAt (*knob, centre, centre, right));
    drag (*knob, 0.0f, -120.0f, right);
    knob->mouseUp (mouseAt (*knob, centre, centre, right));

    EXPECT_NEAR (processor.value ("amount"), 3.0f, 1.0e-4f);
    EXPECT_EQ (host.begins + host.ends + host.changes, 0);
}

TEST_F (KnobTest, HitsWithinSevenPixelsOfTheEdgeOnly)
{
    KnobSettings s;
    s.diameter = 44.0f;
    auto knob = makeKnob ("amount", s);
    const int edge = 58 + 22;
    EXPECT_TRUE (knob->hitTest (edge + 7, 58));
    EXPECT_FALSE (knob->hitTest (edge + 8, 58));
    EXPECT_TRUE (knob->hitTest (58, 58 - 22 - 7));
    EXPECT_FALSE (knob->hitTest (2, 2));   // corner of the bounds

    knob->setInactive (true);
    EXPECT_TRUE (knob->hitTest (edge + 7, 58));
}

TEST_F (KnobTest, FollowsTheHostWithoutTheMouse)
{
    auto knob = makeKnob ("amount");
    processor.set ("amount", 8.5f);
    EXPECT_NEAR (knob->getValue(), 8.5f, 1.0e-4f);
    EXPECT_TRUE (knob->getTooltip().endsWith (processor.get ("amount").getCurrentValueAsText()));
}

TEST_F (KnobTest, TooltipIsHelpThenArrowThenValue)
{
    auto knob = makeKnob ("mode");
    EXPECT_EQ (knob->getTooltip(), juce::String (juce::CharPointer_UTF8 ("Aide\n\xe2\x86\x92 A")));
}

// Alpha of the middle of the top major tick (value 5 of 0..10 stands straight up).
float topTickAlpha (Bouton& knob)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    knob.paint (g);
    return image.getPixelAt (58, 58 - 22 - 5 - 4).getFloatAlpha();
}

TEST_F (KnobTest, InactiveKnobIsDimmedShowsNoReadoutAndSaysSo)
{
    KnobSettings s;
    s.majorTicks = { 5.0f };
    auto knob = makeKnob ("amount", s);
    knob->mouseEnter (mouseAt (*knob, centre, centre, {}));
    EXPECT_TRUE (knob->isShowingReadout());
    const float activeAlpha = topTickAlpha (*knob);

    knob->setInactive (true);
    EXPECT_FALSE (knob->isShowingReadout());
    EXPECT_TRUE (knob->getTooltip().endsWith (juce::String (juce::CharPointer_UTF8 ("  (sans effet dans ce r\xc3\xa9glage)"))));
    EXPECT_NEAR (topTickAlpha (*knob) / activeAlpha, 0.4f, 0.03f);

    knob->setInactive (false);
    EXPECT_TRUE (knob->isShowingReadout());
    EXPECT_FALSE (knob->getTooltip().contains ("sans effet"));
}

TEST_F (KnobTest, TheRangesSkewShapesTheScale)
{
    juce::NormalisableRange<float> skewed (0.4f, 35.0f, 0.01f);
    skewed.setSkewForCentre (3.75f);
    juce::AudioParameterFloat attack (juce::ParameterID { "attack", 1 }, "Attack", skewed, 10.0f);
    KnobSettings s;
    s.halfSweep = 135.0f;
    Bouton knob (attack, s, {});

    EXPECT_NEAR (knob.angleFor (0.4f), -135.0f, 1.0e-3f);
    EXPECT_NEAR (knob.angleFor (3.75f), 0.0f, 0.1f);
    EXPECT_NEAR (knob.angleFor (35.0f), 135.0f, 1.0e-3f);
}
} // namespace

// A press whose release never comes must not leave the host's gesture open: the knob ends
// it when it is hidden, taken off its parent or disabled mid-drag, and a release arriving
// afterwards ends nothing twice.
TEST_F (KnobTest, ADragThatLosesTheMouseEndsItsGesture)
{
    enum class Loss { hidden, removed, disabled };
    for (auto loss : { Loss::hidden, Loss::removed, Loss::disabled })
    {
        SCOPED_TRACE ((int) loss);
        juce::Component parent;
        auto knob = makeKnob ("amount");
        parent.addAndMakeVisible (*knob);
        HostView host (processor.get ("amount"));

        knob->mouseDown (mouseAt (*knob, centre, centre));
        drag (*knob, 0.0f, -40.0f);
        ASSERT_EQ (host.begins, 1);
        switch (loss)
        {
            case Loss::hidden: knob->setVisible (false); break;
            case Loss::removed: parent.removeChildComponent (knob.get()); break;
            case Loss::disabled: knob->setEnabled (false); break;
        }
        EXPECT_EQ (host.ends, 1);
        EXPECT_FALSE (knob->isShowingReadout());

        const int changes = host.changes;
        drag (*knob, 0.0f, -80.0f);   // late events of the lost press change nothing
        knob->mouseUp (mouseAt (*knob, centre, centre));
        EXPECT_EQ (host.changes, changes);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
    }
}

TEST (GestureGuardTest, ReattachingOrDestroyingEndsTheOpenGesture)
{
    TinyProcessor processor;
    HostView amount (processor.get ("amount")), level (processor.get ("level"));
    juce::Component control;
    {
        GestureGuard guard (control);
        guard.attach (processor.get ("amount"), [] (float) {});
        guard.beginGesture();
        guard.beginGesture();   // gestures never nest
        guard.setValue (5.0f);
        EXPECT_EQ (amount.begins, 1);

        guard.attach (processor.get ("level"), [] (float) {});
        EXPECT_EQ (amount.ends, 1);
        EXPECT_FALSE (guard.isGestureOpen());
        guard.setValue (0.5f);   // alone: a complete gesture
        EXPECT_EQ (level.begins, 1);
        EXPECT_EQ (level.ends, 1);

        guard.beginGesture();
    }
    EXPECT_EQ (level.begins, 2);
    EXPECT_EQ (level.ends, 2);
    EXPECT_EQ (amount.begins, amount.ends);
}
