#include "EditorTestSupport.h"

#include <BinaryData.h>

using namespace EditorTest;

namespace
{
juce::Image decode (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** The editor as it draws itself (without the OpenGL display) at the given window height. */
juce::Image snapshot (AurelithAudioProcessor& processor, int windowHeight)
{
    processor.uiHeight = windowHeight;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    return editor->createComponentSnapshot (editor->getLocalBounds());
}

struct Knob
{
    const char* name;
    int x, y;
};

// The thirteen knobs on show while beat sync is off (the beat knob shares the echo knob's place).
constexpr Knob knobs[] = {
    { "parHighCut", 26, 475 },      { "parHighDamp", 218, 475 }, { "parDecay", 442, 475 },
    { "parEchoDelay", 666, 475 },   { "parEchoFeedback", 858, 475 }, { "parEchoGain", 858, 675 },
    { "parLowCut", 26, 675 },       { "parLowDamp", 218, 675 },  { "parSpread", 442, 675 },
    { "parPitch", 218, 875 },       { "parAurDelay", 442, 875 }, { "parDry", 666, 875 },
    { "parWet", 858, 875 },
};

class EditorSnapshotPlaces : public ::testing::TestWithParam<int>
{
};

// Each control must show on the background at its own place, at whatever size the window has:
// pointers, the category box, the program name; the OpenGL display is not in the snapshot.
TEST_P (EditorSnapshotPlaces, ControlsAreDrawnWhereTheLayoutPutsThem)
{
    const auto windowHeight = GetParam();
    AurelithAudioProcessor processor;

    // Every knob at the middle of its travel points straight up.
    for (const auto& knob : knobs)
        setNormalisedValue (processor, knob.name, 0.5f);

    const auto image = snapshot (processor, windowHeight);
    const auto background = decode (BinaryData::Aurelith_png, BinaryData::Aurelith_pngSize);
    const auto scale = (float) image.getWidth() / 1024.0f;
    ASSERT_EQ (image.getHeight(), windowHeight);

    auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale)); };

    for (const auto& knob : knobs)
    {
        SCOPED_TRACE (knob.name);
        const auto centreX = knob.x + 70, centreY = knob.y + 70;

        // The knob's face is light in the artwork; the pointer darkens it above the centre only.
        ASSERT_GT (background.getPixelAt (centreX, centreY - 42).getBrightness(), 0.6f);
        ASSERT_GT (background.getPixelAt (centreX, centreY + 42).getBrightness(), 0.6f);
        EXPECT_LT (at (centreX, centreY - 42).getBrightness(), 0.35f);
        EXPECT_GT (at (centreX, centreY + 42).getBrightness(), 0.6f);
    }

    // The category box fills its place, black in the artwork, in its own light colour.
    const juce::Colour boxColour (0xffe3e3d7);
    for (auto point : { juce::Point<int> (444, 1124), juce::Point<int> (444, 1150), juce::Point<int> (545, 1124) })
    {
        SCOPED_TRACE (point.toString());
        ASSERT_LT (background.getPixelAt (point.x, point.y).getBrightness(), 0.1f);
        const auto pixel = at (point.x, point.y);
        EXPECT_NEAR (pixel.getRed(), boxColour.getRed(), 6);
        EXPECT_NEAR (pixel.getGreen(), boxColour.getGreen(), 6);
        EXPECT_NEAR (pixel.getBlue(), boxColour.getBlue(), 6);
    }

    // The program name is written in dark red, centred in its label.
    const juce::Rectangle<int> label (36, 1118, 386, 40);
    int redPixels = 0;
    double sumX = 0.0;

    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
        {
            const auto pixel = at (x, y);
            if (pixel.getRed() > 100 && pixel.getGreen() < 40 && pixel.getBlue() < 40)
            {
                ++redPixels;
                sumX += x;
            }
        }

    EXPECT_GT (redPixels, 600);
    EXPECT_NEAR (sumX / juce::jmax (1, redPixels), (double) label.getCentreX(), 12.0);
}

INSTANTIATE_TEST_SUITE_P (WindowHeights, EditorSnapshotPlaces, ::testing::Values (1200, 600));

struct ButtonPicture
{
    const char* name;
    juce::Rectangle<int> bounds;
    const void* image;
    int imageSize;
};

// At full size every image button but the bounce button (whose image is scaled to its bounds)
// shows its picture pixel for pixel: the on picture for switches that are on.
TEST (EditorSnapshotTest, ButtonsShowTheirPicturesAtTheirPlaces)
{
    AurelithAudioProcessor processor;
    setNormalisedValue (processor, "parLRCross", 1.0f);
    setNormalisedValue (processor, "parMono", 0.0f);
    setNormalisedValue (processor, "parDryToggle", 1.0f);
    setNormalisedValue (processor, "parBeats", 0.0f);
    const auto image = snapshot (processor, 1200);
    ASSERT_EQ (image.getWidth(), 1024);

    const ButtonPicture buttons[] = {
        { "parLRCross", { 76, 862, 128, 90 }, BinaryData::LR_Cross_On_png, BinaryData::LR_Cross_On_pngSize },
        { "parMono", { 76, 958, 128, 90 }, BinaryData::LR_Cross_Off_png, BinaryData::LR_Cross_Off_pngSize },
        { "parDryToggle", { 768, 1016, 72, 60 }, BinaryData::Dry_On_png, BinaryData::Dry_On_pngSize },
        { "parBeats", { 694, 652, 96, 64 }, BinaryData::BPM_Off_png, BinaryData::BPM_Off_pngSize },
        { "menuButton", { 724, 1114, 128, 52 }, BinaryData::MenuOff_png, BinaryData::MenuOff_pngSize },
        { "presetUp", { 668, 1120, 40, 40 }, BinaryData::PresetUp_Off_png, BinaryData::PresetUp_Off_pngSize },
        { "presetDown", { 618, 1120, 40, 40 }, BinaryData::PresetDown_Off_png, BinaryData::PresetDown_Off_pngSize },
    };

    for (const auto& button : buttons)
    {
        SCOPED_TRACE (button.name);
        const auto picture = decode (button.image, button.imageSize);
        ASSERT_EQ (picture.getBounds(), button.bounds.withZeroOrigin());
        int opaque = 0, matching = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (const auto expected = picture.getPixelAt (x, y); expected.getAlpha() == 255)
                {
                    ++opaque;
                    matching += image.getPixelAt (button.bounds.getX() + x, button.bounds.getY() + y) == expected ? 1 : 0;
                }

        EXPECT_GT (opaque, picture.getWidth() * picture.getHeight() / 4);
        EXPECT_EQ (matching, opaque);
    }
}
} // namespace
