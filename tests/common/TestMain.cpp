#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every suite runs with JUCE initialised, as inside a host: a message manager exists
// on the main thread, and the process exits only after it is shut down.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
