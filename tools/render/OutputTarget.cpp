#include "tools/render/OutputTarget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const char* describeKind (mode_t mode)
    {
        if (S_ISDIR (mode))  return "a folder";
        if (S_ISCHR (mode))  return "a character device";
        if (S_ISBLK (mode))  return "a block device";
        if (S_ISFIFO (mode)) return "a FIFO";
        if (S_ISSOCK (mode)) return "a socket";
        return "not a regular file";
    }

    juce::String describeError (int code) { return juce::String::fromUTF8 (std::strerror (code)); }

    juce::String pathOf (const juce::File& file) { return file.getFullPathName(); }

    // The mode bits stop root too, who may write anything: a file or folder that its owner
    // has made read-only is not written into.
    bool isWritable (const juce::File& file, const struct stat& info)
    {
        return (info.st_mode & S_IWUSR) != 0 && access (pathOf (file).toRawUTF8(), W_OK) == 0;
    }

    // The longest file name, in bytes, that the folder's file system takes.
    size_t maxNameBytes (const juce::File& folder)
    {
        const auto limit = pathconf (pathOf (folder).toRawUTF8(), _PC_NAME_MAX);
        return limit > 0 ? static_cast<size_t> (limit) : 255;
    }

    // Cuts UTF-8 text to at most the given bytes, at the start of a character.
    std::string firstBytes (const std::string& text, size_t maxBytes)
    {
        if (text.size() <= maxBytes)
            return text;

        auto end = maxBytes;

        while (end > 0 && (static_cast<unsigned char> (text[end]) & 0xc0) == 0x80)
            --end;

        return text.substr (0, end);
    }

    /** A hidden name beside the target that shows whose render it is: its name, a marker and a
        random part, then its extension. The target's name is shortened to keep the whole within
        the file system's limit; an extension too long to keep is dropped. */
    juce::String temporaryName (const juce::File& target, juce::int64 randomPart, size_t maxBytes)
    {
        const auto marker = "_temp" + juce::String::toHexString (randomPart).paddedLeft ('0', 16);
        const auto fixedBytes = 1 + marker.getNumBytesAsUTF8();
        auto extension = target.getFileExtension().toStdString();

        if (fixedBytes + extension.size() > maxBytes)
            extension.clear();

        const auto stemBytes = maxBytes > fixedBytes + extension.size() ? maxBytes - fixedBytes - extension.size() : 0;
        const auto stem = firstBytes (target.getFileNameWithoutExtension().toStdString(), stemBytes);
        return "." + juce::String::fromUTF8 (stem.c_str()) + marker + juce::String::fromUTF8 (extension.c_str());
    }
}

OutputTarget::~OutputTarget()
{
    if (temporary != juce::File())
        unlink (pathOf (temporary).toRawUTF8());
}

juce::String OutputTarget::check (const juce::File& inputFile)
{
    struct stat inputInfo {};
    input = inputFile;
    inputKnown = stat (pathOf (inputFile).toRawUTF8(), &inputInfo) == 0;
    inputDevice = inputInfo.st_dev;
    inputInode = inputInfo.st_ino;
    return inspect();
}

juce::String OutputTarget::inspect()
{
    const auto path = pathOf (output);
    struct stat info;
    target = output;
    replacing = false;

    if (lstat (path.toRawUTF8(), &info) != 0)
    {
        if (const auto code = errno; code != ENOENT)
            return "cannot look at the output " + describe (output) + ": " + describeError (code);
    }
    else if (S_ISLNK (info.st_mode))
    {
        if (stat (path.toRawUTF8(), &info) != 0)
        {
            const auto code = errno;
            return "the output " + describe (output) + " is a symbolic link to nothing" + (code == ENOENT ? juce::String() : ": " + describeError (code));
        }

        if (! S_ISREG (info.st_mode))
            return "the output " + describe (output) + " is a symbolic link to " + describeKind (info.st_mode) + "; only a regular file is replaced";

        char* resolved = realpath (path.toRawUTF8(), nullptr);

        if (resolved == nullptr)
        {
            const auto code = errno;
            return "cannot follow the link " + describe (output) + ": " + describeError (code);
        }

        target = juce::File (juce::String::fromUTF8 (resolved));
        std::free (resolved);
        replacing = true;
    }
    else if (! S_ISREG (info.st_mode))
    {
        return "the output " + describe (output) + " is " + describeKind (info.st_mode) + "; only a regular file is replaced";
    }
    else
    {
        replacing = true;
    }

    if (replacing)
    {
        if (! isWritable (target, info))
            return "the output " + describe (output) + " is read-only; it is left as it is";

        replacedMode = info.st_mode & 0777;
        replacedOwner = info.st_uid;
        replacedGroup = info.st_gid;
        replacedDevice = info.st_dev;
        replacedInode = info.st_ino;
    }

    const auto folder = target.getParentDirectory();
    struct stat folderInfo;

    if (stat (pathOf (folder).toRawUTF8(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode))
        return "no such folder: " + describe (folder);

    if (! isWritable (folder, folderInfo))
        return "the output " + describe (output) + " is in a read-only folder, " + describe (folder);

    // A link or a second name of the input would have the render replace what it reads.
    if (replacing && inputKnown && replacedDevice == inputDevice && replacedInode == inputInode)
        return "the output " + describe (output) + " is the input file " + describe (input);

    return {};
}

juce::String OutputTarget::createTemporary()
{
    const auto folder = target.getParentDirectory();
    const auto maxBytes = maxNameBytes (folder);
    juce::Random random;

    // A new name each time, in case another program took one.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder.getChildFile (temporaryName (target, random.nextInt64(), maxBytes));
        const auto fd = open (pathOf (candidate).toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0)
        {
            close (fd);
            temporary = candidate;
            return {};
        }

        if (const auto code = errno; code != EEXIST)
            return "cannot write beside the output " + describe (output) + ": " + describeError (code);
    }

    return "cannot write beside the output " + describe (output) + ": no free temporary name";
}

juce::String OutputTarget::commit()
{
    // The output may have changed while the render ran.
    if (auto error = inspect(); error.isNotEmpty())
        return error;

    if (replacing)
    {
        const auto temporaryPath = pathOf (temporary);
        const auto* rawPath = temporaryPath.toRawUTF8();

        // Root replacing someone's file gives it back to them; anyone else keeps its group if
        // they may. Where neither is allowed, the new file is the user's own.
        [[maybe_unused]] const bool ownerKept = (replacedOwner == geteuid() && replacedGroup == getegid())
                                                || chown (rawPath, replacedOwner, replacedGroup) == 0
                                                || chown (rawPath, static_cast<uid_t> (-1), replacedGroup) == 0;

        if (chmod (rawPath, replacedMode) != 0)
        {
            const auto code = errno;
            return "cannot set the permissions of " + describe (temporary) + ": " + describeError (code);
        }
    }

    if (rename (pathOf (temporary).toRawUTF8(), pathOf (target).toRawUTF8()) != 0)
    {
        const auto code = errno;
        return "cannot replace " + describe (output) + ": " + describeError (code);
    }

    temporary = juce::File();
    return {};
}
