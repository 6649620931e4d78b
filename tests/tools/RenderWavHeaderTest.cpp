/*
 * Builds small WAV and RF64 files byte by byte and runs the render tool on each, reading it once
 * from a file on disk and once through a pipe on standard input, to check how the tool reads
 * headers. The helpers nest: samples supplies a data body, chunk wraps a body under a four-byte id
 * and a size, and riff wraps the chunks after a WAVE tag. RenderHeaderTest pairs each case with a
 * Source, and renderBytes puts the bytes where the tool reads them. One suite expects an error
 * that quotes the input and no written files; the other renders dry and compares every output
 * frame with the samples that were written.
 */
#include "tests/tools/RenderToolFixture.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

namespace
{
    using namespace RenderTool;

    //==============================================================================
    // Small WAV files built byte by byte, to say exactly what a header holds.
    enum class Encoding { pcm8, pcm16, float32 };

    // Frame count for most data chunks; rf64 also records it as the frame count in the ds64 chunk.
    constexpr int numFramesPresent = 480;

    // Every value is k / 128 with |k| <= 127, which each encoding holds exactly.
    int sampleStep (int channel, int frame) { return (frame * 7 + channel * 50) % 255 - 127; }

    // Writes frames interleaved, all channels of a frame before the next frame, in
    // MemoryOutputStream's little-endian order. Every encoding reads back as k / 128. For example,
    // frame 0 of channel 1 gives k = 50 - 127 = -77, which is written as byte 51, short -19712 or
    // float -0.6015625.
    juce::MemoryBlock samples (Encoding encoding, int numChannels, int numFrames)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < numFrames; ++i)
            for (int c = 0; c < numChannels; ++c)
            {
                const auto k = sampleStep (c, i);

                switch (encoding)
                {
                    // 8-bit WAV PCM is unsigned with silence at 128, so k + 128 falls in 1 to 255.
                    case Encoding::pcm8:    out.writeByte (static_cast<char> (k + 128)); break;
                    case Encoding::pcm16:   out.writeShort (static_cast<short> (k * 256)); break;
                    case Encoding::float32: out.writeFloat (static_cast<float> (k) / 128.0f); break;
                }
            }

        return out.getMemoryBlock();
    }

    // The size field is written as given, not taken from the body, so a test can claim a data
    // chunk longer than the file or the 0xffffffff that RF64 uses. An odd-length body gets one
    // zero pad byte that the size does not count, which keeps the next chunk on an even offset.
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, juce::uint32 claimedSize)
    {
        juce::MemoryOutputStream out;
        // Only the first four characters of id are written, with no terminator.
        out.write (id, 4);
        out.writeInt (static_cast<int> (claimedSize));
        out << body;

        // For example, the three-byte body "abc" becomes 8 + 3 + 1 = 12 bytes in the file.
        if (body.getSize() % 2 != 0)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    // Size field equal to the body's real length.
    juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body)
    {
        return chunk (id, body, static_cast<juce::uint32> (body.getSize()));
    }

    // Writes the 16-byte core of a fmt chunk with every field as given, so a test can make the
    // fields disagree. The byte rate is the only derived field: pcm16Format (2) gives blockAlign 4
    // and a byte rate of 44100 × 4 = 176400.
    juce::MemoryBlock format (int tag, int numChannels, juce::uint32 sampleRate, int blockAlign, int bits)
    {
        juce::MemoryOutputStream out;
        out.writeShort (static_cast<short> (tag));
        out.writeShort (static_cast<short> (numChannels));
        out.writeInt (static_cast<int> (sampleRate));
        out.writeInt (static_cast<int> (sampleRate * static_cast<juce::uint32> (blockAlign)));
        out.writeShort (static_cast<short> (blockAlign));
        out.writeShort (static_cast<short> (bits));
        return out.getMemoryBlock();
    }

    // 44100 Hz, 16-bit PCM, two bytes per channel in each frame.
    juce::MemoryBlock pcm16Format (int numChannels) { return format (1, numChannels, 44100, numChannels * 2, 16); }

    // A sub-format GUID of the standard family carries a format tag; others are foreign.
    juce::MemoryBlock extensibleFormat (juce::uint32 subFormat, int numChannels, int bits, bool standardGuid = true)
    {
        // The core is tagged 0xfffe, and its block alignment comes from the channels and bits. The
        // 24-byte extension follows, so the whole fmt body is 40 bytes.
        juce::MemoryOutputStream out;
        out << format (0xfffe, numChannels, 44100, numChannels * bits / 8, bits);
        // Length of the extension that follows: 2 bytes of valid bits, a 4-byte channel mask and a
        // 16-byte sub-format.
        out.writeShort (22);
        out.writeShort (static_cast<short> (bits));
        out.writeInt (numChannels == 2 ? 3 : 4);
        // The first four bytes of the sub-format hold subFormat; the twelve bytes after them mark
        // the GUID as standard or foreign.
        out.writeInt (static_cast<int> (subFormat));
        const unsigned char standardTail[] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        const unsigned char foreignTail[]  { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        // Both tails are twelve bytes long, so the size of either one gives the length to write.
        out.write (standardGuid ? standardTail : foreignTail, sizeof (standardTail));
        return out.getMemoryBlock();
    }

    // The size field counts the WAVE tag and every chunk, but not its own eight bytes of id and
    // size. For example, a stereo fmt chunk (24 bytes) and pcm16Data (2) (8 + 1920 bytes) give 4 +
    // 24 + 1928 = 1956. The id can be replaced to build RIFX or RF64 containers.
    juce::MemoryBlock riff (std::initializer_list<juce::MemoryBlock> chunks, const char* id = "RIFF")
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);

        for (const auto& c : chunks)
            body << c;

        juce::MemoryOutputStream out;
        out.write (id, 4);
        out.writeInt (static_cast<int> (body.getDataSize()));
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    // A data chunk of 480 16-bit frames with a true size, for example 1920 bytes for two channels.
    juce::MemoryBlock pcm16Data (int numChannels) { return chunk ("data", samples (Encoding::pcm16, numChannels, numFramesPresent)); }

    // A mono RF64 file whose ds64 chunk gives the data chunk's size: the RIFF's and the frames'
    // counts in it are the real ones.
    juce::MemoryBlock rf64 (Encoding encoding, juce::uint64 claimedDataBytes)
    {
        const auto body = samples (encoding, 1, numFramesPresent);
        // Frames are mono, so one byte each for pcm8 and two for pcm16.
        const auto bytesPerFrame = encoding == Encoding::pcm8 ? 1 : 2;
        juce::MemoryOutputStream sizes;
        // The container's length after its header: 4 for WAVE, 8 + 28 for ds64, 8 + 16 for fmt and
        // 8 plus the body for data. For pcm16 that is 4 + 36 + 24 + 968 = 1032. Neither body is
        // odd, so no pad byte has to be counted.
        sizes.writeInt64 (static_cast<juce::int64> (4 + (8 + 28) + (8 + 16) + (8 + body.getSize())));
        // The data size in ds64 is taken as given, so it can claim more than the 480 frames that
        // are present.
        sizes.writeInt64 (static_cast<juce::int64> (claimedDataBytes));
        sizes.writeInt64 (numFramesPresent);
        // Zero entries in the ds64 size table, which makes the body 8 + 8 + 8 + 4 = 28 bytes.
        sizes.writeInt (0);
        // Only the data chunk's 32-bit size is 0xffffffff, which leaves its size to ds64; riff
        // writes the container's real length.
        return riff ({ chunk ("ds64", sizes.getMemoryBlock()), chunk ("fmt ", format (1, 1, 44100, bytesPerFrame, bytesPerFrame * 8)),
                       chunk ("data", body, 0xffffffffu) }, "RF64");
    }

    //==============================================================================
    // The tool reads a file by its name, or its standard input fed through a pipe, which can
    // neither seek nor tell its length.
    enum class Source { file, pipe };

    // Used both to print a Source and to build test names.
    std::string nameOf (Source source) { return source == Source::file ? "FromAFile" : "FromAPipe"; }

    // googletest calls this to print the Source part of a parameter.
    void PrintTo (Source source, std::ostream* os) { *os << nameOf (source); }

    // Each parameter is a tuple of a case and a Source. The fixture's folder holds the input and
    // output files.
    template <typename Case>
    class RenderHeaderTest : public RenderTool::Fixture, public ::testing::WithParamInterface<std::tuple<Case, Source>>
    {
    protected:
        const Case& testCase() const { return std::get<0> (this->GetParam()); }

        // Runs the tool on the bytes with the options; the input is then called inputPath.
        RunResult renderBytes (const juce::MemoryBlock& data, juce::StringArray args)
        {
            // Output always goes to out.wav in the fixture's folder; the failure test checks that
            // it never appears.
            const auto output = folder.getChildFile ("out.wav").getFullPathName();

            // Piped input is named /dev/stdin and is not written to the folder, so the folder
            // starts empty.
            if (std::get<1> (this->GetParam()) == Source::pipe)
            {
                inputPath = "/dev/stdin";
                args.addArray ({ inputPath, output });
                return runWithPipedInput (args, data, folder);
            }

            const auto input = folder.getChildFile ("in.wav");
            // EXPECT rather than ASSERT, so the tool still runs if writing the input fails.
            EXPECT_TRUE (input.replaceWithData (data.getData(), data.getSize()));
            inputPath = input.getFullPathName();
            args.addArray ({ inputPath, output });
            return run (args);
        }

        // Set by each renderBytes call; the failure test expects the error to quote it.
        juce::String inputPath;
    };

    // Gives names such as NotRiff_FromAPipe.
    template <typename Case>
    std::string testName (const ::testing::TestParamInfo<std::tuple<Case, Source>>& info)
    {
        return std::string (std::get<0> (info.param).name) + "_" + nameOf (std::get<1> (info.param));
    }

    // Every suite below crosses its cases with both sources.
    const auto bothSources = ::testing::Values (Source::file, Source::pipe);

    //==============================================================================
    struct HeaderFailureCase
    {
        // Used for the test name and for printing the parameter.
        const char* name;
        // Builds fresh bytes on each call.
        juce::MemoryBlock (*makeFile)();
        // Expected right after the quoted input path in the tool's output.
        const char* message;
    };

    void PrintTo (const HeaderFailureCase& testCase, std::ostream* os) { *os << testCase.name; }

    using RenderHeaderFailureTest = RenderHeaderTest<HeaderFailureCase>;

    // The tool must exit with 1, print the quoted path followed by the case's message, and leave
    // no file but in.wav. That last check means no partial out.wav is allowed either.
    TEST_P (RenderHeaderFailureTest, IsAnErrorThatNamesTheFileAndWritesNothing)
    {
        const auto result = renderBytes (testCase().makeFile(), { "--tail", "0.1" });

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("\"" + inputPath + "\" " + testCase().message)) << result.output;
        EXPECT_EQ (filesOtherThan ({ "in.wav" }), juce::StringArray());
    }

    // Twenty cases run from both sources. CutInsideFmt keeps 30 bytes: 12 of RIFF header and WAVE,
    // 8 of fmt header, and 10 of the 16 format bytes.
    INSTANTIATE_TEST_SUITE_P (MalformedHeaders, RenderHeaderFailureTest, ::testing::Combine (::testing::Values (
        HeaderFailureCase { "NotRiff", [] { return riff ({ chunk ("fmt ", pcm16Format (2)), pcm16Data (2) }, "RIFX"); }, "is not a WAV file" },
        HeaderFailureCase { "NoDataChunk", [] { return riff ({ chunk ("fmt ", pcm16Format (2)) }); }, "has no data chunk" },
        HeaderFailureCase { "NoFmtChunk", [] { return riff ({ chunk ("LIST", juce::MemoryBlock (10, true)) }); }, "has no fmt chunk" },
        HeaderFailureCase { "DataBeforeFmt", [] { return riff ({ pcm16Data (2), chunk ("fmt ", pcm16Format (2)) }); }, "has no fmt chunk before its data" },
        HeaderFailureCase { "TwoFmtChunks", [] { return riff ({ chunk ("fmt ", pcm16Format (2)), chunk ("fmt ", pcm16Format (1)), pcm16Data (2) }); }, "has two fmt chunks" },
        HeaderFailureCase { "FmtTooShort", [] { return riff ({ chunk ("fmt ", juce::MemoryBlock (pcm16Format (2).getData(), 14)), pcm16Data (2) }); }, "has a fmt chunk that is too short" },
        HeaderFailureCase { "CutInsideFmt", [] { auto file = riff ({ chunk ("fmt ", pcm16Format (2)), pcm16Data (2) }); file.setSize (30); return file; }, "has a fmt chunk that is too short" },
        HeaderFailureCase { "ZeroChannels", [] { return riff ({ chunk ("fmt ", format (1, 0, 44100, 0, 16)), pcm16Data (1) }); }, "has 0 channels" },
        HeaderFailureCase { "ZeroRate", [] { return riff ({ chunk ("fmt ", format (1, 1, 0, 2, 16)), pcm16Data (1) }); }, "has an unsupported sample rate of 0 Hz" },
        HeaderFailureCase { "AbsurdRate", [] { return riff ({ chunk ("fmt ", format (1, 1, 4000000000u, 2, 16)), pcm16Data (1) }); }, "has an unsupported sample rate of 4000000000 Hz" },
        HeaderFailureCase { "ZeroBits", [] { return riff ({ chunk ("fmt ", format (1, 1, 44100, 2, 0)), pcm16Data (1) }); }, "has an unsupported sample format (0-bit PCM)" },
        HeaderFailureCase { "TwelveBits", [] { return riff ({ chunk ("fmt ", format (1, 1, 44100, 2, 12)), pcm16Data (1) }); }, "has an unsupported sample format (12-bit PCM)" },
        HeaderFailureCase { "SixteenBitFloat", [] { return riff ({ chunk ("fmt ", format (3, 1, 44100, 2, 16)), pcm16Data (1) }); }, "has an unsupported sample format (16-bit float)" },
        HeaderFailureCase { "BlockAlignOfOneChannel", [] { return riff ({ chunk ("fmt ", format (1, 2, 44100, 2, 16)), pcm16Data (2) }); }, "has frames of 2 bytes where 2 channels of 16 bits take 4" },
        HeaderFailureCase { "BlockAlignZero", [] { return riff ({ chunk ("fmt ", format (1, 1, 44100, 0, 16)), pcm16Data (1) }); }, "has frames of 0 bytes" },
        HeaderFailureCase { "CompressedFormat", [] { return riff ({ chunk ("fmt ", format (2, 1, 44100, 2, 16)), pcm16Data (1) }); }, "is encoded as format 2" },
        HeaderFailureCase { "ExtensibleTooShort", [] { return riff ({ chunk ("fmt ", format (0xfffe, 1, 44100, 2, 16)), pcm16Data (1) }); }, "has an extensible fmt chunk that is too short" },
        HeaderFailureCase { "ExtensibleCompressed", [] { return riff ({ chunk ("fmt ", extensibleFormat (2, 1, 16)), pcm16Data (1) }); }, "is encoded as format 2" },
        HeaderFailureCase { "ExtensibleOfForeignSubFormat", [] { return riff ({ chunk ("fmt ", extensibleFormat (1, 1, 16, false)), pcm16Data (1) }); }, "has an extensible fmt chunk of an unknown sub-format" },
        HeaderFailureCase { "Rf64WithoutDs64", [] { return riff ({ chunk ("fmt ", pcm16Format (1)), chunk ("data", samples (Encoding::pcm16, 1, numFramesPresent), 0xffffffffu) }, "RF64"); }, "has no ds64 chunk" }),
        bothSources), testName<HeaderFailureCase>);

    //==============================================================================
    struct HeaderFramesCase
    {
        // Used for the test name and for printing the parameter.
        const char* name;
        // Builds fresh bytes on each call.
        juce::MemoryBlock (*makeFile)();
        // Channels in the input; the output is compared on two channels either way.
        int numChannels;
        int numFrames;   // the whole frames that the data chunk holds in the file
    };

    // googletest calls this to print the case by its name.
    void PrintTo (const HeaderFramesCase& testCase, std::ostream* os) { *os << testCase.name; }

    using RenderHeaderFramesTest = RenderHeaderTest<HeaderFramesCase>;

    // The input is rendered dry, so the output shows which bytes were read as frames.
    TEST_P (RenderHeaderFramesTest, RendersTheWholeFramesOfTheDataChunkThatTheFileHolds)
    {
        // A reference into the test parameter, which stays valid for the whole test.
        const auto& wanted = testCase();
        auto args = dryOnly();
        // A tail of 0.01 s at 44100 Hz adds 441 frames after the input.
        args.addArray ({ "--tail", "0.01" });
        const auto result = renderBytes (wanted.makeFile(), args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = openWav (folder.getChildFile ("out.wav"));
        ASSERT_NE (reader, nullptr);
        // For example, 480 input frames give 480 + 441 = 921 output frames.
        ASSERT_EQ (reader->lengthInSamples, wanted.numFrames + 441);

        const auto rendered = readAll (*reader);

        // Two output channels are checked; for mono input, min (c, 0) maps both to channel 0, and
        // frames past the input must be silent.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
            {
                const auto expected = i < wanted.numFrames ? static_cast<float> (sampleStep (std::min (c, wanted.numChannels - 1), i)) / 128.0f : 0.0f;
                // A tolerance of 1e-6 is enough because every sample k / 128 is exact in each
                // encoding.
                ASSERT_NEAR (rendered.getSample (c, i), expected, 1.0e-6f) << "channel " << c << ", frame " << i;
            }
    }

    // Twelve cases run from both sources. In several cases the claimed data size exceeds the bytes
    // present, so only the frames actually in the file may be rendered.
    INSTANTIATE_TEST_SUITE_P (Headers, RenderHeaderFramesTest, ::testing::Combine (::testing::Values (
        HeaderFramesCase { "DataClaimsMoreThanTheFileHolds",
                           [] { return riff ({ chunk ("fmt ", pcm16Format (1)), chunk ("data", samples (Encoding::pcm16, 1, numFramesPresent), 0x7ffffff0u) }); },
                           1, numFramesPresent },
        HeaderFramesCase { "PartialFrameAfterTheLastWholeOne",
                           [] { auto body = samples (Encoding::pcm16, 2, numFramesPresent); body.append ("\x01\x02", 2);
                                // After 480 stereo frames of four bytes come two stray bytes, half
                                // a frame, which must not be rendered.
                                return riff ({ chunk ("fmt ", pcm16Format (2)), chunk ("data", body, 0x7ffffff0u) }); },
                           2, numFramesPresent },
        HeaderFramesCase { "ChunkAfterTheData",
                           [] { return riff ({ chunk ("fmt ", pcm16Format (2)), chunk ("data", samples (Encoding::pcm16, 2, 300)), chunk ("LIST", juce::MemoryBlock (400, true)) }); },
                           2, 300 },
        HeaderFramesCase { "OddSizedChunkBeforeTheFormat",
                           [] { return riff ({ chunk ("junk", juce::MemoryBlock ("abc", 3)), chunk ("fmt ", pcm16Format (2)), pcm16Data (2) }); },
                           2, numFramesPresent },
        HeaderFramesCase { "UnfinishedRiffSize",
                           [] { auto file = riff ({ chunk ("fmt ", pcm16Format (1)), pcm16Data (1) }); std::memset (file.begin() + 4, 0, 4); return file; },
                           1, numFramesPresent },
        HeaderFramesCase { "EightBitPcm",
                           [] { return riff ({ chunk ("fmt ", format (1, 1, 44100, 1, 8)), chunk ("data", samples (Encoding::pcm8, 1, numFramesPresent)) }); },
                           1, numFramesPresent },
        HeaderFramesCase { "ExtensibleFloat",
                           [] { return riff ({ chunk ("fmt ", extensibleFormat (3, 2, 32)), chunk ("data", samples (Encoding::float32, 2, numFramesPresent)) }); },
                           2, numFramesPresent },
        HeaderFramesCase { "Rf64", [] { return rf64 (Encoding::pcm16, numFramesPresent * 2); }, 1, numFramesPresent },
        // Of one-byte frames, so that the claimed frames are more than a signed count holds.
        HeaderFramesCase { "Rf64ClaimingTheLargestSize", [] { return rf64 (Encoding::pcm8, 0xffffffffffffffffull); }, 1, numFramesPresent },
        // What a writer that cannot go back to its header (one writing to a pipe) leaves there.
        HeaderFramesCase { "SizesLeftUnknown",
                           [] { auto file = riff ({ chunk ("fmt ", pcm16Format (2)), chunk ("data", samples (Encoding::pcm16, 2, numFramesPresent), 0xffffffffu) });
                                // Sets the container size to 0xffffffff too, so neither the
                                // container size nor the data size can be trusted.
                                std::memset (file.begin() + 4, 0xff, 4); return file; },
                           2, numFramesPresent },
        // Longer than a pipe holds at once, and the data longer than a block.
        HeaderFramesCase { "LargeChunkBeforeTheFormat",
                           [] { return riff ({ chunk ("LIST", juce::MemoryBlock (70001, true)), chunk ("fmt ", pcm16Format (2)), pcm16Data (2) }); },
                           2, numFramesPresent },
        HeaderFramesCase { "SeveralBlocks",
                           [] { return riff ({ chunk ("fmt ", pcm16Format (2)), chunk ("data", samples (Encoding::pcm16, 2, 5000)) }); },
                           2, 5000 }),
        bothSources), testName<HeaderFramesCase>);
}
