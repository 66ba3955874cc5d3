#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Widgets need the message manager and the desktop (mouse sources, fonts); no display.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
