#include "Levier.h"
#include "Voyant.h"
#include "WidgetFixture.h"

namespace
{
const juce::Point<float> middle (40.0f, 48.0f);

class LeverTest : public ::testing::Test
{
protected:
    std::unique_ptr<Levier> makeLever (const char* id, bool upperState = true)
    {
        auto lever = std::make_unique<Levier> (processor.get (id), "ON", "OFF", upperState, "Aide");
        lever->setSize (80, 96);
        return lever;
    }

    void click (Levier& lever, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        lever.mouseDown (mouseAt (lever, middle, middle, mods));
    }

    TinyProcessor processor;
};

TEST_F (LeverTest, EachClickFlipsTheParameterAsOneGesture)
{
    processor.set ("switch", 1.0f);
    auto lever = makeLever ("switch");
    HostView host (processor.get ("switch"));
    ASSERT_TRUE (lever->isOn());

    click (*lever);
    EXPECT_EQ (processor.value ("switch"), 0.0f);
    EXPECT_FALSE (lever->isOn());
    click (*lever);
    EXPECT_EQ (processor.value ("switch"), 1.0f);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
}

TEST_F (LeverTest, RightButtonChangesNothing)
{
    auto lever = makeLever ("switch");
    click (*lever, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (processor.value ("switch"), 0.0f);
}

TEST_F (LeverTest, HalfwayCountsAsOff)
{
    processor.set ("level", 0.5f);
    auto lever = makeLever ("level");
    EXPECT_FALSE (lever->isOn());
    processor.set ("level", 0.51f);
    EXPECT_TRUE (lever->isOn());
}

TEST_F (LeverTest, PointsAtTheWordInForceAndSaysItInTheTooltip)
{
    struct Case { bool upperState; float value; bool up; const char* word; };
    const Case cases[] = { { true, 1, true, "ON" }, { true, 0, false, "OFF" },
                           { false, 0, true, "ON" }, { false, 1, false, "OFF" } };
    for (const auto& c : cases)
    {
        processor.set ("switch", c.value);
        auto lever = makeLever ("switch", c.upperState);
        EXPECT_EQ (lever->isPointingUp(), c.up);
        EXPECT_TRUE (lever->getTooltip().endsWith (juce::String (juce::CharPointer_UTF8 ("\n\xe2\x86\x92 ")) + c.word));
    }
}

TEST_F (LeverTest, InactiveLeverLetsClicksThroughUntilActiveAgain)
{
    juce::Component panel;
    panel.setSize (200, 200);
    panel.setVisible (true);
    auto lever = makeLever ("switch");
    lever->setTopLeftPosition (20, 20);
    panel.addAndMakeVisible (*lever);
    const juce::Point<int> onLever (60, 68);

    EXPECT_EQ (panel.getComponentAt (onLever), lever.get());
    lever->setInactive (true);
    EXPECT_EQ (panel.getComponentAt (onLever), &panel);
    lever->setInactive (false);
    EXPECT_EQ (panel.getComponentAt (onLever), lever.get());
}

TEST_F (LeverTest, LampLetsClicksReachTheLeverBeneath)
{
    juce::Component panel;
    panel.setSize (200, 200);
    panel.setVisible (true);
    auto lever = makeLever ("switch");
    lever->setTopLeftPosition (20, 20);
    panel.addAndMakeVisible (*lever);
    Voyant lamp (juce::Colour (0xFFE8463A));
    lamp.setBounds (25, 50, 30, 30);
    panel.addAndMakeVisible (lamp);

    EXPECT_EQ (panel.getComponentAt (juce::Point<int> (40, 65)), lever.get());
}
} // namespace
