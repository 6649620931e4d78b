#include "HostDisplay.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>

// The built plug-ins' editors opened by a host on a display that the plug-in cannot reach (its
// own DISPLAY names no server): opening them used to take the host down inside the display's
// OpenGL set-up. The raw VST 2.4 host tests the same with no display for the host either; JUCE's
// hosts cannot embed an editor without a display of their own.
namespace
{
struct FormatCase
{
    const char* label;
    const char* formatName;
    const char* path;
    bool hostSizeReachesPlugin; // JUCE's VST3 host passes its window size on; its VST 2.4 host does not
};

void PrintTo (const FormatCase& formatCase, std::ostream* os)
{
    *os << formatCase.label;
}

std::string formatLabel (const ::testing::TestParamInfo<FormatCase>& info)
{
    return info.param.label;
}

const FormatCase vst2 { "VST2", "VST", AURELITH_VST2_PATH, false };
const FormatCase vst3 { "VST3", "VST3", AURELITH_VST3_PATH, true };

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (99);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

class PluginWithoutDisplay : public ::testing::TestWithParam<FormatCase>
{
protected:
    /** Opens the plug-in's editor in a host window on the desktop, as a host shows it. */
    static std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

        if (editor != nullptr)
        {
            editor->setVisible (true);
            editor->addToDesktop (0);
            PluginHost::pumpMessages (300);
        }

        return editor;
    }

    PluginHost host;
};

TEST_P (PluginWithoutDisplay, EditorOpensWorksAndCloses)
{
    // The host's windows keep the display that they connected to; the plug-in, loaded after,
    // looks for its own and finds no server.
    ASSERT_TRUE (hostHasDisplay()) << "run on an X display (scripts/with-xvfb.sh)";
    setenv ("DISPLAY", ":987", 1);

    juce::String error;
    auto plugin = host.create (GetParam().formatName, GetParam().path, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (plugin->getActiveEditor(), editor.get());

    // The host window takes its size from the plug-in's editor: it exists, at its default size.
    EXPECT_EQ (editor->getWidth(), 436);
    EXPECT_EQ (editor->getHeight(), 511);

    const auto input = makeNoise (20 * blockSize);
    EXPECT_TRUE (PluginHost::allFinite (PluginHost::render (*plugin, input, blockSize)));

    plugin->setCurrentProgram (20);
    PluginHost::pumpMessages (300);
    auto* decay = PluginHost::findParameter (*plugin, "Decay");
    ASSERT_NE (decay, nullptr);
    decay->setValueNotifyingHost (0.8f);
    editor->setSize (512, 600);
    PluginHost::pumpMessages (300);

    const auto state = PluginHost::getPluginState (*plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("currentProgram", -1), 20);
    EXPECT_NEAR (state->getDoubleAttribute ("parDecay", -1.0), 0.8, 1.0e-6);

    if (GetParam().hostSizeReachesPlugin)
    {
        EXPECT_EQ (state->getIntAttribute ("uiHeight", -1), 600);
    }

    editor.reset();
    PluginHost::pumpMessages();
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (PluginHost::allFinite (PluginHost::render (*plugin, input, blockSize)));
    editor.reset();
    PluginHost::pumpMessages();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginWithoutDisplay, ::testing::Values (vst2, vst3), formatLabel);
} // namespace
