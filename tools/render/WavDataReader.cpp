/*
 * An AudioFormatReader over WAV sample data whose header has already been read into a WavHeader,
 * pulling frames from a FileOrPipeInputStream. Each read seeks to the frame and fills a stack
 * buffer. It converts 8-, 16- or 24-bit integer, or 32-bit integer or float, little-endian frames
 * into the caller's channel buffers. When the stream's length is unknown, a short read marks the
 * end, and lengthInSamples shrinks to the frames actually read.
 */
#include "tools/render/WavDataReader.h"

WavDataReader::WavDataReader (FileOrPipeInputStream* inputToUse, const WavHeader& header)
    : juce::AudioFormatReader (inputToUse, "WAV file"),
      source (*inputToUse),
      dataStart (header.getDataStart()),
      bytesPerFrame (header.getBytesPerFrame()),
      lengthKnown (inputToUse->getTotalLength() >= 0)
{
    sampleRate = header.getSampleRate();
    bitsPerSample = static_cast<unsigned int> (header.getBitsPerSample());
    lengthInSamples = header.getNumFrames();
    numChannels = static_cast<unsigned int> (header.getNumChannels());
    usesFloatingPointData = header.isFloatingPoint();
}

bool WavDataReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                 juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes any part of the request beyond lengthInSamples and cuts numSamples to the frames that
    // exist.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    // For example, frame 1000 of 16-bit stereo (4 bytes a frame) starts 4000 bytes past the data
    // start.
    if (! source.setPosition (dataStart + startSampleInFile * bytesPerFrame))
        return false;

    // A multiple of every frame size: 1, 2, 3, 4, 6 and 8 bytes.
    constexpr int bufferBytes = 480 * 3 * 8;
    char buffer[bufferBytes];

    while (numSamples > 0)
    {
        // With 16-bit stereo the buffer holds 2880 frames, so a larger request takes several
        // passes.
        const auto numWanted = juce::jmin (bufferBytes / bytesPerFrame, numSamples);
        // The division drops a partly read frame, so only whole frames are converted.
        const auto numThisTime = source.read (buffer, numWanted * bytesPerFrame) / bytesPerFrame;
        const auto channels = static_cast<int> (numChannels);

        switch (bitsPerSample)
        {
            case 8:  ReadHelper<juce::AudioData::Int32, juce::AudioData::UInt8, juce::AudioData::LittleEndian>::read (destChannels, startOffsetInDestBuffer, numDestChannels, buffer, channels, numThisTime); break;
            case 16: ReadHelper<juce::AudioData::Int32, juce::AudioData::Int16, juce::AudioData::LittleEndian>::read (destChannels, startOffsetInDestBuffer, numDestChannels, buffer, channels, numThisTime); break;
            case 24: ReadHelper<juce::AudioData::Int32, juce::AudioData::Int24, juce::AudioData::LittleEndian>::read (destChannels, startOffsetInDestBuffer, numDestChannels, buffer, channels, numThisTime); break;
            // Any other width reaches here as 32 bits, split by the header's float flag.
            default:
                if (usesFloatingPointData)
                    ReadHelper<juce::AudioData::Float32, juce::AudioData::Float32, juce::AudioData::LittleEndian>::read (destChannels, startOffsetInDestBuffer, numDestChannels, buffer, channels, numThisTime);
                else
                    ReadHelper<juce::AudioData::Int32, juce::AudioData::Int32, juce::AudioData::LittleEndian>::read (destChannels, startOffsetInDestBuffer, numDestChannels, buffer, channels, numThisTime);
                break;
        }

        startOffsetInDestBuffer += numThisTime;
        startSampleInFile += numThisTime;
        numSamples -= numThisTime;

        if (numThisTime < numWanted)
        {
            // A regular file's frames were counted when it was opened: fewer now means it has
            // shrunk. A pipe ends where its writer stopped, after its last whole frame.
            if (lengthKnown || source.getStatus().failed())
                return false;

            // Records where the pipe ended, so later calls and the clear below zero everything
            // after it. That clear also zeroes the rest of this request and sets numSamples to
            // zero.
            lengthInSamples = startSampleInFile;
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);
            return true;
        }
    }

    return true;
}
