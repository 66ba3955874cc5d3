/*
 * Checks the editor's geometry, stacking, mouse routing and parameter wiring against numbers
 * written out by hand. Positions are in the facade's own 1280 by 494 coordinates, which stay the
 * same when the window is resized because only the facade's transform changes. The two tables of
 * bounds also supply the ids that the automation and mouse tests loop over, so one id has to name
 * both a control and its parameter. Those tests drive a control from the parameter side and then
 * from the mouse side, reading the result at the opposite end.
 */
#include "EditorHarness.h"
#include "HelpTexts.h"

namespace
{
struct Placed
{
    const char* id;
    juce::Rectangle<int> bounds;
};

// An entry added here is also driven by the automation and drag tests, while the z-order and sweep
// tests keep their own lists and need the new id separately.
const std::vector<Placed> knobBounds {
    { "compress", { 285, 33, 230, 230 } }, { "makeup", { 785, 33, 230, 230 } },  { "model", { 105, 159, 150, 150 } },
    { "meter", { 546, 200, 100, 100 } },   { "cal", { 664, 210, 80, 80 } },      { "timing", { 68, 306, 116, 116 } },
    { "attack", { 178, 306, 116, 116 } },  { "recovery", { 286, 306, 116, 116 } }, { "ratio", { 410, 306, 116, 116 } },
    { "punch", { 656, 306, 116, 116 } },   { "drive", { 780, 306, 116, 116 } },  { "tone", { 888, 306, 116, 116 } },
    { "schpf", { 994, 306, 116, 116 } },   { "mix", { 1102, 306, 116, 116 } },
};

const std::vector<Placed> leverBounds {
    { "density", { 521, 316, 70, 96 } }, { "xfmr", { 589, 316, 70, 96 } },     { "bypass", { 1008, 178, 80, 96 } },
    { "agc", { 1076, 178, 80, 96 } },    { "channel", { 1144, 178, 80, 96 } },
};
} // namespace

// GoogleTest builds a new fixture object for every test, so parameter values and window sizes
// changed in one test do not carry over to the next.
class Layout : public testing::Test, protected EditorHarness
{
};

TEST_F (Layout, OpensAtDesignSizeWithTheFacadeAtScaleOne)
{
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 494);
    EXPECT_EQ (facade().getBounds(), juce::Rectangle<int> (0, 0, 1280, 494));
    EXPECT_TRUE (facade().getTransform().isIdentity());
    // The plate stops at 460 of the facade's 494, leaving a strip 34 high below it.
    EXPECT_EQ (facade().getPlate().getBounds(), juce::Rectangle<int> (0, 0, 1280, 460));
}

TEST (ProcessorEditor, TheProcessorOpensTheFaceplate)
{
    VeskProcessor processor;
    // The caller owns the returned editor. It is declared after the processor so that it is
    // destroyed first, as an editor must not outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<VeskEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (Layout, EveryChildSitsAtItsDesignBounds)
{
    for (auto& k : knobBounds)
    {
        // An assertion rather than an expectation, because the next line dereferences the pointer.
        ASSERT_NE (facade().getKnob (k.id), nullptr) << k.id;
        EXPECT_EQ (facade().getKnob (k.id)->getBounds(), k.bounds) << k.id;
    }
    for (auto& l : leverBounds)
    {
        ASSERT_NE (facade().getLever (l.id), nullptr) << l.id;
        EXPECT_EQ (facade().getLever (l.id)->getBounds(), l.bounds) << l.id;
    }
    EXPECT_EQ (facade().getVuMeter().getBounds(), juce::Rectangle<int> (520, 20, 260, 176));
    EXPECT_EQ (facade().getValveWindow().getBounds(), juce::Rectangle<int> (996, 24, 108, 108));
    EXPECT_EQ (facade().getGlueButton().getBounds(), juce::Rectangle<int> (1107, 48, 118, 44));
    EXPECT_EQ (facade().getInLamp().getBounds(), juce::Rectangle<int> (997, 211, 30, 30));
    EXPECT_EQ (facade().getAutoGainLamp().getBounds(), juce::Rectangle<int> (1101, 147, 30, 30));
}

TEST_F (Layout, ZOrderIsPlateKnobsLeversLampsMeterValveGlue)
{
    // JUCE orders children from back to front, so index 0 is the rearmost and later entries paint
    // over earlier ones.
    std::vector<juce::Component*> expected { &facade().getPlate() };
    for (auto& k : { "compress", "makeup", "model", "meter", "cal", "timing", "attack", "recovery", "ratio", "punch",
                     "drive", "tone", "schpf", "mix" })
        expected.push_back (facade().getKnob (k));
    for (auto& l : { "density", "xfmr", "bypass", "agc", "channel" })
        expected.push_back (facade().getLever (l));
    for (juce::Component* c : std::initializer_list<juce::Component*> { &facade().getInLamp(), &facade().getAutoGainLamp(),
                                                                        &facade().getVuMeter(), &facade().getValveWindow(),
                                                                        &facade().getGlueButton() })
        expected.push_back (c);
    expected.push_back (&facade().getStatusReader());   // over the strip alone, for screen readers

    // 1 plate, 14 knobs, 5 levers, 5 lamps and other parts, and the status reader make 26. A child
    // added to the facade fails here until it is listed, and the loop below relies on the sizes
    // matching.
    ASSERT_EQ (facade().getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (facade().getChildComponent (i), expected[(size_t) i]) << i;
}

TEST_F (Layout, KnobsSweepTheirDesignedAngles)
{
    // The angle at the top of the range; the bottom must give its negative, so 135 means 270 from
    // end to end.
    const std::vector<std::pair<const char*, float>> halfSweeps {
        { "compress", 135 }, { "makeup", 135 }, { "model", 50 }, { "meter", 60 }, { "cal", 135 }, { "timing", 135 },
        { "attack", 135 },   { "recovery", 135 }, { "ratio", 100 }, { "punch", 135 }, { "drive", 135 }, { "tone", 135 },
        { "schpf", 135 },    { "mix", 135 },
    };
    for (auto& [id, sweep] : halfSweeps)
    {
        const auto range = parameter (id).getNormalisableRange();
        EXPECT_NEAR (facade().getKnob (id)->angleFor (range.end), sweep, 1e-3) << id;
        EXPECT_NEAR (facade().getKnob (id)->angleFor (range.start), -sweep, 1e-3) << id;
    }
}

TEST_F (Layout, PlateCarriesCaptionsLabelsAndSections)
{
    const auto& captions = facade().getPlate().getCaptions();
    // Stops the test here if the count is wrong, since the fixed indices below would otherwise
    // read past the end.
    ASSERT_EQ (captions.size(), 20u);
    EXPECT_EQ (captions.front().text, "MODEL");
    EXPECT_EQ (captions[6].text, "ONE-CLICK GLUE");
    EXPECT_FLOAT_EQ (captions[6].x, 1166.0f);
    EXPECT_FLOAT_EQ (captions[6].y, 108.0f);
    EXPECT_FLOAT_EQ (captions[6].fontHeight, 12.0f);
    EXPECT_EQ (captions.back().text, "MIX");

    const auto& labels = facade().getPlate().getLabels();
    ASSERT_EQ (labels.size(), 3u);
    EXPECT_EQ (labels[1].text, "FORWARD");
    EXPECT_FLOAT_EQ (labels[1].y, 160.0f);

    const auto& sections = facade().getPlate().getSections();
    ASSERT_EQ (sections.size(), 4u);
    EXPECT_EQ (sections[3].title, utf8 ("SIDECHAIN  ·  BLEND"));
    EXPECT_FLOAT_EQ (sections[3].x, 1008.0f);
    EXPECT_FLOAT_EQ (sections[0].width, 328.0f);
}

TEST_F (Layout, ControlsFollowHostAutomationWithoutTheMouse)
{
    for (auto& k : knobBounds)
    {
        auto& p = parameter (k.id);
        // Converted through the parameter's own range, so a stepped parameter is expected at a
        // legal step and not at the raw 80 % point.
        const float target = p.convertFrom0to1 (0.8f);
        p.setValueNotifyingHost (0.8f);
        // The tolerance grows with the value: 0.0001 for a target of 0, about 0.01 for a target of
        // 100.
        EXPECT_NEAR (facade().getKnob (k.id)->getValue(), target, 1e-4 * (1.0f + std::abs (target))) << k.id;
        EXPECT_TRUE (facade().getKnob (k.id)->getTooltip().contains (utf8 ("\n→ ") + p.getCurrentValueAsText())) << k.id;
    }
    for (auto& l : leverBounds)
    {
        // On and then off, so at least one of the two calls is a real change whatever state the
        // lever starts in.
        hostSets (l.id, 1.0f);
        EXPECT_TRUE (facade().getLever (l.id)->isOn()) << l.id;
        hostSets (l.id, 0.0f);
        EXPECT_FALSE (facade().getLever (l.id)->isOn()) << l.id;
    }
}

TEST_F (Layout, EveryControlMovesItsParameter)
{
    for (auto& k : knobBounds)
    {
        auto& knob = *facade().getKnob (k.id);
        const auto range = parameter (k.id).getNormalisableRange();
        // Starting from the bottom makes reaching the top prove that the drag moved the value.
        hostSets (k.id, range.start);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        // 2000 pixels is meant to overshoot the whole range, so the value must stop exactly at its
        // end.
        const auto farUp = centre.translated (0.0f, -2000.0f);
        knob.mouseDown (mouseAt (knob, centre, centre));
        knob.mouseDrag (mouseAt (knob, farUp, centre));
        knob.mouseUp (mouseAt (knob, farUp, centre));
        EXPECT_FLOAT_EQ (processor.valueTree.getRawParameterValue (k.id)->load(), range.end) << k.id;
    }
    for (auto& l : leverBounds)
    {
        auto& lever = *facade().getLever (l.id);
        const auto centre = lever.getLocalBounds().getCentre().toFloat();
        hostSets (l.id, 0.0f);
        // A lever toggles on the press itself: two presses without a release take it on and off
        // again.
        lever.mouseDown (mouseAt (lever, centre, centre));
        EXPECT_GT (processor.valueTree.getRawParameterValue (l.id)->load(), 0.5f) << l.id;
        lever.mouseDown (mouseAt (lever, centre, centre));
        EXPECT_LT (processor.valueTree.getRawParameterValue (l.id)->load(), 0.5f) << l.id;
    }
}

TEST_F (Layout, ResizingKeepsTheRatioAndTheLimits)
{
    struct Case
    {
        juce::Rectangle<int> asked;
        int width, height;
    };
    // The width decides and the height follows at 494/1280. 5000 is capped at 2560, twice the
    // design size; 100 is raised to 853, about two thirds of it; 1920 is within the limits, so the
    // asked height of 200 gives way to 1920 × 494 / 1280 = 741.
    for (auto c : { Case { { 0, 0, 5000, 5000 }, 2560, 988 }, Case { { 0, 0, 100, 100 }, 853, 329 },
                    Case { { 0, 0, 1920, 200 }, 1920, 741 } })
    {
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getWidth(), c.width) << c.asked.toString();
        // One pixel of slack for rounding: 853 × 494 / 1280 is about 329.2.
        EXPECT_NEAR (editor->getHeight(), c.height, 1) << c.asked.toString();
        // Taken from the width the editor really got, not the one asked for, because the transform
        // is compared exactly.
        const float scale = (float) editor->getWidth() / 1280.0f;
        EXPECT_TRUE (facade().getTransform() == juce::AffineTransform::scale (scale, scale));
        EXPECT_EQ (facade().getBounds(), juce::Rectangle<int> (0, 0, 1280, 494));
    }
}

TEST_F (Layout, ClicksPassThroughPlateMeterValveAndLamps)
{
    auto& f = facade();
    struct Case
    {
        juce::Point<int> at;
        juce::Component* receiver;
    };
    // The last two points both lie in the IN lamp, which spans x 997 to 1027. The bypass lever
    // starts at x 1008, so 1000 falls through to the facade and 1020 reaches the lever, although
    // the lamp is stacked above it.
    for (auto c : { Case { { 30, 300 }, &f },                          // bare plate
                    Case { { 650, 100 }, &f },                         // VU meter
                    Case { { 1050, 78 }, &f },                         // valve window
                    Case { { 1116, 162 }, &f },                        // AUTO GAIN lamp, nothing beneath
                    Case { { 1000, 226 }, &f },                        // IN lamp, left of the lever
                    Case { { 1020, 226 }, f.getLever ("bypass") } })   // IN lamp over the IN / OUT lever
        EXPECT_EQ (f.getComponentAt (c.at), c.receiver) << c.at.toString();
}

TEST_F (Layout, LampTooltipsShowWhereNothingBeneathTakesTheClick)
{
    // The same points as in the click test, where the facade and not the lamp is the component
    // hit, so the facade has to supply the lamp's text itself. Bare plate gives an empty string.
    EXPECT_EQ (facade().tooltipAt ({ 1116, 162 }), helptext::autoGainLamp());
    EXPECT_EQ (facade().tooltipAt ({ 1000, 226 }), helptext::inLamp());
    EXPECT_EQ (facade().tooltipAt ({ 30, 300 }), juce::String());
    EXPECT_EQ (helptext::inLamp(), utf8 ("Allumé : l'appareil travaille (IN)."));
}
