#include "tools/render/FileOrPipeInputStream.h"

#include <sys/stat.h>

namespace
{
    bool isRegularFile (const juce::File& file)
    {
        struct stat info;
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

FileOrPipeInputStream::FileOrPipeInputStream (const juce::File& file)
    : input (file), regularFile (isRegularFile (file))
{
}

juce::int64 FileOrPipeInputStream::getTotalLength()
{
    return regularFile ? input.getTotalLength() : -1;
}

bool FileOrPipeInputStream::isExhausted()
{
    return regularFile ? input.isExhausted() : ended;
}

int FileOrPipeInputStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    int numRead = 0;

    // A pipe's read returns what has arrived so far; nothing at all means its end, an error or
    // a signal, which the status and the signal handler tell apart.
    while (numRead < maxBytesToRead)
    {
        const auto numThisTime = input.read (dest + numRead, maxBytesToRead - numRead);

        if (numThisTime <= 0)
        {
            ended = true;
            break;
        }

        numRead += numThisTime;
    }

    return numRead;
}

bool FileOrPipeInputStream::setPosition (juce::int64 newPosition)
{
    if (regularFile)
        return input.setPosition (newPosition);

    // A pipe cannot go back; a failed seek would also lose the count of what has been read.
    if (newPosition < getPosition())
        return false;

    char skipped[4096];

    while (getPosition() < newPosition)
    {
        const auto numToSkip = static_cast<int> (juce::jmin<juce::int64> (sizeof (skipped), newPosition - getPosition()));

        if (read (skipped, numToSkip) < numToSkip)
            return false;
    }

    return true;
}
