#include "Facade.h"
#include "FaceplateLayout.h"
#include "HelpTexts.h"
#include "NumberText.h"
#include "ThemePalette.h"
#include <algorithm>
#include <cmath>

using corvale::autoreglage::Auto;

VeskEditor::Facade::Facade (VeskProcessor& p)
    : processor (p),
      inLamp (juce::Colour (layout::inLampColour)),
      autoGainLamp (juce::Colour (layout::autoGainLampColour)),
      glueButton (p),
      bypassValue (p.valueTree.getRawParameterValue ("bypass")),
      timingValue (p.valueTree.getRawParameterValue ("timing")),
      agcValue (p.valueTree.getRawParameterValue ("agc")),
      meterValue (p.valueTree.getRawParameterValue ("meter")),
      driveValue (p.valueTree.getRawParameterValue ("drive"))
{
    // The plate never changes: drawn once into a cached image, and it lets clicks through.
    plate.setBufferedToImage (true);
    plate.setInterceptsMouseClicks (false, false);
    vuMeter.setInterceptsMouseClicks (false, false);
    valveWindow.setInterceptsMouseClicks (false, false);

    addKnobs();
    addLevers();

    inLamp.setTooltip (helptext::inLamp());
    autoGainLamp.setTooltip (helptext::autoGainLamp());
    addAndMakeVisible (inLamp);
    addAndMakeVisible (autoGainLamp);

    addAndMakeVisible (vuMeter);
    addAndMakeVisible (valveWindow);
    addAndMakeVisible (glueButton);
    addAndMakeVisible (plate);
    plate.toBack();

    for (const auto& spec : layout::knobs())
        getKnob (spec.parameterId)->setBounds (spec.bounds);
    for (const auto& spec : layout::levers())
        getLever (spec.parameterId)->setBounds (spec.bounds);
    inLamp.setBounds (layout::inLampBounds);
    autoGainLamp.setBounds (layout::autoGainLampBounds);
    vuMeter.setBounds (layout::vuMeterBounds);
    valveWindow.setBounds (layout::valveWindowBounds);
    glueButton.setBounds (layout::glueButtonBounds);

    layout::engrave (plate);

    // Without a mouse: names, reading order, the status line as an element of its own.
    // A container for screen readers (the faceplate is one element holding the controls), not for
    // the keyboard: when the host gives the window the keyboard, the first control takes it, and
    // Tab goes on from the plug-in's window as a whole.
    setFocusContainerType (FocusContainerType::focusContainer);
    plate.setAccessible (false);
    valveWindow.setAccessible (false);
    for (const auto& [id, knob] : knobs)
        knob->setTitle (layout::captionFor (id));
    for (const auto& [id, lever] : levers)
        lever->setTitle (layout::captionFor (id));
    inLamp.setTitle ("Voyant IN");
    autoGainLamp.setTitle ("Voyant AUTO GAIN");
    statusReader.setTitle (juce::String::fromUTF8 ("Ligne d’état"));
    statusReader.setInterceptsMouseClicks (false, false);
    statusReader.setBounds (StatusLine::area());
    addAndMakeVisible (statusReader);
    setReadingOrder();
    describeIndicators();
    announce = [] (const juce::String& text)
    {
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::high);
    };
    shownGlueState = p.glue.state.load();
    juce::Desktop::getInstance().addFocusChangeListener (this);

    setSize (layout::designWidth, layout::designHeight);
    // One tick's work before the first paint, then the needle straight onto that reading:
    // it must not swing in from the end stop when the window opens.
    refresh();
    vuMeter.placeNeedle();
}

VeskEditor::Facade::~Facade()
{
    if (auto* window = keyWindow.getComponent())
        window->removeKeyListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

// As the eye reads the plate: the top row left to right (the glue button where it stands,
// between AUTO GAIN and CHANNEL), then the groups below left to right, then the status line.
void VeskEditor::Facade::setReadingOrder()
{
    std::vector<juce::Component*> readable;
    for (auto* child : getChildren())
        if (child->isAccessible() && child != &statusReader)
            readable.push_back (child);
    const auto row = [] (const juce::Component* c) { return c->getBounds().getCentreY() < 300 ? 0 : 1; };
    std::stable_sort (readable.begin(), readable.end(), [&] (const juce::Component* a, const juce::Component* b) {
        return row (a) != row (b) ? row (a) < row (b) : a->getBounds().getCentreX() < b->getBounds().getCentreX();
    });
    readable.push_back (&statusReader);
    for (auto* c : readable)
        if (c->getWantsKeyboardFocus())
        {
            firstInReadingOrder = c;
            break;
        }
    int order = 0;
    for (auto* c : readable)
        c->setExplicitFocusOrder (++order);
}

void VeskEditor::Facade::setKeyboardInUse (bool inUse)
{
    if (keyboardInUse == inUse)
        return;
    keyboardInUse = inUse;
    globalFocusChanged (nullptr);
}

juce::Component* VeskEditor::Facade::getRingedControl() const
{
    if (! keyboardInUse)
        return nullptr;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused->getParentComponent() != this || dynamic_cast<accessible::Focusable*> (focused) == nullptr)
        return nullptr;
    return focused;
}

void VeskEditor::Facade::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    if (top == keyWindow.getComponent())
        return;
    if (auto* before = keyWindow.getComponent())
        before->removeKeyListener (this);
    keyWindow = top != this ? top : nullptr;
    if (auto* now = keyWindow.getComponent())
        now->addKeyListener (this);
}

// The window around the faceplate has the keyboard itself (a Standalone's window wants it):
// the first key that moves between or sets controls puts the first control in charge, so that
// the keyboard works from the start; every other key goes on as before.
bool VeskEditor::Facade::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* first = firstInReadingOrder.getComponent();
    if (first == nullptr || ! isShowing() || (focused != nullptr && (focused == this || isParentOf (focused))))
        return false;
    using K = juce::KeyPress;
    const int code = key.getKeyCode();
    const bool navigation = code == K::tabKey || code == K::upKey || code == K::downKey || code == K::leftKey
                            || code == K::rightKey || code == K::pageUpKey || code == K::pageDownKey
                            || code == K::homeKey || code == K::endKey || code == K::returnKey;
    if (! navigation)
        return false;
    first->grabKeyboardFocus();
    setKeyboardInUse (true);
    return code == K::tabKey || first->keyPressed (key);
}

void VeskEditor::Facade::globalFocusChanged (juce::Component*)
{
    const auto ringBounds = [] (juce::Component* c) {
        return dynamic_cast<accessible::Focusable*> (c)->focusRing().getBounds().getSmallestIntegerContainer().expanded (3) + c->getPosition();
    };
    if (auto* before = ringedArea.getComponent())
        repaint (ringBounds (before));
    ringedArea = getRingedControl();
    if (auto* now = ringedArea.getComponent())
        repaint (ringBounds (now));
}

void VeskEditor::Facade::paintOverChildren (juce::Graphics& g)
{
    auto* control = getRingedControl();
    if (control == nullptr)
        return;
    auto ring = dynamic_cast<accessible::Focusable*> (control)->focusRing();
    ring.applyTransform (juce::AffineTransform::translation ((float) control->getX(), (float) control->getY()));
    g.setColour (corvale::theme::currentPalette().focusRing);
    g.strokePath (ring, juce::PathStrokeType (2.5f));
}

void VeskEditor::Facade::mouseDown (const juce::MouseEvent&) { setKeyboardInUse (false); }

// The indicators' words for a screen reader, made when one asks, from what they show.
void VeskEditor::Facade::describeIndicators()
{
    const auto text = [] (const char* s) { return juce::String::fromUTF8 (s); };
    inLamp.describeWith ([this, text] {
        return inLamp.getLevel() > 0.5f ? text ("allumé : en circuit (IN)") : text ("éteint : hors circuit (OUT)");
    });
    autoGainLamp.describeWith ([this, text] {
        return agcValue->load() <= 0.5f ? text ("éteint : auto gain arrêté")
             : processor.engine.autoGainListening.load() ? text ("clignote : l’auto gain écoute")
                                                         : text ("allumé : auto gain en place");
    });
    vuMeter.describeWith ([this, text] {
        return ! vuMeter.isActive() && vuMeter.getMode() <= 0 ? text ("hors circuit (OUT)")
                                                              : numtext::withSign (vuMeter.getReading()) + " dB";
    });
}

// The meter's name says what it shows; it changes only with METER.
void VeskEditor::Facade::retitleMeter()
{
    if (vuMeter.getMode() == titledMeterMode)
        return;
    titledMeterMode = vuMeter.getMode();
    vuMeter.setTitle (juce::String::fromUTF8 ("VU-mètre : ") + VuMetre::legendFor (titledMeterMode));
    accessible::notifyTitleChanged (vuMeter);
}

VeskEditor::Facade::StatusReader::StatusReader (const StatusLine& l) : line (l) {}

std::unique_ptr<juce::AccessibilityHandler> VeskEditor::Facade::StatusReader::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::staticText, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<accessible::ReadOnlyText> ([this] { return line.getDisplayedStatus(); }) });
}

void VeskEditor::Facade::addKnobs()
{
    for (auto& spec : layout::knobs())
    {
        auto* parameter = processor.valueTree.getParameter (spec.parameterId);
        jassert (parameter != nullptr);
        // The settings can be moved out because the table is a temporary that lives only for this
        // loop; the ID and bounds stay usable.
        auto knob = std::make_unique<Bouton> (*parameter, std::move (spec.settings), helptext::forParameter (spec.parameterId));
        addAndMakeVisible (*knob);
        knobs.emplace_back (spec.parameterId, std::move (knob));
    }
    // Kept so that refresh() needs no string search per tick. These pointers do not own: the
    // unique_ptrs in the vector do, and when the vector grows it moves those, not the knobs.
    attackKnob = getKnob ("attack");
    recoveryKnob = getKnob ("recovery");
}

void VeskEditor::Facade::addLevers()
{
    for (const auto& spec : layout::levers())
    {
        auto* parameter = processor.valueTree.getParameter (spec.parameterId);
        jassert (parameter != nullptr);
        auto lever = std::make_unique<Levier> (*parameter, spec.upperLabel, spec.lowerLabel, spec.upperState,
                                               helptext::forParameter (spec.parameterId));
        addAndMakeVisible (*lever);
        levers.emplace_back (spec.parameterId, std::move (lever));
    }
    channelLever = getLever ("channel");
}

Bouton* VeskEditor::Facade::getKnob (const juce::String& parameterId) const
{
    for (const auto& [id, knob] : knobs)
        if (id == parameterId)
            return knob.get();
    return nullptr;
}

Levier* VeskEditor::Facade::getLever (const juce::String& parameterId) const
{
    for (const auto& [id, lever] : levers)
        if (id == parameterId)
            return lever.get();
    return nullptr;
}

void VeskEditor::Facade::resized() { plate.setBounds (layout::plateBounds); }

void VeskEditor::Facade::paint (juce::Graphics& g) { statusLine.paint (g, corvale::theme::currentPalette()); }

void VeskEditor::Facade::refresh()
{
    const bool active = bypassValue->load() < 0.5f;
    const int timing = (int) std::lrint (timingValue->load());   // halves to even
    const bool autoGainOn = agcValue->load() > 0.5f;
    const bool mono = processor.monoInput.load();
    auto& engine = processor.engine;

    // ATTACK and RECOVERY only act with TIMING on VAR (index 6).
    attackKnob->setInactive (timing != 6);
    recoveryKnob->setInactive (timing != 6);

    if (mono != channelLever->isInactive())
        channelLever->setInactive (mono);

    const float grDb = engine.grDb.load();
    const float outputDb = engine.outputDb.load();
    vuMeter.setReading ((int) std::lrint (meterValue->load()), active, grDb, engine.inputDb.load(), outputDb);
    vuMeter.advanceNeedle();

    const float inLevel = active ? 1.0f : 0.0f;
    if (std::abs (inLevel - inLamp.getLevel()) > 0.01f)
        inLamp.setLevel (inLevel);

    ++tickCount;

    // Steady while the auto gain is on and settled; while it listens, 8 ticks bright and 8 at a quarter.
    const bool listening = engine.autoGainListening.load();
    const float autoGainLevel = ! autoGainOn ? 0.0f : ! listening ? 1.0f : ((tickCount / 8) % 2 == 1 ? 1.0f : 0.25f);
    if (std::abs (autoGainLevel - autoGainLamp.getLevel()) > 0.01f)
        autoGainLamp.setLevel (autoGainLevel);

    valveWindow.advanceGlow (driveValue->load(), outputDb, active, tickCount, glowState);
    retitleMeter();

    glueButton.refresh();

    StatusLine::Reading reading;
    reading.active = active;
    reading.autoGainOn = autoGainOn;
    reading.grDb = grDb;
    reading.autoGainDb = engine.autoGainDb.load();
    reading.autoGainListening = listening;
    const int glueState = processor.glue.state.load();
    if (statusLine.update (reading, processor.glue.getStatus(), glueState == Auto::Failed))
    {
        repaint (StatusLine::area().getIntersection (getLocalBounds()));
        accessible::notifyValueChanged (statusReader);
    }
    // The glue has decided: its summary, as the status line now shows it.
    if (glueState == Auto::Applied && shownGlueState != Auto::Applied)
        announce (statusLine.getDisplayedStatus());
    shownGlueState = glueState;
}

// The position is in the facade's coordinates, like the lamps' bounds. Away from both lamps the
// result is empty.
juce::String VeskEditor::Facade::tooltipAt (juce::Point<int> position)
{
    if (inLamp.getBounds().contains (position))
        return inLamp.getTooltip();
    if (autoGainLamp.getBounds().contains (position))
        return autoGainLamp.getTooltip();
    return {};
}

juce::String VeskEditor::Facade::getTooltip() { return tooltipAt (getMouseXYRelative()); }
