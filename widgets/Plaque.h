#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The metal front panel behind every control: grained brown plate, rack ears, engraved
// rules, framed sections, badge, names, and the captions and labels that the editor
// assigns to the controls. It only draws, into a cached image, and lets clicks through.
class Plaque : public juce::Component
{
public:
    struct Caption
    {
        float x, y;             // centre
        juce::String text;
        float fontHeight;
    };

    struct Section
    {
        float x, y, width, height;
        juce::String title;     // set into a gap in the frame's top edge
    };

    struct Label
    {
        float x, y;             // centre
        juce::String text;
    };

    Plaque();

    // The editor fills the engravings once, before the first paint.
    void addCaption (Caption caption);
    void addSection (Section section);
    void addLabel (Label label);

    const std::vector<Caption>& getCaptions() const noexcept { return captions; }
    const std::vector<Section>& getSections() const noexcept { return sections; }
    const std::vector<Label>& getLabels() const noexcept { return labels; }

    // The product name as engraved: upper case, without a leading "CORVALE ".
    static juce::String engravedProductName (const juce::String& productName);

    void paint (juce::Graphics&) override;

private:
    void paintMetal (juce::Graphics&, float w, float h) const;
    void paintRackAndRules (juce::Graphics&, float w, float h) const;
    void paintSection (juce::Graphics&, const Section&) const;
    void paintBadge (juce::Graphics&) const;
    void paintNames (juce::Graphics&) const;

    std::vector<Caption> captions;
    std::vector<Section> sections;
    std::vector<Label> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plaque)
};
