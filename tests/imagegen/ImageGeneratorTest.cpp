/*
 * Runs the image generator executable as a child process and compares what it writes with the
 * committed images in the resources folder. Each run gets a fresh temporary folder holding only
 * the font it needs. Two runs must produce byte-identical PNGs that also match the committed ones.
 * A run without the font must fail and write nothing.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Its path comes from a build definition, the same folder the generator is pointed at to refresh
// the committed images.
const juce::File committed { AURELITH_RESOURCES_DIR };

// Returns -1 when the process cannot start or runs past 120000 ms, at which point it is killed.
// Otherwise it returns the process's exit code.
int runGenerator (const juce::File& folder)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { AURELITH_IMAGEGEN_PATH, folder.getFullPathName() }))
        return -1;

    if (! process.waitForProcessToFinish (120000))
    {
        process.kill();
        return -1;
    }

    return static_cast<int> (process.getExitCode());
}

// The temporary file only names a path, so a directory is created there before the font is copied
// in.
juce::File folderWithFont (const juce::TemporaryFile& temp)
{
    const auto folder = temp.getFile();
    folder.createDirectory();
    committed.getChildFile ("DoppioOne-Regular.ttf").copyFileTo (folder.getChildFile ("DoppioOne-Regular.ttf"));
    return folder;
}
} // namespace

TEST (ImageGenerator, RedrawsEveryCommittedImageByteForByteOnEveryRun)
{
    const juce::TemporaryFile first, second;
    ASSERT_EQ (runGenerator (folderWithFont (first)), 0);
    ASSERT_EQ (runGenerator (folderWithFont (second)), 0);

    const auto drawn = first.getFile().findChildFiles (juce::File::findFiles, false, "*.png");
    // Compares counts at the top level only, so a missing or extra image fails here even though
    // the loop below only walks what was drawn.
    EXPECT_EQ (drawn.size(), committed.findChildFiles (juce::File::findFiles, false, "*.png").size());

    for (const auto& file : drawn)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_TRUE (file.hasIdenticalContentTo (second.getFile().getChildFile (file.getFileName())));
        EXPECT_TRUE (file.hasIdenticalContentTo (committed.getChildFile (file.getFileName())))
            << "the committed image is not what the generator draws: run aurelith-imagegen resources/";
    }

    first.getFile().deleteRecursively();
    second.getFile().deleteRecursively();
}

TEST (ImageGenerator, FailsWithoutTheFontAndWritesNothing)
{
    const juce::TemporaryFile temp;
    temp.getFile().createDirectory();

    EXPECT_NE (runGenerator (temp.getFile()), 0);
    // Files only are counted; since no font was copied, any file here came from the generator.
    EXPECT_EQ (temp.getFile().getNumberOfChildFiles (juce::File::findFiles), 0);
    temp.getFile().deleteRecursively();
}
