/*
 * Loads the VST3 at the given path through a format manager that holds only the VST3 format, and
 * uses the first description it finds. A plug-in that is not two channels in and two out is
 * dropped, so isLoaded() is false and the error says why. Program 0 is selected before preparing.
 * processBlock copies the next noise block into the host buffer and lets the plug-in process it in
 * place, with an empty MIDI buffer.
 */
#include "bench/HostedWorkload.h"

HostedWorkload::HostedWorkload (const juce::String& pluginPath, double sampleRate, int blockSize)
    : input (sampleRate, blockSize), buffer (2, blockSize)
{
    formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, pluginPath);

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + pluginPath;
        return;
    }

    // On failure the instance is null and createPluginInstance has written its reason into error.
    plugin = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);

    if (plugin == nullptr)
        return;

    if (plugin->getTotalNumInputChannels() != 2 || plugin->getTotalNumOutputChannels() != 2)
    {
        error = "the plug-in is not stereo in and out";
        plugin.reset();
        return;
    }

    plugin->setCurrentProgram (0);
    plugin->prepareToPlay (sampleRate, blockSize);

    // The first block settles what preparing left pending; keep it out of what is measured.
    processBlock();
}

HostedWorkload::~HostedWorkload()
{
    if (plugin != nullptr)
        plugin->releaseResources();
}

// The callers here call it only after isLoaded() returned true, because plugin is used without a
// check.
void HostedWorkload::processBlock() noexcept
{
    const auto* const* channels = input.nextBlock();
    const auto numSamples = input.getBlockSize();

    // The copy is made for every block because in-place processing overwrites the buffer, and the
    // shared input loop must stay as it is.
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, channels[c], numSamples);

    plugin->processBlock (buffer, midi);
}
