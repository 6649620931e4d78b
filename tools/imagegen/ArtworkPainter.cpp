/*
 * Paints the plug-in's artwork with JUCE Graphics: a 1024 x 1200 panel, a ring of beat ticks for
 * the echo-delay knob, and the switch, menu, preset-arrow and meter-strip images in their states.
 * Each image method makes its own juce::Image and Graphics. panel layers the display frame, knobs,
 * echo well, meter well and program bar in that order, so later layers cover earlier ones.
 * beatTicks cuts a patch from panel (false), so its ring matches the panel pixel for pixel. The
 * geometry constants below feed both the panel and that patch, so a knob's place or radii must
 * change for both together.
 */
#include "tools/imagegen/ArtworkPainter.h"

namespace
{
// The shared palette, written as ARGB hex values; every painting method below draws from it.
const juce::Colour panelTop { 0xff31251d };
const juce::Colour panelBottom { 0xff1b1410 };
const juce::Colour ink { 0xff0d0907 };
const juce::Colour amber { 0xffe8b45c };
const juce::Colour gold { 0xffffd58a };
const juce::Colour bronze { 0xff9a7648 };
const juce::Colour cream { 0xfff2e6cc };
const juce::Colour ivoryLight { 0xfff6eedb };
const juce::Colour ivoryDark { 0xffc2a77c };
const juce::Colour skirtTop { 0xff6e5339 };
const juce::Colour skirtBottom { 0xff1e150f };
const juce::Colour faceTop { 0xff4a392c };
const juce::Colour faceBottom { 0xff261c15 };
const juce::Colour lampOn { 0xffffc257 };
const juce::Colour lampOff { 0xff4a3426 };
const juce::Colour fieldColour { 0xffe3e3d7 };

// The editor's knobs turn clockwise from 215 to 505 degrees, that is from 7 o'clock over the top to 5 o'clock.
constexpr float arcStart = juce::degreesToRadians (215.0f);
// The end lies past 360 degrees, so interpolating from arcStart rises steadily through the top
// instead of wrapping back to zero.
constexpr float arcEnd = juce::degreesToRadians (505.0f);

// Knob bounds are knobSize square. The cap (63) sits inside the skirt (68), and scale ticks run
// outward from 72, so they clear the skirt by 4 px. Major ticks reach 81 and minor ones 77.
constexpr int knobSize = 140;
constexpr float capRadius = 63.0f;
constexpr float skirtRadius = 68.0f;
constexpr float tickInner = 72.0f;
constexpr float tickOuterMajor = 81.0f;
constexpr float tickOuterMinor = 77.0f;

// The echo-delay knob, where the beat ticks are drawn over the panel while beat sync is on.
const juce::Point<int> echoKnob { 666, 475 };
// Top-left corner of the 161 x 143 patch that beatTicks cuts. The echo knob centres at (736, 545),
// which is (80, 84) inside the patch.
const juce::Point<int> beatTicksOrigin { 656, 461 };

// Where a knob's bounds start, and the label drawn under it; labelShift moves that label sideways
// in pixels.
struct KnobPlace
{
    const char* label;
    int x, y;
    float labelShift;
};

// Knob bounds of the editor's layout; the Dry label moves left of the dry switch at (768, 1016).
const KnobPlace knobPlaces[] = {
    { "High Cut", 26, 475, 0.0f },    { "High Damp", 218, 475, 0.0f },   { "Decay", 442, 475, 0.0f },
    { "Echo Delay", 666, 475, 0.0f }, { "Feedback", 858, 475, 0.0f },    { "Low Cut", 26, 675, 0.0f },
    { "Low Damp", 218, 675, 0.0f },   { "Spread", 442, 675, 0.0f },      { "Echo Gain", 858, 675, 0.0f },
    { "Pitch", 218, 875, 0.0f },      { "Input Delay", 442, 875, 0.0f }, { "Dry", 666, 875, -18.0f },
    { "Wet", 858, 875, 0.0f },
};

// Centre of a knob's square bounds: (26, 475) gives (96, 545).
juce::Point<float> centreOf (int x, int y)
{
    return { (float) x + (float) knobSize * 0.5f, (float) y + (float) knobSize * 0.5f };
}

// Maps 0..1 onto the knob's travel: 0 gives 215 degrees, 0.5 gives 360 degrees (straight up, since
// getPointOnCircumference measures clockwise from 12 o'clock), and 1 gives 505 degrees.
float scaleAngle (float proportion)
{
    return arcStart + proportion * (arcEnd - arcStart);
}

// Strokes a line along a radius, from inner to outer at the given angle, with rounded ends. The
// caller sets the colour first.
void drawRadialTick (juce::Graphics& g, juce::Point<float> centre, float angle, float inner, float outer, float width)
{
    juce::Path tick;
    tick.startNewSubPath (centre.getPointOnCircumference (inner, angle));
    tick.lineTo (centre.getPointOnCircumference (outer, angle));
    g.strokePath (tick, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Meter rows from the top: 0 dB at row 0, one dB every 0.018 of the 177 rows.
juce::Colour meterColour (int row, bool clipped)
{
    // A clipped strip darkens further down by row / 400, so the bottom row 176 is darkened by
    // 0.44.
    if (clipped)
        return juce::Colour (0xffff4b2b).darker ((float) row / 400.0f);

    // One row is 1 / 3.186 dB. Row 19 is -5.96 dB and takes the first colour; row 20 is -6.28 dB
    // and falls through to the second. Row 57 (-17.9 dB) keeps the second, and row 58 (-18.2 dB)
    // reaches the blend.
    const auto dB = -(float) row / (0.018f * 177.0f);

    if (dB > -6.0f)
        return juce::Colour (0xffff5a32);

    if (dB > -18.0f)
        return juce::Colour (0xffffb43c);

    // The blend weight is (dB + 55) / 37, clamped: -18 dB gives 1 (fully the second colour), and
    // -55 dB or lower gives 0. Row 169, at -53 dB, gives 0.05.
    return juce::Colour (0xff9bd25a).interpolatedWith (juce::Colour (0xffd9d24c), juce::jlimit (0.0f, 1.0f, (dB + 55.0f) / 37.0f));
}

// Rows 3, 7, 11 and so on are gaps, which splits the strip into segments of three lit rows.
bool isMeterGap (int row)
{
    return row % 4 == 3;
}

// The black display window. drawDisplayFrame builds its frame 12 px beyond it.
const juce::Rectangle<float> displayArea { 24.0f, 24.0f, 976.0f, 402.0f };
} // namespace

// The typeface is kept for font, and through it for every piece of text drawn here.
ArtworkPainter::ArtworkPainter (juce::Typeface::Ptr typefaceToUse) : typeface (std::move (typefaceToUse)) {}

juce::Font ArtworkPainter::font (float height) const
{
    return juce::Font (typeface).withHeight (height);
}

// Draws on one line with a minimum horizontal scale of 1.0, so text that does not fit is cut short
// rather than squeezed. The area is rounded to whole pixels first.
void ArtworkPainter::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                               juce::Colour colour, juce::Justification justification) const
{
    g.setColour (colour);
    g.setFont (font (height));
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 1.0f);
}

// Paints from back to front: a shadow 3 px lower, the gradient frame, its bronze rim, a 4 px ink
// bezel, and finally the black display itself. Each fill covers the middle of the one before it,
// so the order must stay.
void ArtworkPainter::drawDisplayFrame (juce::Graphics& g) const
{
    const auto outer = displayArea.expanded (12.0f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (outer.translated (0.0f, 3.0f), 16.0f);

    g.setGradientFill (juce::ColourGradient (skirtTop, outer.getTopLeft(), skirtBottom, outer.getBottomLeft(), false));
    g.fillRoundedRectangle (outer, 16.0f);
    g.setColour (bronze.withAlpha (0.8f));
    g.drawRoundedRectangle (outer.reduced (1.0f), 15.0f, 2.0f);

    g.setColour (ink);
    g.fillRoundedRectangle (displayArea.expanded (4.0f), 8.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (displayArea);
}

// Paints from back to front: the shadow, the skirt, its knurling and outline, then the cap with
// its dish and rims.
void ArtworkPainter::drawKnobBody (juce::Graphics& g, juce::Point<float> centre) const
{
    const auto circle = [centre] (float radius) { return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre); };

    // A soft shadow falling to the lower right, as the pointer's shadows do.
    for (int i = 0; i < 6; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        // Each of the six rings is 1.2 px larger and shifted a little further down and right.
        // Their 0.09 alphas pile up, so the shadow is darkest close to the knob.
        g.fillEllipse (circle (skirtRadius + 1.0f + (float) i * 1.2f).translated (2.0f + (float) i * 0.5f, 3.0f + (float) i * 0.6f));
    }

    g.setGradientFill (juce::ColourGradient (skirtTop, centre.translated (-30.0f, -skirtRadius), skirtBottom,
                                             centre.translated (30.0f, skirtRadius), false));
    g.fillEllipse (circle (skirtRadius));

    // Fine knurling on the skirt.
    for (int i = 0; i < 60; ++i)
    {
        // Sixty knurl lines, 6 degrees apart, run from just outside the cap to just inside the
        // skirt's edge.
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / 60.0f;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        drawRadialTick (g, centre, angle, capRadius + 1.0f, skirtRadius - 0.5f, 1.2f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (circle (skirtRadius), 1.5f);

    g.setGradientFill (juce::ColourGradient (ivoryLight, centre.translated (-35.0f, -50.0f), ivoryDark,
                                             centre.translated (35.0f, 55.0f), false));
    g.fillEllipse (circle (capRadius));

    // A shallow dish and a bright upper rim give the cap its turned look.
    g.setGradientFill (juce::ColourGradient (ivoryDark.brighter (0.1f), centre.translated (0.0f, -48.0f), ivoryLight,
                                             centre.translated (0.0f, 48.0f), false));
    // The dish is 9 px smaller than the cap and reverses the cap's gradient, dark above and light
    // below, so it reads as hollow.
    g.fillEllipse (circle (capRadius - 9.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.8f), centre.translated (0.0f, -capRadius),
                                             juce::Colours::black.withAlpha (0.25f), centre.translated (0.0f, capRadius), false));
    g.drawEllipse (circle (capRadius - 0.75f), 1.5f);
    g.setColour (juce::Colour (0x40000000));
    g.drawEllipse (circle (capRadius - 9.0f), 1.0f);
}

// Eleven ticks at tenths of the travel. The ends and the middle (proportion 0.5, straight up) are
// major: longer, thicker and amber.
void ArtworkPainter::drawKnobScale (juce::Graphics& g, juce::Point<float> centre) const
{
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i == 0 || i == 5 || i == 10;
        g.setColour (major ? amber : bronze);
        drawRadialTick (g, centre, scaleAngle ((float) i / 10.0f), tickInner, major ? tickOuterMajor : tickOuterMinor,
                        major ? 4.0f : 3.0f);
    }
}

void ArtworkPainter::drawMeterWell (juce::Graphics& g) const
{
    const juce::Rectangle<float> well (7.0f, 872.0f, 56.0f, 186.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (well.translated (0.0f, 2.0f), 7.0f);
    g.setColour (ink);
    g.fillRoundedRectangle (well, 7.0f);
    g.setColour (bronze.withAlpha (0.8f));
    g.drawRoundedRectangle (well, 7.0f, 2.0f);

    // Unlit segments under each 16 x 170 meter, row for row as the lit strip covers them.
    for (const int x : { 15, 39 })
        for (int row = 0; row < 170; ++row)
        {
            // The unlit segments use the lit strip's colour for the same row, dimmed to 0.22
            // brightness, with the same gaps.
            g.setColour (isMeterGap (row) ? ink : meterColour (row, false).withMultipliedBrightness (0.22f));
            g.fillRect (x, 880 + row, 16, 1);
        }

    // Marks at 0, -6, -12, -24 and -48 dB between the two meters.
    for (const float dB : { 0.0f, -6.0f, -12.0f, -24.0f, -48.0f })
    {
        // Uses the same scale as meterColour, 0.018 of 177 rows per dB: -6 dB lands at y 899.1 and
        // -48 dB at y 1032.9.
        const auto y = 880.0f + (-dB * 0.018f) * 177.0f;
        g.setColour (dB == 0.0f ? amber : bronze);
        g.fillRect (juce::Rectangle<float> (32.0f, y, 6.0f, 2.0f));
    }

    drawText (g, "L", { 9.0f, 1059.0f, 28.0f, 32.0f }, 28.0f, cream);
    drawText (g, "R", { 33.0f, 1059.0f, 28.0f, 32.0f }, 28.0f, cream);
}

void ArtworkPainter::drawProgramBar (juce::Graphics& g) const
{
    const juce::Rectangle<float> bar (12.0f, 1098.0f, 1000.0f, 86.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (bar.translated (0.0f, 3.0f), 14.0f);
    g.setGradientFill (juce::ColourGradient (faceBottom, bar.getTopLeft(), ink, bar.getBottomLeft(), false));
    g.fillRoundedRectangle (bar, 14.0f);
    g.setColour (bronze.withAlpha (0.8f));
    g.drawRoundedRectangle (bar, 14.0f, 2.0f);

    // The name label and the category box draw their text over these fields.
    const juce::Rectangle<float> name (30.0f, 1113.0f, 398.0f, 50.0f);
    const juce::Rectangle<float> category (433.0f, 1113.0f, 138.0f, 48.0f);

    for (const auto& field : { name, category })
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (field, 7.0f);
        g.setColour (bronze);
        g.drawRoundedRectangle (field, 7.0f, 2.0f);
    }

    // Only the name field gets the light inner fill; the category field stays black.
    g.setColour (fieldColour);
    g.fillRoundedRectangle (name.reduced (5.0f), 4.0f);

    drawText (g, "Aurelith 4", { 856.0f, 1112.0f, 150.0f, 52.0f }, 34.0f, amber);
}

// When withEchoDelayScale is false, only the knob standing at echoKnob loses its scale; every
// other knob, and all labels, are drawn the same.
juce::Image ArtworkPainter::panel (bool withEchoDelayScale) const
{
    juce::Image image (juce::Image::ARGB, 1024, 1200, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, 1200.0f, false));
    g.fillAll();

    // A faint warm glow behind the knobs keeps the large panel from looking flat.
    g.setGradientFill (juce::ColourGradient (amber.withAlpha (0.06f), 512.0f, 760.0f, amber.withAlpha (0.0f), 512.0f, 180.0f, true));
    g.fillRect (bounds);

    g.setColour (bronze.withAlpha (0.5f));
    g.drawRoundedRectangle (bounds.reduced (3.0f), 12.0f, 2.0f);

    drawDisplayFrame (g);

    for (const auto& knob : knobPlaces)
    {
        const auto centre = centreOf (knob.x, knob.y);
        drawKnobBody (g, centre);

        // The echo knob is recognised by its position, not its label, so moving it in knobPlaces
        // means moving echoKnob and beatTicksOrigin as well.
        if (withEchoDelayScale || juce::Point<int> (knob.x, knob.y) != echoKnob)
            drawKnobScale (g, centre);

        // The 200 px box starts 30 px left of the knob's bounds, so its centre column is the
        // knob's centre (x + 70), offset by labelShift. It starts at the knob's bottom edge.
        const juce::Rectangle<float> label ((float) knob.x - 30.0f + knob.labelShift, (float) knob.y + 140.0f, 200.0f, 38.0f);
        drawText (g, knob.label, label, 35.0f, cream);
    }

    // The echo switches sit in a well of their own below the echo-delay knob.
    const juce::Rectangle<float> echoWell (684.0f, 648.0f, 120.0f, 172.0f);
    g.setColour (ink.withAlpha (0.55f));
    g.fillRoundedRectangle (echoWell, 10.0f);
    g.setColour (bronze.withAlpha (0.45f));
    g.drawRoundedRectangle (echoWell, 10.0f, 1.5f);

    // The two switches share one image, so their names stand on the panel above each switch.
    drawText (g, "L/R Cross", { 76.0f, 862.0f, 128.0f, 30.0f }, 28.0f, cream);
    drawText (g, "Mono", { 76.0f, 958.0f, 128.0f, 30.0f }, 28.0f, cream);

    drawMeterWell (g);
    drawProgramBar (g);
    return image;
}

juce::Image ArtworkPainter::background() const
{
    // The full panel, with the scale on every knob, the echo-delay knob included.
    return panel (true);
}

juce::Image ArtworkPainter::beatTicks() const
{
    // The panel without the echo-delay scale, kept in a ring round the knob, hides the millisecond scale.
    const auto plain = panel (false).getClippedImage ({ beatTicksOrigin.x, beatTicksOrigin.y, 161, 143 }).createCopy();
    // The echo knob's centre in the patch's coordinates, (80, 84).
    const auto centre = centreOf (echoKnob.x, echoKnob.y) - beatTicksOrigin.toFloat();

    juce::Image image (juce::Image::ARGB, 161, 143, true);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto r = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
            // Alpha ramps from 0 at radius 69.5 to 1 at 71, stays 1 out to 83.5, and falls to 0 at
            // 85. The result is an opaque ring over the whole scale band with 1.5 px soft edges,
            // while the knob body and everything outside stay transparent.
            const auto alpha = juce::jlimit (0.0f, 1.0f, juce::jmin (r - (skirtRadius + 1.5f), (tickOuterMajor + 4.0f) - r) / 1.5f);
            // The ring's pixels come from the panel without the echo scale, so laying it over the
            // background covers the millisecond ticks with plain panel.
            image.setPixelAt (x, y, plain.getPixelAt (x, y).withMultipliedAlpha (alpha));
        }

    juce::Graphics g (image);

    // 31 steps: fractions of a beat as dots, whole beats as ticks, powers of two long. The two ends stay the panel's own.
    for (int step = 1; step < 30; ++step)
    {
        // Step s sits at proportion s / 30; s = 15 is straight up.
        const auto angle = scaleAngle ((float) step / 30.0f);

        // Steps 1 to 14 are 5 px dots at radius 74.5, between the tick inner radius (72) and the
        // minor tick's outer radius (77).
        if (step < 15)
        {
            g.setColour (bronze);
            g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre.getPointOnCircumference (74.5f, angle)));
            continue;
        }

        // Step 15 is one beat and is drawn gold. The whole beats that are powers of two, 1, 2, 4
        // and 8 at steps 15, 16, 18 and 22, get major ticks; steps up to 29 (15 beats) get minor
        // ticks.
        const auto beats = step - 14;
        const bool powerOfTwo = juce::isPowerOfTwo (beats);
        g.setColour (step == 15 ? gold : (powerOfTwo ? amber : bronze.brighter (0.2f)));
        drawRadialTick (g, centre, angle, tickInner, powerOfTwo ? tickOuterMajor : tickOuterMinor, powerOfTwo ? 4.0f : 3.0f);
    }

    return image;
}

// The common switch face: a shadow 2 px down, a top-to-bottom gradient that is brighter when on, a
// faint lamp wash when on, and a rim that is amber when on and bronze when off.
void ArtworkPainter::drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, bool on) const
{
    constexpr float corner = 8.0f;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f), corner);

    g.setGradientFill (juce::ColourGradient (on ? faceTop.brighter (0.2f) : faceTop, area.getTopLeft(), faceBottom,
                                             area.getBottomLeft(), false));
    g.fillRoundedRectangle (area, corner);

    if (on)
    {
        g.setColour (lampOn.withAlpha (0.1f));
        g.fillRoundedRectangle (area.reduced (2.0f), corner - 2.0f);
    }

    g.setColour (on ? amber : bronze);
    g.drawRoundedRectangle (area.reduced (1.0f), corner - 1.0f, 2.0f);
}

// When on, a halo is filled out to 2.4 radii and then the lamp's fill is set to a radial highlight
// from its upper left. When off, the fill is a flat dark colour. Either way the last fillEllipse
// paints the lamp with whichever fill was set.
void ArtworkPainter::drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, bool on) const
{
    const auto circle = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    if (on)
    {
        g.setGradientFill (juce::ColourGradient (lampOn.withAlpha (0.5f), centre, lampOn.withAlpha (0.0f),
                                                 centre.translated (radius * 2.4f, 0.0f), true));
        g.fillEllipse (circle.expanded (radius * 1.4f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff3d0), centre.translated (-radius * 0.3f, -radius * 0.3f),
                                                 lampOn.darker (0.15f), centre.translated (radius, radius), true));
    }
    else
    {
        g.setColour (lampOff);
    }

    g.fillEllipse (circle);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (circle, 1.2f);
}

juce::Image ArtworkPainter::bpmButton (bool on) const
{
    juce::Image image (juce::Image::ARGB, 96, 64, true);
    juce::Graphics g (image);

    // Inset 4 px horizontally and 5 px vertically, the face is 88 x 54; the lamp sits 15 px in and
    // the text starts 26 px in.
    const auto face = image.getBounds().toFloat().reduced (4.0f, 5.0f);
    drawButtonFace (g, face, on);
    drawLamp (g, { face.getX() + 15.0f, face.getCentreY() }, 6.5f, on);
    drawText (g, "BPM", face.withTrimmedLeft (26.0f).withTrimmedRight (3.0f), 28.0f, on ? gold : cream.withAlpha (0.7f));
    return image;
}

juce::Image ArtworkPainter::bounceButton (bool on) const
{
    // The top rows stay clear: the BPM switch overlaps them.
    juce::Image image (juce::Image::ARGB, 128, 112, true);
    juce::Graphics g (image);

    // The face starts 20 px down, below the rows left clear.
    const juce::Rectangle<float> face (8.0f, 20.0f, 112.0f, 86.0f);
    drawButtonFace (g, face, on);

    // Echoes bouncing between left and right.
    juce::Path bounce;
    // A four-segment zigzag between the L and R letters.
    bounce.startNewSubPath (30.0f, 38.0f);
    bounce.lineTo (47.0f, 54.0f);
    bounce.lineTo (64.0f, 38.0f);
    bounce.lineTo (81.0f, 54.0f);
    bounce.lineTo (98.0f, 38.0f);
    g.setColour (on ? lampOn : bronze);
    g.strokePath (bounce, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto letters = on ? cream : cream.withAlpha (0.6f);
    drawText (g, "L", { 12.0f, 32.0f, 18.0f, 26.0f }, 22.0f, letters);
    drawText (g, "R", { 98.0f, 32.0f, 18.0f, 26.0f }, 22.0f, letters);
    drawText (g, "Bounce", { face.getX(), 64.0f, face.getWidth(), 36.0f }, 30.0f, on ? gold : cream.withAlpha (0.7f));
    return image;
}

juce::Image ArtworkPainter::dryButton (bool on) const
{
    juce::Image image (juce::Image::ARGB, 72, 60, true);
    juce::Graphics g (image);

    const auto face = image.getBounds().toFloat().reduced (5.0f, 4.0f);
    drawButtonFace (g, face, on);

    // A power symbol: the dry signal is switched on or off.
    const auto centre = face.getCentre().translated (0.0f, 1.0f);
    constexpr float radius = 13.0f;
    juce::Path symbol;
    // The arc runs clockwise from 35 to 325 degrees, measured from 12 o'clock. That leaves a
    // 70-degree gap at the top, where the stroke below runs from 3 px above the circle to 2 px
    // above its centre.
    symbol.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
    symbol.startNewSubPath (centre.x, centre.y - radius - 3.0f);
    symbol.lineTo (centre.x, centre.y - 2.0f);

    // A 9 px translucent stroke drawn under the 4 px one acts as a glow.
    if (on)
    {
        g.setColour (lampOn.withAlpha (0.3f));
        g.strokePath (symbol, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (on ? gold : bronze);
    g.strokePath (symbol, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

juce::Image ArtworkPainter::lrCrossButton (bool on) const
{
    // The top 30 rows stay clear: the panel writes "L/R Cross" or "Mono" there.
    juce::Image image (juce::Image::ARGB, 128, 90, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> face (14.0f, 34.0f, 100.0f, 52.0f);
    drawButtonFace (g, face, on);
    drawLamp (g, { face.getX() + 20.0f, face.getCentreY() }, 7.5f, on);
    drawText (g, on ? "On" : "Off", face.withTrimmedLeft (34.0f).withTrimmedRight (6.0f), 30.0f,
              on ? gold : cream.withAlpha (0.7f));
    return image;
}

juce::Image ArtworkPainter::menuButton (bool pressed) const
{
    juce::Image image (juce::Image::ARGB, 128, 52, true);
    juce::Graphics g (image);

    auto face = image.getBounds().toFloat().reduced (3.0f);
    // The pressed state moves the face down 1 px and draws it as an "on" face.
    if (pressed)
        face = face.translated (0.0f, 1.0f);

    drawButtonFace (g, face, pressed);

    g.setColour (pressed ? gold : amber);
    // Three 22 x 4 bars spaced 8 px apart, spanning centreY - 10 to centreY + 10, so they are
    // centred vertically.
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle ({ face.getX() + 13.0f, face.getCentreY() - 10.0f + 8.0f * (float) i, 22.0f, 4.0f }, 2.0f);

    drawText (g, "Menu", face.withTrimmedLeft (40.0f).withTrimmedRight (6.0f), 30.0f, pressed ? gold : cream);
    return image;
}

juce::Image ArtworkPainter::presetButton (bool next, bool pressed) const
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    const auto circle = image.getBounds().toFloat().reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (pressed ? lampOn : faceTop.brighter (0.1f), circle.getTopLeft(),
                                             pressed ? amber.darker (0.3f) : faceBottom, circle.getBottomLeft(), false));
    g.fillEllipse (circle);
    g.setColour (pressed ? gold : amber);
    g.drawEllipse (circle.reduced (1.0f), 2.0f);

    juce::Path arrow;
    const auto c = circle.getCentre();
    const auto direction = next ? 1.0f : -1.0f;
    // The base of the triangle sits 5 px behind the centre and the tip 9 px ahead of it. direction
    // flips both, so next points right and previous points left.
    arrow.addTriangle (c.x - 5.0f * direction, c.y - 9.0f, c.x - 5.0f * direction, c.y + 9.0f, c.x + 9.0f * direction, c.y);

    g.setColour (pressed ? ink : cream);
    g.fillPath (arrow);
    return image;
}

juce::Image ArtworkPainter::meterStrip (bool clipped) const
{
    // An opaque RGB image, 18 x 177. Row r gets the same colour and gap as row r of the meter
    // well's unlit segments, at full brightness.
    juce::Image image (juce::Image::RGB, 18, 177, true);
    juce::Graphics g (image);

    for (int row = 0; row < image.getHeight(); ++row)
    {
        g.setColour (isMeterGap (row) ? ink : meterColour (row, clipped));
        g.fillRect (0, row, image.getWidth(), 1);
    }

    return image;
}
