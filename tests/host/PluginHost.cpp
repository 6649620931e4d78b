/*
 * Loads plug-in files through JUCE's format manager and drives them the way a host would, for
 * tests. The constructor registers the formats, and describe and create look a format up by name
 * and ask it for the file's first plug-in type. render then feeds a buffer through an instance
 * block by block. getPluginState digs the plug-in's own XML out of the state the host format
 * returns, and allFinite and findParameter check the results. The one member, the format manager,
 * is the only state these methods share.
 */
#include "PluginHost.h"

#include <cmath>

PluginHost::PluginHost()
{
    // Registers the formats this JUCE build includes; findFormat can only find names registered
    // here.
    formats.addDefaultFormats();
}

// Linear search with an exact, case-sensitive name match; null when no registered format has that
// name.
juce::AudioPluginFormat* PluginHost::findFormat (const juce::String& formatName) const
{
    for (auto* format : formats.getFormats())
        if (format->getName() == formatName)
            return format;

    return nullptr;
}

juce::PluginDescription PluginHost::describe (const juce::String& formatName, const juce::String& path)
{
    // Stays empty when the format is unknown or finds nothing, and then a default-constructed
    // description with an empty name is returned.
    juce::OwnedArray<juce::PluginDescription> found;

    if (auto* format = findFormat (formatName))
        format->findAllTypesForFile (found, path);

    juce::PluginDescription description;

    // A file holding several plug-in types is described by the first one the format reports.
    if (auto* first = found.getFirst())
        description = *first;

    return description;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::create (const juce::String& formatName,
                                                               const juce::String& path,
                                                               double sampleRate,
                                                               int blockSize,
                                                               juce::String& error)
{
    const auto description = describe (formatName, path);

    // An empty name is how describe signals that nothing was found, so that case gets its own
    // message instead of a failed instance creation.
    if (description.name.isEmpty())
    {
        error = "no " + formatName + " plug-in found in " + path;
        return {};
    }

    // On failure this returns null and fills error itself.
    auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);

    // prepareToPlay runs only on success, so callers get an instance ready to process at the same
    // rate and block size it was created with.
    if (plugin != nullptr)
        plugin->prepareToPlay (sampleRate, blockSize);

    return plugin;
}

void PluginHost::pumpMessages (int milliseconds)
{
    // Blocks the caller while messages are dispatched for the given time, so it must run on the
    // message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioBuffer<float> PluginHost::render (juce::AudioPluginInstance& plugin,
                                             const juce::AudioBuffer<float>& input,
                                             int blockSize,
                                             const std::function<void (int)>& beforeBlock,
                                             bool bypassed)
{
    const auto numIn = plugin.getTotalNumInputChannels();
    const auto numOut = plugin.getTotalNumOutputChannels();
    const auto numSamples = input.getNumSamples();

    juce::AudioBuffer<float> output (numOut, numSamples);
    // One buffer serves as both input and output because processBlock works in place, so it needs
    // room for whichever side has more channels.
    juce::AudioBuffer<float> block (juce::jmax (numIn, numOut), blockSize);
    juce::MidiBuffer midi;

    // For 1000 samples in blocks of 256 this runs four times, with lengths 256, 256, 256 and 232
    // and indices 0 to 3.
    for (int start = 0, index = 0; start < numSamples; start += blockSize, ++index)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);

        // Runs before the block is filled, so parameter changes made here apply to the whole
        // block.
        if (beforeBlock)
            beforeBlock (index);

        // Only the last block can be shorter. Asking to avoid reallocation lets it shrink without
        // new memory, and the contents are not kept.
        block.setSize (block.getNumChannels(), length, false, false, true);
        // Zeroes channels that the input does not fill, so output-only channels and missing input
        // channels start silent instead of holding the previous block.
        block.clear();

        for (int channel = 0; channel < juce::jmin (numIn, input.getNumChannels()); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        // Clearing stops MIDI the plug-in wrote in one block from being fed back to it in the
        // next.
        midi.clear();

        if (bypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        // Copies only the first numOut channels into the output at this block's offset.
        for (int channel = 0; channel < numOut; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

juce::AudioProcessorParameter* PluginHost::findParameter (juce::AudioPluginInstance& plugin,
                                                          const juce::String& name)
{
    // Names are read at up to 256 characters and compared exactly, and the first match wins.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> PluginHost::getPluginState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock chunk;

    // VST2 state comes straight from the plug-in's chunk; every other format takes the second
    // branch.
    if (plugin.getPluginDescription().pluginFormatName == juce::VSTPluginFormat::getFormatName())
    {
        if (! juce::VSTPluginFormat::getChunkData (&plugin, chunk, false))
            return {};
    }
    else
    {
        // JUCE's VST3 host keeps the component state as text inside its own XML.
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        // A null XML or a missing IComponent child means there is no readable component state, and
        // null is returned.
        const auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;

        // The text is trimmed first because whitespace around the base64 would make the decode
        // fail.
        if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText().trim()))
            return {};
    }

    // Returns null when the chunk is not in JUCE's binary XML form.
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

bool PluginHost::allFinite (const juce::AudioBuffer<float>& buffer)
{
    // An empty buffer has nothing to reject and counts as finite. NaN and both infinities fail.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
