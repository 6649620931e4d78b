/*
 * Parses a WAV or RF64 header from a stream. It checks the RIFF prefix, then walks the chunks in
 * turn until it reaches the data chunk, reading ds64 and fmt on the way and skipping every other
 * chunk. readFormat fills the format fields from the fmt chunk. checkFormat runs only once the
 * data chunk is reached and refuses any format that cannot be rendered. On success the stream sits
 * at the first sample and dataStart and numFrames are set; any failure returns a phrase instead
 * and does not set them.
 */
#include "tools/render/WavHeader.h"

#include <cstring>
#include <limits>

namespace
{
    // Format tags as stored in a fmt chunk; the extensible tag hands the real tag to its
    // sub-format.
    constexpr int pcmTag = 1, floatTag = 3, extensibleTag = 0xfffe;

    // The bytes of an extensible format's sub-format GUID that follow its 16-bit format tag.
    constexpr unsigned char guidTail[14] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    // A short read, such as a stream that ends inside the header, counts as failure.
    bool readBytes (juce::InputStream& input, void* dest, int numBytes)
    {
        return input.read (dest, numBytes) == numBytes;
    }

    juce::uint16 littleEndian16 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianShort (bytes); }
    juce::uint32 littleEndian32 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianInt (bytes); }
    juce::uint64 littleEndian64 (const unsigned char* bytes) { return juce::ByteOrder::littleEndianInt64 (bytes); }

    bool isId (const unsigned char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }
}

juce::String WavHeader::read (juce::InputStream& input)
{
    // This is negative when the stream's length is unknown, as with a pipe; the data chunk's frame
    // count depends on it.
    const auto fileSize = input.getTotalLength();
    unsigned char riff[12];

    if (! readBytes (input, riff, 12) || ! (isId (riff, "RIFF") || isId (riff, "RF64")) || ! isId (riff + 8, "WAVE"))
        return "is not a WAV file";

    // RF64 keeps the real size of a data chunk past 4 GB in its ds64 chunk, which comes first.
    const bool rf64 = isId (riff, "RF64");
    juce::uint64 rf64DataSize = 0;
    bool sizesSeen = false, formatSeen = false;

    // The RIFF size is not trusted: writers that never finished leave it 0. The chunks are
    // walked up to the data chunk, as far as the file goes.
    for (;;)
    {
        unsigned char chunk[8];

        if (! readBytes (input, chunk, 8))
            return formatSeen ? "has no data chunk" : "has no fmt chunk";

        const auto chunkSize = littleEndian32 (chunk + 4);
        const auto chunkStart = input.getPosition();

        if (rf64 && isId (chunk, "ds64"))
        {
            unsigned char sizes[16];

            // The chunk must hold at least 28 bytes. Only its first two 64-bit sizes are read, and
            // the second one, the data size, is kept; the rest is passed by the seek at the loop's
            // end.
            if (chunkSize < 28 || ! readBytes (input, sizes, 16))
                return "has a ds64 chunk that is too short";

            rf64DataSize = littleEndian64 (sizes + 8);
            sizesSeen = true;
        }
        else if (isId (chunk, "fmt "))
        {
            if (formatSeen)
                return "has two fmt chunks";

            if (auto error = readFormat (input, chunkSize); error.isNotEmpty())
                return error;

            formatSeen = true;
        }
        else if (isId (chunk, "data"))
        {
            if (! formatSeen)
                return "has no fmt chunk before its data";

            // The format is checked before the division below. A passing format has blockAlign
            // equal to channels times bytes per sample, so blockAlign is at least 1.
            if (auto error = checkFormat(); error.isNotEmpty())
                return error;

            // In RF64, a 32-bit size of all ones means the real size is in ds64.
            const bool sizeInDs64 = rf64 && chunkSize == 0xffffffffu;

            if (sizeInDs64 && ! sizesSeen)
                return "has no ds64 chunk to give its data size";

            // An input of unknown length (a pipe) holds what its writer sends, up to the claim.
            const auto claimed = sizeInDs64 ? rf64DataSize : static_cast<juce::uint64> (chunkSize);
            // With a known length, a data chunk that claims more than the file holds is cut to
            // what is there. For example, with a file size of 1000, chunkStart 44, a claim of 2000
            // and blockAlign 4, 956 bytes are present, giving 239 whole frames; a partial last
            // frame is dropped.
            const auto present = fileSize < 0 ? static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max())
                                              : static_cast<juce::uint64> (juce::jmax<juce::int64> (0, fileSize - chunkStart));
            dataStart = chunkStart;
            numFrames = static_cast<juce::int64> (juce::jmin (claimed, present) / static_cast<juce::uint64> (blockAlign));
            return {};
        }

        // Chunks are padded to an even length. An input that cannot seek reads its way there.
        if (! input.setPosition (chunkStart + chunkSize + (chunkSize & 1)))
            return formatSeen ? "has no data chunk" : "has no fmt chunk";
    }
}

juce::String WavHeader::readFormat (juce::InputStream& input, juce::uint32 chunkSize)
{
    unsigned char format[40];

    // Only the 16 common bytes are read here; anything past them in a longer chunk is skipped by
    // the seek in read.
    if (chunkSize < 16 || ! readBytes (input, format, 16))
        return "has a fmt chunk that is too short";

    formatTag = littleEndian16 (format);
    numChannels = littleEndian16 (format + 2);
    sampleRate = littleEndian32 (format + 4);
    blockAlign = littleEndian16 (format + 12);
    bitsPerSample = littleEndian16 (format + 14);

    if (formatTag == extensibleTag)
    {
        // The extension is 24 more bytes, and the sub-format GUID starts at offset 24 of the
        // chunk.
        if (chunkSize < 40 || ! readBytes (input, format + 16, 24))
            return "has an extensible fmt chunk that is too short";

        // The sub-format's GUID holds the real format tag in its first bytes.
        const bool knownGuid = std::memcmp (format + 26, guidTail, sizeof (guidTail)) == 0;
        // The value -1 marks an unrecognised sub-format, which checkFormat reports with its own
        // message.
        formatTag = knownGuid ? static_cast<int> (littleEndian16 (format + 24)) : -1;
    }

    return {};
}

bool WavHeader::isFloatingPoint() const noexcept
{
    return formatTag == floatTag;
}

juce::String WavHeader::checkFormat() const
{
    if (formatTag != pcmTag && formatTag != floatTag)
        return formatTag < 0 ? juce::String ("has an extensible fmt chunk of an unknown sub-format; only PCM and 32-bit float are rendered")
                             : "is encoded as format " + juce::String (formatTag) + "; only PCM and 32-bit float are rendered";

    if (numChannels != 1 && numChannels != 2)
        return "has " + juce::String (numChannels) + " channels; only mono and stereo are rendered";

    if (sampleRate < minSampleRate || sampleRate > maxSampleRate)
        return "has an unsupported sample rate of " + juce::String (sampleRate) + " Hz";

    // Float is accepted only at 32 bits, and PCM only at 8, 16, 24 or 32 bits.
    const bool supportedBits = isFloatingPoint() ? bitsPerSample == 32
                                               : (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);

    if (! supportedBits)
        return "has an unsupported sample format (" + juce::String (bitsPerSample) + "-bit " + (isFloatingPoint() ? "float" : "PCM") + ")";

    // For example, stereo 24-bit must have 6-byte frames; any other blockAlign is refused.
    if (blockAlign != numChannels * bitsPerSample / 8)
        return "has frames of " + juce::String (blockAlign) + " bytes where " + juce::String (numChannels) + " channels of "
               + juce::String (bitsPerSample) + " bits take " + juce::String (numChannels * bitsPerSample / 8);

    return {};
}
