#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Where a render goes. The output path is checked before anything is written; the render goes
    into a hidden temporary file beside the file it will replace and is moved into place only once
    it is complete, with the permission bits (and, where allowed, the owner) of the file it
    replaces.

    A symbolic link to a regular file is written through: the link stays a link and the file it
    points at receives the render. Refused, with a message that names the output: a folder, a
    device, a FIFO or anything else that is not a regular file; a link to nothing or to anything
    but a regular file; a read-only file (no write permission for its owner, which stops root as
    well) or one the user cannot write; a folder the user cannot write in; the input file itself. */
class OutputTarget
{
public:
    explicit OutputTarget (const juce::File& outputFile) : output (outputFile) {}

    /** Removes the temporary file unless it was moved into place. */
    ~OutputTarget();

    OutputTarget (const OutputTarget&) = delete;
    OutputTarget& operator= (const OutputTarget&) = delete;

    /** Returns an error message, or an empty string when the render may go to the output. The
        input file is remembered, so that the output is never the input at the end either. */
    juce::String check (const juce::File& inputFile);

    /** Creates the empty temporary file beside the file that will be replaced. */
    juce::String createTemporary();

    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** Checks the output again, gives the temporary file the mode and owner of the file it
        replaces and moves it into place. */
    juce::String commit();

    static juce::String describe (const juce::File& file) { return file.getFullPathName().quoted(); }

private:
    juce::String inspect();

    const juce::File output;
    juce::File input;
    bool inputKnown = false;
    dev_t inputDevice = 0;
    ino_t inputInode = 0;
    juce::File target;              // the output, or the file that its link points at
    bool replacing = false;
    mode_t replacedMode = 0;
    uid_t replacedOwner = 0;
    gid_t replacedGroup = 0;
    dev_t replacedDevice = 0;
    ino_t replacedInode = 0;
    juce::File temporary;
};
