#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The hosted plug-in and the parameter state expect a message thread: this one.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
