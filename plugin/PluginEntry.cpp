#include "VeskProcessor.h"

// The module's factory: one processor per plug-in instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskProcessor();
}
