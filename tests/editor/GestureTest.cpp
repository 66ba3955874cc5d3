#include "EditorHarness.h"
#include <functional>


class Gestures : public testing::Test, protected EditorHarness
{
protected:
    Gestures() { processor.addListener (&count); }
    ~Gestures() override { processor.removeListener (&count); }

    GestureCount count;
};

// The host closes the window while a control is held down: every gesture the faceplate
// began is ended by the time the editor is gone, parameter by parameter.
TEST_F (Gestures, AnEditorDestroyedMidDragLeavesNoGestureOpen)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component& (VeskEditor::Facade&)> control;
        juce::Point<float> dragBy;
        bool beginsAGesture;
    };
    const std::vector<Case> cases {
        { "COMPRESS knob", [] (VeskEditor::Facade& f) -> juce::Component& { return *f.getKnob ("compress"); }, { 0, -60 }, true },
        { "TIMING knob", [] (VeskEditor::Facade& f) -> juce::Component& { return *f.getKnob ("timing"); }, { 40, 0 }, true },
        { "AUTO GAIN lever", [] (VeskEditor::Facade& f) -> juce::Component& { return *f.getLever ("agc"); }, { 0, 5 }, true },
        { "glue button", [] (VeskEditor::Facade& f) -> juce::Component& { return f.getGlueButton(); }, { 3, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        count.begins.clear();
        count.ends.clear();
        auto& control = c.control (facade());
        const auto down = control.getLocalBounds().getCentre().toFloat();
        control.mouseDown (mouseAt (control, down, down));
        control.mouseDrag (mouseAt (control, down + c.dragBy, down));
        EXPECT_EQ (count.totalBegins() > 0, c.beginsAGesture);

        editor.reset();
        for (auto& [index, begun] : count.begins)
            EXPECT_EQ (count.ends[index], begun) << "parameter " << index;
        for (auto& [index, ended] : count.ends)
            EXPECT_EQ (count.begins[index], ended) << "parameter " << index;

        editor = std::make_unique<VeskEditor> (processor);
    }
}
