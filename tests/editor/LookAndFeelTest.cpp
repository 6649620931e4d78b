#include "editor/EditorTextButton.h"
#include "editor/RotaryTick.h"

#include <gtest/gtest.h>

namespace
{
constexpr float startAngle = 3.7524579f;
constexpr float endAngle = 8.8139124f;

/** Darkness of the pixel at the given angle (clockwise from 12 o'clock) and distance from the centre. */
float darknessAt (const juce::Image& image, float angle, float radius)
{
    const auto centre = (float) image.getWidth() / 2.0f;
    const auto x = centre + radius * std::sin (angle);
    const auto y = centre - radius * std::cos (angle);
    const auto pixel = image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    return pixel.getFloatAlpha() * (1.0f - pixel.getBrightness());
}

juce::Image drawKnob (float proportion)
{
    RotaryTick look;
    look.setColour (juce::Slider::thumbColourId, juce::Colour (0xff404040));
    look.setColour (juce::Slider::trackColourId, juce::Colour (0xff000000));
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 140, 140, true);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, 140, 140, proportion, startAngle, endAngle, slider);
    return image;
}

class KnobPointerTest : public ::testing::TestWithParam<float>
{
};

TEST_P (KnobPointerTest, PointsAlongItsArcAndDrawsNothingElse)
{
    const auto proportion = GetParam();
    const auto image = drawKnob (proportion);
    const auto angle = startAngle + proportion * (endAngle - startAngle);

    // The bar reaches from 15 % to 45 % of the knob's size out from the centre.
    for (auto radius : { 0.2f * 140.0f, 0.3f * 140.0f, 0.4f * 140.0f })
        EXPECT_GT (darknessAt (image, angle, radius), 0.7f) << radius;

    EXPECT_EQ (darknessAt (image, angle, 0.05f * 140.0f), 0.0f) << "no knob body";
    EXPECT_EQ (darknessAt (image, angle + juce::MathConstants<float>::pi, 0.3f * 140.0f), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (ArcPositions, KnobPointerTest, ::testing::Values (0.0f, 0.25f, 0.5f, 1.0f));

TEST (KnobPointerTest, ShadowsFallTowardsTheLowerRight)
{
    // Pointing at 3 o'clock: the shadow shows below the bar, none above it.
    const auto image = drawKnob ((juce::MathConstants<float>::halfPi + juce::MathConstants<float>::twoPi - startAngle)
                                 / (endAngle - startAngle));
    const auto x = 70 + (int) (0.3f * 140.0f);
    EXPECT_GT (image.getPixelAt (x, 70 + 9).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (x, 70 - 9).getAlpha(), 0);
}

TEST (EditorTextButtonTest, LabelTextFillsItsAreaWhateverTheLabelFont)
{
    EditorTextButton look;
    juce::Label label;
    label.setLookAndFeel (&look);
    label.setText ("Hall", juce::dontSendNotification);
    label.setFont (juce::Font (8.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setBounds (0, 0, 200, 60);

    const auto image = label.createComponentSnapshot (label.getLocalBounds());
    int top = image.getHeight(), bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 2; x < image.getWidth() - 2; ++x)
            if (y > 1 && y < image.getHeight() - 2 && image.getPixelAt (x, y).getAlpha() > 128)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // Capital letters of a font at the text area's height span well over half of it.
    EXPECT_GT (bottom - top, 30);
    label.setLookAndFeel (nullptr);
}

TEST (EditorTextButtonTest, MenuFontIsEmbeddedAndItemsGrowWithTheirHeight)
{
    EditorTextButton look;
    const auto font = look.getPopupMenuFont();
    EXPECT_EQ (font.getTypefaceName(), "Doppio One");
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);

    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ("Church Ambience", false, -1, width, height);
    EXPECT_EQ (height, 26);
    EXPECT_GT (width, font.getStringWidth ("Church Ambience"));
}

TEST (EditorTextButtonTest, ComboBoxHasNoOutlineAndOnlyItsTopLeftCornerRounded)
{
    EditorTextButton look;
    look.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffe3e3d7));
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 128, 38);
    juce::Image image (juce::Image::ARGB, 128, 38, true);
    {
        juce::Graphics g (image);
        look.drawComboBox (g, 128, 38, false, 0, 0, 0, 0, box);
    }

    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded top-left corner";
    // The other corners and the edges carry the background and no outline colour.
    const juce::Colour background (0xffe3e3d7);
    for (auto point : { juce::Point<int> (127, 0), juce::Point<int> (0, 37), juce::Point<int> (127, 37),
                        juce::Point<int> (64, 0), juce::Point<int> (64, 37), juce::Point<int> (0, 19) })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        EXPECT_GT (pixel.getAlpha(), 0xf0) << point.toString();
        EXPECT_NEAR (pixel.getPerceivedBrightness(), background.getPerceivedBrightness(), 0.02f) << point.toString();
    }

    box.setLookAndFeel (nullptr);
}
} // namespace
