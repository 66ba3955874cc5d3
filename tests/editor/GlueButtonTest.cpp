#include "EditorHarness.h"
#include "GlueMusic.h"

using namespace gluemusic;

using corvale::autoreglage::Auto;


class GlueButton : public testing::Test, protected EditorHarness
{
protected:
    BoutonAuto& button() { return facade().getGlueButton(); }
    juce::Point<float> centre() { return button().getLocalBounds().getCentre().toFloat(); }

    void click (juce::Point<float> releaseAt, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        button().mouseDown (mouseAt (button(), centre(), centre(), mods));
        button().mouseUp (mouseAt (button(), releaseAt, centre(), mods));
    }
    void click() { click (centre()); }

    float raw (const char* id) { return processor.valueTree.getRawParameterValue (id)->load(); }
};

TEST_F (GlueButton, BeforeTheHostPreparesAClickReportsThatItIsNotReady)
{
    click();
    EXPECT_EQ (processor.glue.state.load(), Auto::Failed);
    ticks (1);
    EXPECT_EQ (button().getLabel(), "AUTO");
    EXPECT_TRUE (button().getTooltip().endsWith (utf8 ("\n→ Auto : le plugin n'est pas encore prêt : relance la lecture.")));
    EXPECT_TRUE (facade().getDisplayedStatus().startsWith ("Auto : "));
}

TEST_F (GlueButton, ListensCountsDownComputesAppliesAndASecondClickRestores)
{
    processor.prepareToPlay (rate, blockSize);
    TestAudioThread audio (processor);
    hostSets ("agc", 1.0f);
    const float compressBefore = raw ("compress");
    const float calBefore = raw ("cal");

    click();
    ASSERT_EQ (processor.glue.state.load(), Auto::Listening);
    EXPECT_EQ (button().getLabel(), utf8 ("LANCE LA LECTURE…"));
    EXPECT_EQ (button().getTooltip(), BoutonAuto::helpText());

    audio.play (3.0);
    ticks (1);
    EXPECT_EQ (button().getLabel(), utf8 ("ÉCOUTE… 3 s"));
    EXPECT_NEAR (button().getShownProgress(), 0.5f, 1e-3);

    audio.play (3.5);
    ticks (1);
    EXPECT_EQ (button().getLabel(), utf8 ("CALCUL…"));
    EXPECT_FLOAT_EQ (button().getShownProgress(), 1.0f);

    processor.glue.timerCallback();   // the glue's own timer: hands the sound to its worker
    ASSERT_EQ (processor.glue.state.load(), Auto::Computing);
    click();                          // a click while computing does nothing
    EXPECT_EQ (processor.glue.state.load(), Auto::Computing);
    ticks (1);
    EXPECT_EQ (button().getLabel(), utf8 ("CALCUL…"));

    for (int wait = 0; wait < 6000 && processor.glue.state.load() == Auto::Computing; ++wait)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        processor.glue.timerCallback();
    }
    ASSERT_EQ (processor.glue.state.load(), Auto::Applied) << processor.glue.getStatus();
    ticks (1);
    EXPECT_EQ (button().getLabel(), "ANNULER L'AUTO");
    const auto summary = processor.glue.getStatus();
    EXPECT_FALSE (summary.isEmpty());
    EXPECT_EQ (button().getTooltip(), BoutonAuto::helpText() + utf8 ("\n→ ") + summary);
    EXPECT_EQ (facade().getDisplayedStatus(), summary);
    EXPECT_LT (raw ("agc"), 0.5f);   // the glue switches the auto gain off

    click();
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);
    EXPECT_EQ (button().getLabel(), "AUTO");
    EXPECT_TRUE (button().getTooltip().endsWith (utf8 ("\n→ Réglages d'avant l'Auto remis.")));
    EXPECT_FLOAT_EQ (raw ("compress"), compressBefore);
    EXPECT_FLOAT_EQ (raw ("cal"), calBefore);
    EXPECT_GT (raw ("agc"), 0.5f);
}

TEST_F (GlueButton, ASecondClickWhileListeningStops)
{
    processor.prepareToPlay (rate, blockSize);
    click();
    click();
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);
    EXPECT_TRUE (button().getTooltip().endsWith (utf8 ("\n→ Auto arrêté.")));
}

TEST_F (GlueButton, DraggingOffTheButtonOrARightClickDoesNothing)
{
    processor.prepareToPlay (rate, blockSize);
    click ({ -3.0f, 10.0f });
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);
    EXPECT_FALSE (button().isPressed());
    click ({ centre().x, (float) button().getHeight() });
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);

    click (centre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (processor.glue.state.load(), Auto::Idle);
    EXPECT_FALSE (button().isPressed());
}

TEST_F (GlueButton, PaintsInEveryStateWithoutMishap)
{
    for (int state : { Auto::Idle, Auto::Listening, Auto::Computing, Auto::Applied, Auto::Failed })
    {
        processor.glue.state.store (state);
        button().refresh();
        const auto image = button().createComponentSnapshot (button().getLocalBounds(), true, 2.0f);
        EXPECT_EQ (image.getWidth(), 236);
    }
    processor.glue.state.store (Auto::Idle);
}

// With the capture full the button says CALCUL… until the glue's 100 ms timer hands the
// sound to its worker; a click in between must not throw the capture away.
TEST_F (GlueButton, AClickWhileCalculIsShownDoesNothingEvenBeforeTheGlueMovesOn)
{
    processor.prepareToPlay (rate, blockSize);
    TestAudioThread audio (processor);
    click();
    audio.play (6.5);
    ASSERT_EQ (processor.glue.state.load(), Auto::Listening);   // the glue's timer has not run

    // Before the editor's tick (the label still counts down) and after it (CALCUL… shown).
    for (bool tickFirst : { false, true })
    {
        if (tickFirst)
        {
            ticks (1);
            EXPECT_EQ (button().getLabel(), utf8 ("CALCUL…"));
        }
        click();
        EXPECT_EQ (processor.glue.state.load(), Auto::Listening) << tickFirst;
        EXPECT_EQ (processor.glue.writePosition.load(), processor.glue.captureLength.load());
        ticks (1);
        EXPECT_EQ (button().getLabel(), utf8 ("CALCUL…"));
    }

    processor.glue.timerCallback();   // the capture goes on to the analysis
    EXPECT_EQ (processor.glue.state.load(), Auto::Computing);
}
