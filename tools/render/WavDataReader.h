#pragma once

#include "tools/render/WavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads the sample data of a WAV file whose header has been checked, and only the whole frames
    that the file holds: the header decides the format and the length, JUCE's sample converters
    the values. */
class WavDataReader : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream. */
    WavDataReader (juce::InputStream* input, const WavHeader& header);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    const juce::int64 dataStart;
    const int bytesPerFrame;
};
