/*
 * Draws the editor's look-and-feel classes straight into images, without an editor, and checks
 * pixels. The RotaryTick tests cover the pointer bar along the knob arc and its shadow. The
 * EditorTextButton tests cover label text, the popup menu font and item sizes, the combo box shape
 * and popup menu items. Each test sets the colours it measures against and paints into a cleared
 * ARGB image or a component snapshot. It then compares sampled pixels, or the box around inked
 * pixels, with values worked out from the same colours and the embedded font. Components given a
 * look have it removed before the test ends.
 */
#include "EditorTestSupport.h"

#include "editor/EditorTextButton.h"
#include "editor/RotaryTick.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
// These are the same start and end angles EditorWindowTest expects on the editor's knobs, in
// radians clockwise from 12 o'clock.
constexpr float startAngle = 3.7524579f;
constexpr float endAngle = 8.8139124f;

/** Darkness of the pixel at the given angle (clockwise from 12 o'clock) and distance from the centre. */
float darknessAt (const juce::Image& image, float angle, float radius)
{
    // The centre is taken from the width alone, so the image must be square.
    const auto centre = (float) image.getWidth() / 2.0f;
    const auto x = centre + radius * std::sin (angle);
    const auto y = centre - radius * std::cos (angle);
    const auto pixel = image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    // Alpha times darkness: a clear pixel scores 0 and an opaque black one 1, so a faint shadow or
    // antialiased edge scores low.
    return pixel.getFloatAlpha() * (1.0f - pixel.getBrightness());
}

juce::Image drawKnob (float proportion)
{
    // Thumb and track are set to dark colours, so a drawn pointer scores high in darknessAt.
    RotaryTick look;
    look.setColour (juce::Slider::thumbColourId, juce::Colour (0xff404040));
    look.setColour (juce::Slider::trackColourId, juce::Colour (0xff000000));
    juce::Slider slider;
    // Cleared to transparent, so any pixel the look leaves untouched scores 0.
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
    // The angle is interpolated along the arc: proportion 0.5 lands halfway between start and end.
    const auto angle = startAngle + proportion * (endAngle - startAngle);

    // The bar reaches from 15 % to 45 % of the knob's size out from the centre.
    for (auto radius : { 0.2f * 140.0f, 0.3f * 140.0f, 0.4f * 140.0f })
        EXPECT_GT (darknessAt (image, angle, radius), 0.7f) << radius;

    // At 5 % of 140, i.e. 7 px from the centre, the pixel must be clear.
    EXPECT_EQ (darknessAt (image, angle, 0.05f * 140.0f), 0.0f) << "no knob body";
    // Half a turn away, at the bar's middle radius, nothing may be drawn either.
    EXPECT_EQ (darknessAt (image, angle + juce::MathConstants<float>::pi, 0.3f * 140.0f), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (ArcPositions, KnobPointerTest, ::testing::Values (0.0f, 0.25f, 0.5f, 1.0f));

TEST (KnobPointerTest, ShadowsFallTowardsTheLowerRight)
{
    // Pointing at 3 o'clock: the shadow shows below the bar, none above it.
    const auto image = drawKnob ((juce::MathConstants<float>::halfPi + juce::MathConstants<float>::twoPi - startAngle)
                                 / (endAngle - startAngle));
    // The proportion reaches 3 o'clock as halfPi plus twoPi because the arc runs past 2π. x is 0.3
    // × 140 = 42 px right of centre, at 112, and the rows 9 px below and above the centre line are
    // compared.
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
    // The label asks for an 8-point font, yet the look must still fill the 60 px height.
    label.setFont (juce::Font (8.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setBounds (0, 0, 200, 60);

    const auto image = label.createComponentSnapshot (label.getLocalBounds());
    // top starts at the image height and bottom at 0, so the first inked row sets both.
    int top = image.getHeight(), bottom = 0;
    // A two-pixel border is skipped on every side, so only the text is measured.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 2; x < image.getWidth() - 2; ++x)
            if (y > 1 && y < image.getHeight() - 2 && image.getPixelAt (x, y).getAlpha() > 128)
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    // Capital letters of a font at the text area's height span well over half of it.
    EXPECT_GT (bottom - top, 30);
    // The look is detached so the label keeps no pointer to it.
    label.setLookAndFeel (nullptr);
}

TEST (EditorTextButtonTest, MenuFontIsEmbeddedAndItemsGrowWithTheirHeight)
{
    EditorTextButton look;
    const auto font = look.getPopupMenuFont();
    // The typeface is the embedded one that MenuItemTest builds from BinaryData.
    EXPECT_EQ (font.getTypefaceName(), "Doppio One");
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);

    int width = 0, height = 0;
    // -1 is passed as the standard item height; the resulting 26 px is the usual height
    // MenuItemTest draws at.
    look.getIdealPopupMenuItemSize ("Church Ambience", false, -1, width, height);
    EXPECT_EQ (height, 26);
    // The width must exceed the bare text width, leaving room beyond the string.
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
        // All four button-area values are zero, so only the box body is painted.
        look.drawComboBox (g, 128, 38, false, 0, 0, 0, 0, box);
    }

    // A partly clear corner pixel shows the rounding.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << "rounded top-left corner";
    // The other corners and the edges carry the background and no outline colour.
    const juce::Colour background (0xffe3e3d7);
    for (auto point : { juce::Point<int> (127, 0), juce::Point<int> (0, 37), juce::Point<int> (127, 37),
                        juce::Point<int> (64, 0), juce::Point<int> (64, 37), juce::Point<int> (0, 19) })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        // The other corners must be nearly opaque, so square. Their brightness must also lie
        // within 0.02 of the fill, which an outline in another colour would break.
        EXPECT_GT (pixel.getAlpha(), 0xf0) << point.toString();
        EXPECT_NEAR (pixel.getPerceivedBrightness(), background.getPerceivedBrightness(), 0.02f) << point.toString();
    }

    box.setLookAndFeel (nullptr);
}
} // namespace

namespace
{
struct MenuItemCase
{
    const char* label;
    bool highlighted, active;
    int height;
};

// Uses each case's label as the test name, so labels must stay valid identifiers.
std::string menuItemName (const ::testing::TestParamInfo<MenuItemCase>& param) { return param.param.label; }
// Lets failure messages name the case and its height.
void PrintTo (const MenuItemCase& c, std::ostream* os) { *os << c.label << ", " << c.height << " high"; }

class MenuItemTest : public ::testing::TestWithParam<MenuItemCase>
{
};

/** How far a pixel has moved from the item's ground towards its text colour, 0 to 1. */
float inkOf (juce::Colour pixel, juce::Colour ground, juce::Colour text)
{
    // Only red and green are compared. For a highlighted item, with a white ground and text
    // 0xffff2828, red differs by 0 and green by 215, so span is 215. A pixel with green 147 then
    // scores 108/215, about 0.5.
    const auto span = std::abs ((float) text.getGreen() - (float) ground.getGreen()) + std::abs ((float) text.getRed() - (float) ground.getRed());
    const auto moved = std::abs ((float) pixel.getGreen() - (float) ground.getGreen()) + std::abs ((float) pixel.getRed() - (float) ground.getRed());
    return moved / span;
}

TEST_P (MenuItemTest, TextInTheEmbeddedFontAtNineTenthsOfTheItemInTheTableColours)
{
    const auto& c = GetParam();
    EditorTextButton look;
    // The highlight fill is opaque white, while plain items keep a clear ground.
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffffffff));
    look.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff500000));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffff2828));

    const juce::String text ("Hall Bright");
    const juce::Rectangle<int> area (0, 0, 400, c.height);
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        // Drawn as a non-separator, unticked item with no submenu, shortcut or icon.
        look.drawPopupMenuItem (g, area, false, c.active, c.highlighted, false, false, text, {}, nullptr, nullptr);
    }

    // The outermost pixel ring stays clear; a highlighted item fills the rest in the highlight colour.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (399, c.height - 1).getAlpha(), 0);
    // A plain item leaves its ground fully clear.
    const auto ground = c.highlighted ? juce::Colour (0xffffffff) : juce::Colour (0x00000000);
    EXPECT_EQ (image.getPixelAt (1, 1), ground);
    EXPECT_EQ (image.getPixelAt (398, c.height - 2), ground);

    const auto textColour = c.highlighted ? juce::Colour (0xffff2828) : juce::Colour (0xff500000);
    // Inactive items are expected at 30 % opacity.
    const auto opacity = c.active ? 1.0f : 0.3f;

    // The text's strongest pixel is the text colour at the item's opacity, over the ground.
    juce::Colour strongest = ground;
    juce::Rectangle<int> ink;

    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // On a white ground alpha tells nothing, so highlighted items measure ink by colour;
            // on a clear ground, alpha alone measures it.
            const auto amount = c.highlighted ? inkOf (pixel, ground, textColour) : pixel.getFloatAlpha();

            if (amount > (c.highlighted ? inkOf (strongest, ground, textColour) : strongest.getFloatAlpha()))
                strongest = pixel;

            // Half the item's opacity is the cut-off for the ink box, so faint antialiased edges
            // stay outside it.
            if (amount >= 0.5f * opacity)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }

    // For a highlighted inactive item, white moved 30 % towards 0xffff2828 gives red 255 and green
    // and blue of about 190.
    const auto expected = ground.isTransparent() ? textColour.withMultipliedAlpha (opacity)
                                                 : ground.interpolatedWith (textColour, opacity);
    EXPECT_NEAR (strongest.getAlpha(), expected.getAlpha(), 3);
    EXPECT_NEAR (strongest.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (strongest.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (strongest.getBlue(), expected.getBlue(), 3);

    // Its shapes are those of the embedded typeface at 0.9 of the item's height, left after the icon strip.
    const juce::Font embedded (juce::Typeface::createSystemTypefaceFor (BinaryData::DoppioOneRegular_ttf,
                                                                        (size_t) BinaryData::DoppioOneRegular_ttfSize));
    juce::GlyphArrangement glyphs;
    // 0.9 of 26 gives 23.4 px glyphs, and 0.9 of 48 gives 43.2 px.
    glyphs.addLineOfText (embedded.withHeight (0.9f * (float) c.height), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto shapes = outline.getBounds();

    EXPECT_NEAR ((float) ink.getWidth(), shapes.getWidth(), 2.0f) << ink.toString();
    EXPECT_NEAR ((float) ink.getHeight(), shapes.getHeight(), 2.0f) << ink.toString();
    // The text must start after the clear ring and a square strip 0.9 of the height wide. For 26
    // px, that is 1 + 23 = 24 px plus the glyphs' own left offset.
    EXPECT_NEAR ((float) ink.getX(), 1.0f + (float) juce::roundToInt (0.9f * (float) c.height) + shapes.getX(), 2.0f);
}

// The tall case checks that the text and the strip both scale with the item height.
INSTANTIATE_TEST_SUITE_P (Items, MenuItemTest,
                          ::testing::Values (MenuItemCase { "plain", false, true, 26 },
                                             MenuItemCase { "highlighted", true, true, 26 },
                                             MenuItemCase { "inactive", false, false, 26 },
                                             MenuItemCase { "highlightedInactive", true, false, 26 },
                                             MenuItemCase { "tall", false, true, 48 }),
                          menuItemName);
} // namespace
