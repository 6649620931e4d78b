#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests at build time needs no display.
    std::optional<juce::ScopedJuceInitialiser_GUI> gui;
    if (! ::testing::GTEST_FLAG (list_tests))
        gui.emplace();

    return RUN_ALL_TESTS();
}
