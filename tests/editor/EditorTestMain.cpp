#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Editors, parameter attachments and the glue's timer need a message manager; this
// thread is the message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
