#pragma once

#include "tools/render/FileOrPipeInputStream.h"
#include "tools/render/WavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads the sample data of a WAV file whose header has been checked, and only the whole frames
    that the file holds: the header decides the format and the length, JUCE's sample converters
    the values. The frames are read in order. An input of unknown length (a pipe) may end before
    its header says: lengthInSamples then becomes the whole frames that came. */
class WavDataReader : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream, which is where the header left it. */
    WavDataReader (FileOrPipeInputStream* input, const WavHeader& header);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    FileOrPipeInputStream& source;
    const juce::int64 dataStart;
    const int bytesPerFrame;
    const bool lengthKnown;
};
