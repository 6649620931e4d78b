/*
 * Runs one offline render. It sets up the processor with a fixed-tempo play head and the chosen
 * settings, reads the input's WAV header, then feeds the input block by block through the
 * processor, followed by a tail. The result goes into a 32-bit stereo WAV in a temporary file
 * beside the output. Only the final commit, after a size check, touches the output; every earlier
 * failure or signal returns a message instead.
 */
#include "tools/render/OfflineRenderer.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/render/FileOrPipeInputStream.h"
#include "tools/render/FixedTempoPlayHead.h"
#include "tools/render/InterruptSignals.h"
#include "tools/render/OutputTarget.h"
#include "tools/render/ProcessorSettings.h"
#include "tools/render/WavDataReader.h"
#include "tools/render/WavHeader.h"

#include <cmath>
#include <memory>

namespace
{
    juce::String describe (const juce::File& file) { return OutputTarget::describe (file); }

    bool interrupted() { return InterruptSignals::getCaughtSignal() != 0; }
}

juce::String OfflineRenderer::run()
{
    const auto& inputFile = options.getInputFile();
    const auto& outputFile = options.getOutputFile();

    // Declared first, so that it outlives the processor that points at it.
    FixedTempoPlayHead playHead (options.getBpm());
    AurelithAudioProcessor processor;
    processor.setPlayHead (&playHead);

    if (const auto error = ProcessorSettings::apply (processor, options); error.isNotEmpty())
        return error;

    if (! inputFile.existsAsFile())
        return "no such file: " + describe (inputFile);

    // A signal also cuts short the opening of a FIFO or a read from a pipe that waits for its writer.
    const auto interruptedMessage = "interrupted; nothing was written to " + describe (outputFile);
    auto stream = std::make_unique<FileOrPipeInputStream> (inputFile);

    if (! stream->openedOk())
        return interrupted() ? interruptedMessage : "cannot read " + describe (inputFile) + ": " + stream->getStatus().getErrorMessage();

    WavHeader header;

    if (const auto error = header.read (*stream); error.isNotEmpty())
        return interrupted() ? interruptedMessage : describe (inputFile) + " " + error;

    const auto& inputStatus = stream->getStatus();
    WavDataReader reader (stream.release(), header);
    const auto numChannels = header.getNumChannels();
    const auto sampleRate = header.getSampleRate();
    // The tail is rounded to whole frames: 2.5 s at 44100 Hz gives 110250 frames.
    const auto tailFrames = static_cast<juce::int64> (std::llround (options.getTailSeconds() * sampleRate));

    // A pipe's frames are known only once it ends; until then this is what its header claims.
    auto inputFrames = header.getNumFrames();

    OutputTarget target (outputFile);

    if (const auto error = target.check (inputFile); error.isNotEmpty())
        return error;

    // This is checked before the temporary file exists, so a signal during the slow steps above
    // leaves nothing on disk.
    if (interrupted())
        return interruptedMessage;

    if (const auto error = target.createTemporary(); error.isNotEmpty())
        return error;

    juce::int64 renderedFrames = 0;

    {
        auto output = std::make_unique<juce::FileOutputStream> (target.getTemporaryFile());

        if (! output->openedOk())
            return "cannot write beside the output " + describe (outputFile) + ": " + output->getStatus().getErrorMessage();

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (output.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz to " + describe (outputFile);

        // Released only once the writer exists: a writer that was created owns the stream, while
        // after a failure the unique_ptr still deletes it.
        output.release();

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (;;)
        {
            if (interrupted())
                return interruptedMessage;

            const auto framesToRead = static_cast<int> (juce::jlimit<juce::int64> (0, blockSize, inputFrames - renderedFrames));
            buffer.clear();

            if (framesToRead > 0)
            {
                if (! reader.read (buffer.getArrayOfWritePointers(), numChannels, renderedFrames, framesToRead))
                    return interrupted() ? interruptedMessage
                                         : "cannot read " + describe (inputFile) + ": "
                                               + (inputStatus.failed() ? inputStatus.getErrorMessage() : juce::String ("it is shorter than it was"));

                // A pipe's true length may become known only now, and the minimum cuts the claimed
                // count down to it.
                inputFrames = juce::jmin (inputFrames, reader.lengthInSamples);
            }

            // Written so that a pipe's claim of up to 2^63 frames cannot overflow.
            const auto inputLeft = inputFrames - renderedFrames;
            const auto framesRead = static_cast<int> (juce::jlimit<juce::int64> (0, blockSize, inputLeft));
            // Input is rendered in full blocks, then the rest of the input and the tail in blocks
            // of at most blockSize. With a block size of 512, 100 input frames left and a tail of
            // 1000, the blocks are 512, 512 and 76, which is 1100 frames, and then numFrames is 0.
            const auto numFrames = static_cast<int> (inputLeft >= blockSize ? blockSize : juce::jmin<juce::int64> (blockSize, inputLeft + tailFrames));

            if (numFrames <= 0)
                break;

            // A mono file feeds both channels of the stereo bus.
            if (numChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, framesRead);

            // This wraps the same channel memory with only numFrames frames, so a short last block
            // reaches the processor at its true length.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numFrames);
            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames))
                return "cannot write " + describe (target.getTemporaryFile());

            renderedFrames += numFrames;
        }

        processor.releaseResources();
    }

    // The writer's buffered data and header reach the disk only as it closes, unchecked.
    const auto expectedBytes = renderedFrames * 2 * static_cast<juce::int64> (sizeof (float));

    // A 32-bit stereo frame takes 8 bytes, so a file smaller than 8 bytes per rendered frame shows
    // that the writer's final flush fell short.
    if (target.getTemporaryFile().getSize() < expectedBytes)
        return "cannot write " + describe (target.getTemporaryFile()) + " in full";

    // A signal during the last block or the close still prevents the commit.
    if (interrupted())
        return interruptedMessage;

    return target.commit();
}
