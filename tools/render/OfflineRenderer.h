#pragma once

#include "tools/render/RenderOptions.h"

/** Runs a WAV file through the plug-in's processor block by block, as a host at the file's rate
    and the given tempo would, and writes the result, input then tail, as a 32-bit float stereo
    WAV file. The output appears only when it is complete (OutputTarget says where it may go); a
    render interrupted by a signal stops between two blocks and leaves nothing behind. */
class OfflineRenderer
{
public:
    explicit OfflineRenderer (const RenderOptions& optionsToUse) : options (optionsToUse) {}

    /** Returns an error message, or an empty string when the output file was written. Every
        setting is checked before any file is created. */
    juce::String run();

    static constexpr int blockSize = 512;

private:
    const RenderOptions& options;
};
