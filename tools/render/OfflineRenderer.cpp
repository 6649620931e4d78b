#include "tools/render/OfflineRenderer.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/render/FixedTempoPlayHead.h"
#include "tools/render/ProcessorSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace
{
    juce::String describe (const juce::File& file) { return file.getFullPathName().quoted(); }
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

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return describe (inputFile) + " is not a WAV file that can be read";

    const auto numChannels = static_cast<int> (reader->numChannels);
    const auto bits = static_cast<int> (reader->bitsPerSample);
    const auto sampleRate = reader->sampleRate;

    if (numChannels != 1 && numChannels != 2)
        return describe (inputFile) + " has " + juce::String (numChannels) + " channels; only mono and stereo are rendered";

    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return describe (inputFile) + " has an unsupported sample format (" + juce::String (bits) + " bits)";

    if (! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
        return describe (inputFile) + " has an unsupported sample rate of " + juce::String (sampleRate) + " Hz";

    // A header may claim more frames than the file holds; what is missing would read as silence.
    const auto bytesPerFrame = static_cast<juce::int64> (numChannels * bits / 8);
    const auto inputFrames = juce::jlimit<juce::int64> (0, inputFile.getSize() / bytesPerFrame, reader->lengthInSamples);
    const auto tailFrames = static_cast<juce::int64> (std::llround (options.getTailSeconds() * sampleRate));
    const auto totalFrames = inputFrames + tailFrames;

    if (! outputFile.getParentDirectory().isDirectory())
        return "no such folder: " + describe (outputFile.getParentDirectory());

    juce::TemporaryFile temporary (outputFile, juce::TemporaryFile::useHiddenFile);
    {
        auto output = temporary.getFile().createOutputStream();

        if (output == nullptr || ! output->openedOk())
            return "cannot write beside " + describe (outputFile);

        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";

        output.release();

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 position = 0; position < totalFrames; position += blockSize)
        {
            const auto numFrames = static_cast<int> (juce::jmin<juce::int64> (blockSize, totalFrames - position));
            const auto framesToRead = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, inputFrames - position));
            buffer.clear();

            if (framesToRead > 0 && ! reader->read (buffer.getArrayOfWritePointers(), numChannels, position, framesToRead))
                return "cannot read " + describe (inputFile);

            // A mono file feeds both channels of the stereo bus.
            if (numChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, framesToRead);

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numFrames);
            processor.processBlock (block, midi);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames))
                return "cannot write " + describe (temporary.getFile());
        }

        processor.releaseResources();
    }

    // The writer's buffered data and header reach the disk only as it closes, unchecked.
    const auto expectedBytes = totalFrames * 2 * static_cast<juce::int64> (sizeof (float));

    if (temporary.getFile().getSize() < expectedBytes)
        return "cannot write " + describe (temporary.getFile()) + " in full";

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace " + describe (outputFile);

    return {};
}
