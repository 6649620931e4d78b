/*
 * Generates the editor's images as PNG files. main takes one argument, the folder, loads a font
 * file from it, builds an ArtworkPainter with that font and writes each named image back into the
 * same folder. Every image is painted before any is written, and the first write that fails stops
 * the run with status 1.
 */
#include "tools/imagegen/ArtworkPainter.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so without this delete an old, longer image
    // would keep its bytes behind the new ones.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    // Status 2 marks wrong usage, apart from status 1 for a failed read or write.
    if (argc != 2)
    {
        std::cerr << "usage: aurelith-imagegen OUTPUT_DIR   (the folder that holds DoppioOne-Regular.ttf)\n";
        return 2;
    }

    // getChildFile also accepts an absolute path, so only a relative argument is taken from the
    // working directory.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::MemoryBlock fontData;

    if (! folder.getChildFile ("DoppioOne-Regular.ttf").loadFileAsData (fontData))
    {
        std::cerr << "cannot read DoppioOne-Regular.ttf in " << folder.getFullPathName() << "\n";
        return 1;
    }

    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    if (typeface == nullptr)
    {
        std::cerr << "DoppioOne-Regular.ttf is not a usable font\n";
        return 1;
    }

    const ArtworkPainter painter (typeface);

    const std::pair<const char*, juce::Image> images[] = {
        { "Aurelith.png", painter.background() },
        { "Beat_Ticks.png", painter.beatTicks() },
        { "BPM_Off.png", painter.bpmButton (false) },
        { "BPM_On.png", painter.bpmButton (true) },
        { "CrossFeed_Off.png", painter.bounceButton (false) },
        { "CrossFeed_On.png", painter.bounceButton (true) },
        { "Dry_Off.png", painter.dryButton (false) },
        { "Dry_On.png", painter.dryButton (true) },
        { "LR_Cross_Off.png", painter.lrCrossButton (false) },
        { "LR_Cross_On.png", painter.lrCrossButton (true) },
        { "MenuOff.png", painter.menuButton (false) },
        { "MenuOn.png", painter.menuButton (true) },
        { "Meter.png", painter.meterStrip (false) },
        { "Meter_Clipped.png", painter.meterStrip (true) },
        { "PresetDown_Off.png", painter.presetButton (false, false) },
        { "PresetDown_On.png", painter.presetButton (false, true) },
        { "PresetUp_Off.png", painter.presetButton (true, false) },
        { "PresetUp_On.png", painter.presetButton (true, true) },
    };

    for (const auto& [name, image] : images)
        if (! writePng (image, folder.getChildFile (name)))
            return 1;

    return 0;
}
