#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The test thread is JUCE's message thread: the plug-in formats create instances on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
