#pragma once

#include <juce_core/juce_core.h>

/** Reads an input that may be a pipe, a FIFO or a device as well as a regular file. A read fills
    its buffer unless the input ends, however little a pipe has delivered at a time, and where the
    input cannot seek a position further on is reached by reading up to it. Only a regular file
    has a known length; any other input reports -1 and ends where its writer stops. */
class FileOrPipeInputStream : public juce::InputStream
{
public:
    explicit FileOrPipeInputStream (const juce::File& file);

    bool openedOk() const noexcept                 { return input.openedOk(); }

    /** Fails once opening or a read has failed, with the system's reason. */
    const juce::Result& getStatus() const noexcept { return input.getStatus(); }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override             { return input.getPosition(); }
    bool setPosition (juce::int64 newPosition) override;

private:
    juce::FileInputStream input;
    const bool regularFile;
    bool ended = false;
};
