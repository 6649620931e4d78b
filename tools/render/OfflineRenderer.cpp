#include "tools/render/OfflineRenderer.h"

#include "processor/AurelithAudioProcessor.h"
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

    auto stream = std::make_unique<juce::FileInputStream> (inputFile);

    if (! stream->openedOk())
        return "cannot read " + describe (inputFile) + ": " + stream->getStatus().getErrorMessage();

    WavHeader header;

    if (const auto error = header.read (*stream); error.isNotEmpty())
        return describe (inputFile) + " " + error;

    WavDataReader reader (stream.release(), header);
    const auto numChannels = header.getNumChannels();
    const auto sampleRate = header.getSampleRate();
    const auto inputFrames = header.getNumFrames();
    const auto tailFrames = static_cast<juce::int64> (std::llround (options.getTailSeconds() * sampleRate));
    const auto totalFrames = inputFrames + tailFrames;

    OutputTarget target (outputFile);

    if (const auto error = target.check (inputFile); error.isNotEmpty())
        return error;

    const auto interruptedMessage = "interrupted; nothing was written to " + describe (outputFile);

    if (interrupted())
        return interruptedMessage;

    if (const auto error = target.createTemporary(); error.isNotEmpty())
        return error;

    {
        auto output = std::make_unique<juce::FileOutputStream> (target.getTemporaryFile());

        if (! output->openedOk())
            return "cannot write beside the output " + describe (outputFile) + ": " + output->getStatus().getErrorMessage();

        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (output.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz to " + describe (outputFile);

        output.release();

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 position = 0; position < totalFrames; position += blockSize)
        {
            if (interrupted())
                return interruptedMessage;

            const auto numFrames = static_cast<int> (juce::jmin<juce::int64> (blockSize, totalFrames - position));
            const auto framesToRead = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, inputFrames - position));
            buffer.clear();

            if (framesToRead > 0 && ! reader.read (buffer.getArrayOfWritePointers(), numChannels, position, framesToRead))
                return "cannot read " + describe (inputFile) + ": it is shorter than it was";

            // A mono file feeds both channels of the stereo bus.
            if (numChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, framesToRead);

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numFrames);
            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames))
                return "cannot write " + describe (target.getTemporaryFile());
        }

        processor.releaseResources();
    }

    // The writer's buffered data and header reach the disk only as it closes, unchecked.
    const auto expectedBytes = totalFrames * 2 * static_cast<juce::int64> (sizeof (float));

    if (target.getTemporaryFile().getSize() < expectedBytes)
        return "cannot write " + describe (target.getTemporaryFile()) + " in full";

    if (interrupted())
        return interruptedMessage;

    return target.commit();
}
