/*
 * Checks that the editor's knobs line up with the painted background artwork, both on the plain
 * panel and on the panel with the beat ticks drawn over it. It builds the real processor's editor,
 * finds its EditorBase content and collects the sliders that are direct children. For each knob it
 * walks the start, middle and end of the rotary arc. At two distances from the knob's centre it
 * reads a background pixel and tests it against colour thresholds.
 */
#include "editor/EditorBase.h"
#include "processor/AurelithAudioProcessor.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
juce::Image decode (const char* data, int size)
{
    // Gives an invalid image when the data cannot be decoded; the background is checked for that
    // before use.
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// The panel with the beat ticks drawn over it, as the editor shows it while beat sync is on.
juce::Image withBeatTicks (const juce::Image& background)
{
    // A copy is needed because JUCE images share pixel data, and drawing on the original would
    // change the background the other panel compares against.
    auto image = background.createCopy();
    juce::Graphics g (image);
    g.drawImageAt (decode (BinaryData::Beat_Ticks_png, BinaryData::Beat_Ticks_pngSize), 656, 461);
    return image;
}

bool isScaleMark (juce::Colour c)
{
    // Wants a warm, bright pixel. For example (230, 160, 100) passes, because 230 > 200, 160 > 140
    // and 230 > 100 + 80.
    return c.getRed() > 200 && c.getGreen() > 140 && c.getRed() > c.getBlue() + 80;
}

bool isLightCap (juce::Colour c)
{
    return c.getPerceivedBrightness() > 0.7f;
}

std::vector<juce::Slider*> knobsOf (juce::Component& content)
{
    std::vector<juce::Slider*> knobs;

    // Only direct children are collected; sliders nested inside other components are not counted.
    for (auto* child : content.getChildren())
        if (auto* knob = dynamic_cast<juce::Slider*> (child))
            knobs.push_back (knob);

    return knobs;
}
} // namespace

// Each knob's pointer stands on a light cap, and the scale marks both ends and the middle of the arc it turns over.
TEST (ArtworkLayout, EveryKnobHasItsCapUnderThePointerAndScaleMarksWhereItsArcEndsAndCentres)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto background = decode (BinaryData::Aurelith_png, BinaryData::Aurelith_pngSize);
    ASSERT_TRUE (background.isValid());
    const auto beatPanel = withBeatTicks (background);

    AurelithAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    EditorBase* content = nullptr;
    // If several children were EditorBase, the last one would be used.
    for (auto* child : editor->getChildren())
        if (auto* base = dynamic_cast<EditorBase*> (child))
            content = base;

    ASSERT_NE (content, nullptr);
    const auto knobs = knobsOf (*content);
    // The exact count guards against knobs being added or lost without the artwork being checked.
    ASSERT_EQ (knobs.size(), 14u);

    for (auto* knob : knobs)
    {
        SCOPED_TRACE (knob->getName().toStdString());
        const auto centre = knob->getBounds().toFloat().getCentre();
        const auto rotary = knob->getRotaryParameters();

        for (const auto& panel : { background, beatPanel })
            for (const float proportion : { 0.0f, 0.5f, 1.0f })
            {
                SCOPED_TRACE (proportion);
                // Interpolates along the rotary range, so proportion 0.5 gives the angle halfway
                // between the start and end angles.
                const auto angle = rotary.startAngleRadians + proportion * (rotary.endAngleRadians - rotary.startAngleRadians);
                // For a knob 100 px wide the mark is sampled 53 px from the centre, just past its
                // 50 px half-width, and the cap 30 px from the centre, inside it.
                const auto mark = centre.getPointOnCircumference (0.53f * (float) knob->getWidth(), angle).roundToInt();
                const auto cap = centre.getPointOnCircumference (0.3f * (float) knob->getWidth(), angle).roundToInt();

                EXPECT_TRUE (isScaleMark (panel.getPixelAt (mark.x, mark.y))) << "no scale mark at " << mark.toString();
                EXPECT_TRUE (isLightCap (panel.getPixelAt (cap.x, cap.y))) << "no light cap at " << cap.toString();
            }
    }

    // Releases the editor explicitly while the processor and the GUI initialiser are still alive.
    editor.reset();
}
