#pragma once

#include <juce_core/juce_core.h>

/** What a WAV file's header says about its audio, checked before anything is rendered: the
    sample format, where the sample data starts and how many whole frames of it the file holds.
    Reads RIFF and RF64 files with a plain or an extensible fmt chunk; anything else, or a
    header that contradicts itself, is refused with the reason. */
class WavHeader
{
public:
    /** Reads the header from the start of the stream, which is left where the sample data
        starts. Returns what is wrong with it, as a phrase that follows the file's name ("has no
        data chunk"), or an empty string. */
    juce::String read (juce::InputStream& input);

    int getNumChannels() const noexcept          { return numChannels; }
    double getSampleRate() const noexcept        { return static_cast<double> (sampleRate); }
    int getBitsPerSample() const noexcept        { return bitsPerSample; }
    bool isFloatingPoint() const noexcept;
    int getBytesPerFrame() const noexcept        { return blockAlign; }
    juce::int64 getDataStart() const noexcept    { return dataStart; }

    /** The whole frames that are in the file, however many more the data chunk claims. For an
        input of unknown length (a pipe) this is what the data chunk claims; fewer may arrive. */
    juce::int64 getNumFrames() const noexcept    { return numFrames; }

    // Rates outside this range are taken for a corrupt header rather than audio.
    static constexpr juce::uint32 minSampleRate = 8000;
    static constexpr juce::uint32 maxSampleRate = 768000;

private:
    juce::String readFormat (juce::InputStream& input, juce::uint32 chunkSize);
    juce::String checkFormat() const;

    int formatTag = 0, numChannels = 0, bitsPerSample = 0, blockAlign = 0;
    juce::uint32 sampleRate = 0;
    juce::int64 dataStart = 0, numFrames = 0;
};
