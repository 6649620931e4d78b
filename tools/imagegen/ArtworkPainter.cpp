#include "tools/imagegen/ArtworkPainter.h"

namespace
{
const juce::Colour backgroundTop { 0xff2c211b };
const juce::Colour backgroundBottom { 0xff15100d };
const juce::Colour amber { 0xffe0a84a };
const juce::Colour dimAmber { 0xff7d6035 };
const juce::Colour cream { 0xffeee2c6 };
const juce::Colour well { 0xff0e0a08 };
const juce::Colour faceTop { 0xff3b2f27 };
const juce::Colour faceBottom { 0xff221a15 };
const juce::Colour lampOn { 0xffffc257 };
const juce::Colour lampOff { 0xff3e2a1f };

// The knob arc runs clockwise from 7 o'clock to 5 o'clock, as the editor's knobs turn.
constexpr float arcStart = juce::degreesToRadians (215.0f);
constexpr float arcEnd = juce::degreesToRadians (505.0f);

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

struct KnobPlace
{
    const char* label;
    int x, y;
    float labelOffset;
};

// Places of the fourteen knobs (both echo-delay knobs share one place); the Dry label sits left of its switch.
const KnobPlace knobPlaces[] = {
    { "High Cut", 26, 475, 0.0f },   { "High Damp", 218, 475, 0.0f }, { "Decay", 442, 475, 0.0f },
    { "Echo Delay", 666, 475, 0.0f }, { "Feedback", 858, 475, 0.0f }, { "Echo Gain", 858, 675, 0.0f },
    { "Low Cut", 26, 675, 0.0f },    { "Low Damp", 218, 675, 0.0f },  { "Spread", 442, 675, 0.0f },
    { "Pitch", 218, 875, 0.0f },     { "Input Delay", 442, 875, 0.0f }, { "Dry Mix", 666, 875, -28.0f },
    { "Wet Mix", 858, 875, 0.0f },
};

constexpr int knobSize = 140;
} // namespace

ArtworkPainter::ArtworkPainter (juce::Typeface::Ptr typefaceToUse) : typeface (std::move (typefaceToUse)) {}

juce::Font ArtworkPainter::font (float height) const
{
    return juce::Font (typeface).withHeight (height);
}

void ArtworkPainter::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                               juce::Colour colour, juce::Justification justification) const
{
    g.setColour (colour);
    g.setFont (font (height));
    g.drawText (text, area, justification, false);
}

void ArtworkPainter::drawKnobPlace (juce::Graphics& g, juce::Point<float> centre) const
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (juce::Rectangle<float> (124.0f, 124.0f).withCentre (centre.translated (0.0f, 3.0f)));

    g.setGradientFill (juce::ColourGradient (well.brighter (0.25f), centre.translated (0.0f, -55.0f), well,
                                             centre.translated (0.0f, 55.0f), false));
    g.fillEllipse (juce::Rectangle<float> (118.0f, 118.0f).withCentre (centre));

    g.setColour (dimAmber.withAlpha (0.7f));
    g.drawEllipse (juce::Rectangle<float> (118.0f, 118.0f).withCentre (centre), 1.5f);

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 66.0f, 66.0f, 0.0f, arcStart, arcEnd, true);
    g.setColour (dimAmber.withAlpha (0.5f));
    g.strokePath (arc, juce::PathStrokeType (1.5f));

    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = arcStart + (arcEnd - arcStart) * (float) i / 10.0f;
        const bool major = i == 0 || i == 5 || i == 10;
        g.setColour (major ? amber : dimAmber);
        g.drawLine (juce::Line<float> (onCircle (centre, 63.0f, angle), onCircle (centre, major ? 72.0f : 69.0f, angle)),
                    major ? 2.5f : 1.5f);
    }
}

void ArtworkPainter::drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, bool on) const
{
    constexpr float corner = 8.0f;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (area.translated (0.0f, 2.0f), corner);

    g.setGradientFill (juce::ColourGradient (on ? faceTop.brighter (0.15f) : faceTop, area.getTopLeft(),
                                             faceBottom, area.getBottomLeft(), false));
    g.fillRoundedRectangle (area, corner);

    if (on)
    {
        g.setColour (lampOn.withAlpha (0.12f));
        g.fillRoundedRectangle (area.reduced (2.0f), corner - 2.0f);
    }

    g.setColour (on ? amber : dimAmber);
    g.drawRoundedRectangle (area.reduced (0.75f), corner, 1.5f);
}

void ArtworkPainter::drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, bool on) const
{
    if (on)
    {
        g.setGradientFill (juce::ColourGradient (lampOn.withAlpha (0.45f), centre, lampOn.withAlpha (0.0f),
                                                 centre.translated (radius * 2.6f, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (radius * 5.2f, radius * 5.2f).withCentre (centre));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffff1c9), centre.translated (-radius * 0.3f, -radius * 0.3f),
                                                 lampOn.darker (0.2f), centre.translated (radius, radius), true));
    }
    else
    {
        g.setColour (lampOff);
    }

    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 1.0f);
}

juce::Image ArtworkPainter::labelledToggle (int width, int height, const juce::String& text, bool on) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const auto face = image.getBounds().toFloat().reduced (3.0f);
    drawButtonFace (g, face, on);

    const auto lampRadius = juce::jmin (7.0f, face.getHeight() * 0.14f);
    drawLamp (g, { face.getCentreX(), face.getY() + lampRadius + 6.0f }, lampRadius, on);

    auto textArea = face.withTrimmedTop (lampRadius * 2.0f + 8.0f).reduced (4.0f, 2.0f);
    drawText (g, text, textArea, juce::jmin (22.0f, textArea.getHeight() * 0.8f), on ? cream : cream.withAlpha (0.55f));
    return image;
}

juce::Image ArtworkPainter::background() const
{
    juce::Image image (juce::Image::ARGB, 1024, 1200, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, 1200.0f, false));
    g.fillAll();

    // A faint warm glow behind the knob section keeps the large panel from looking flat.
    g.setGradientFill (juce::ColourGradient (amber.withAlpha (0.07f), 512.0f, 760.0f, amber.withAlpha (0.0f), 512.0f, 260.0f, true));
    g.fillRect (bounds);

    g.setColour (dimAmber.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds.reduced (4.0f), 14.0f, 2.0f);

    // Display frame around the animated display at (24, 24, 976, 402).
    const juce::Rectangle<float> display (24.0f, 24.0f, 976.0f, 402.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (display.expanded (8.0f), 12.0f);
    g.setColour (amber);
    g.drawRoundedRectangle (display.expanded (6.0f), 11.0f, 2.0f);
    g.setColour (dimAmber.withAlpha (0.5f));
    g.drawRoundedRectangle (display.expanded (2.0f), 6.0f, 1.0f);

    // Title strip between the display and the first row of knobs.
    const juce::Rectangle<float> title (312.0f, 436.0f, 400.0f, 36.0f);
    drawText (g, "Aurelith 4", title, 34.0f, amber);
    g.setColour (dimAmber);
    g.drawLine (40.0f, 454.0f, 360.0f, 454.0f, 1.5f);
    g.drawLine (664.0f, 454.0f, 984.0f, 454.0f, 1.5f);

    for (const auto& knob : knobPlaces)
    {
        const juce::Rectangle<float> area ((float) knob.x, (float) knob.y, (float) knobSize, (float) knobSize);
        drawKnobPlace (g, area.getCentre());
        drawText (g, knob.label, area.withY (area.getBottom() + 2.0f).withHeight (24.0f).translated (knob.labelOffset, 0.0f),
                  20.0f, cream);
    }

    // Labels above the two switches that share one image, and the echo switches' well.
    drawText (g, "L/R Cross", { 76.0f, 862.0f, 128.0f, 26.0f }, 19.0f, cream);
    drawText (g, "Mono", { 76.0f, 958.0f, 128.0f, 26.0f }, 19.0f, cream);

    g.setColour (well.withAlpha (0.55f));
    g.fillRoundedRectangle ({ 670.0f, 640.0f, 132.0f, 186.0f }, 10.0f);
    g.setColour (dimAmber.withAlpha (0.45f));
    g.drawRoundedRectangle ({ 670.0f, 640.0f, 132.0f, 186.0f }, 10.0f, 1.0f);

    // Meter wells for the two 16 x 170 meters at x 15 and 39, y 880.
    const juce::Rectangle<float> meters (9.0f, 874.0f, 52.0f, 182.0f);
    g.setColour (well);
    g.fillRoundedRectangle (meters, 5.0f);
    g.setColour (dimAmber);
    g.drawRoundedRectangle (meters, 5.0f, 1.5f);
    drawText (g, "L", { 15.0f, 1058.0f, 16.0f, 20.0f }, 16.0f, cream);
    drawText (g, "R", { 39.0f, 1058.0f, 16.0f, 20.0f }, 16.0f, cream);

    // Program bar: name field, category box, previous/next and menu.
    const juce::Rectangle<float> bar (20.0f, 1100.0f, 984.0f, 80.0f);
    g.setColour (well.withAlpha (0.8f));
    g.fillRoundedRectangle (bar, 12.0f);
    g.setColour (dimAmber);
    g.drawRoundedRectangle (bar, 12.0f, 1.5f);

    g.setColour (juce::Colour (0xffe3e3d7));
    g.fillRoundedRectangle ({ 32.0f, 1114.0f, 394.0f, 48.0f }, 6.0f);
    g.setColour (amber);
    g.drawRoundedRectangle ({ 32.0f, 1114.0f, 394.0f, 48.0f }, 6.0f, 1.5f);
    g.drawRoundedRectangle ({ 434.0f, 1114.0f, 136.0f, 46.0f }, 6.0f, 1.5f);

    drawText (g, "Program", { 862.0f, 1118.0f, 130.0f, 40.0f }, 22.0f, dimAmber.brighter (0.4f));
    return image;
}

juce::Image ArtworkPainter::beatTicks() const
{
    juce::Image image (juce::Image::ARGB, 161, 143, true);
    juce::Graphics g (image);

    // The echo-delay knob's centre, in the coordinates of this image drawn at (656, 461).
    const juce::Point<float> centre (80.0f, 84.0f);
    constexpr int steps = 30;

    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = arcStart + (arcEnd - arcStart) * (float) i / (float) steps;
        const bool wholeBeat = i >= steps / 2;
        const bool marked = i == 0 || i == steps / 2 || i == steps;
        const auto outer = marked ? 78.0f : (wholeBeat ? 75.0f : 72.0f);

        g.setColour (marked ? lampOn : (wholeBeat ? amber : dimAmber.brighter (0.3f)));
        g.drawLine (juce::Line<float> (onCircle (centre, 64.0f, angle), onCircle (centre, outer, angle)), marked ? 3.0f : 2.0f);
    }

    return image;
}

juce::Image ArtworkPainter::bpmButton (bool on) const
{
    juce::Image image (juce::Image::ARGB, 96, 64, true);
    juce::Graphics g (image);

    const auto face = image.getBounds().toFloat().reduced (3.0f);
    drawButtonFace (g, face, on);
    drawLamp (g, { face.getX() + 16.0f, face.getCentreY() }, 6.0f, on);
    drawText (g, "BPM", face.withTrimmedLeft (28.0f).withTrimmedRight (4.0f), 24.0f, on ? cream : cream.withAlpha (0.55f));
    return image;
}

juce::Image ArtworkPainter::bounceButton (bool on) const
{
    // The top rows stay clear: the BPM switch overlaps them.
    juce::Image image (juce::Image::ARGB, 128, 112, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> face (3.0f, 17.0f, 122.0f, 92.0f);
    drawButtonFace (g, face, on);
    drawLamp (g, { face.getCentreX(), face.getY() + 13.0f }, 6.0f, on);

    // Echoes bouncing between left and right.
    juce::Path bounce;
    bounce.startNewSubPath (22.0f, 50.0f);
    bounce.lineTo (44.0f, 68.0f);
    bounce.lineTo (64.0f, 50.0f);
    bounce.lineTo (84.0f, 68.0f);
    bounce.lineTo (106.0f, 50.0f);
    g.setColour (on ? lampOn : dimAmber);
    g.strokePath (bounce, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    drawText (g, "L", { 8.0f, 42.0f, 14.0f, 20.0f }, 16.0f, cream.withAlpha (on ? 1.0f : 0.55f));
    drawText (g, "R", { 106.0f, 42.0f, 14.0f, 20.0f }, 16.0f, cream.withAlpha (on ? 1.0f : 0.55f));

    drawText (g, "Bounce", { face.getX(), 76.0f, face.getWidth(), 28.0f }, 22.0f, on ? cream : cream.withAlpha (0.55f));
    return image;
}

juce::Image ArtworkPainter::dryButton (bool on) const
{
    return labelledToggle (72, 60, "Dry", on);
}

juce::Image ArtworkPainter::lrCrossButton (bool on) const
{
    // The top 26 rows stay clear: the background writes "L/R Cross" or "Mono" there.
    juce::Image image (juce::Image::ARGB, 128, 90, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> face (14.0f, 30.0f, 100.0f, 54.0f);
    drawButtonFace (g, face, on);
    drawLamp (g, { face.getX() + 20.0f, face.getCentreY() }, 7.0f, on);
    drawText (g, on ? "On" : "Off", face.withTrimmedLeft (36.0f).withTrimmedRight (6.0f), 22.0f,
              on ? cream : cream.withAlpha (0.55f));
    return image;
}

juce::Image ArtworkPainter::menuButton (bool pressed) const
{
    juce::Image image (juce::Image::ARGB, 128, 52, true);
    juce::Graphics g (image);

    auto face = image.getBounds().toFloat().reduced (3.0f);
    if (pressed)
        face = face.translated (0.0f, 1.0f);

    drawButtonFace (g, face, pressed);

    g.setColour (pressed ? lampOn : amber);
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle ({ face.getX() + 14.0f, face.getCentreY() - 9.0f + 8.0f * (float) i, 22.0f, 3.0f }, 1.5f);

    drawText (g, "Menu", face.withTrimmedLeft (42.0f).withTrimmedRight (8.0f), 24.0f, pressed ? lampOn : cream);
    return image;
}

juce::Image ArtworkPainter::presetButton (bool next, bool pressed) const
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    const auto circle = image.getBounds().toFloat().reduced (2.5f);
    g.setGradientFill (juce::ColourGradient (pressed ? lampOn : faceTop, circle.getTopLeft(),
                                             pressed ? amber.darker (0.3f) : faceBottom, circle.getBottomLeft(), false));
    g.fillEllipse (circle);
    g.setColour (pressed ? lampOn : amber);
    g.drawEllipse (circle, 1.5f);

    juce::Path arrow;
    const auto c = circle.getCentre();
    if (next)
        arrow.addTriangle (c.x - 5.0f, c.y - 8.0f, c.x - 5.0f, c.y + 8.0f, c.x + 8.0f, c.y);
    else
        arrow.addTriangle (c.x + 5.0f, c.y - 8.0f, c.x + 5.0f, c.y + 8.0f, c.x - 8.0f, c.y);

    g.setColour (pressed ? well : cream);
    g.fillPath (arrow);
    return image;
}

juce::Image ArtworkPainter::meterStrip (bool clipped) const
{
    juce::Image image (juce::Image::RGB, 18, 177, true);
    juce::Graphics g (image);

    const auto bounds = image.getBounds().toFloat();
    const auto top = clipped ? juce::Colour (0xffff5a3c) : juce::Colour (0xfff3d23a);
    const auto bottom = clipped ? juce::Colour (0xffb3140e) : juce::Colour (0xff27b248);

    g.fillAll (well);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds.reduced (1.0f, 0.0f));

    // Segment gaps every 4 rows give the strip its LED look.
    g.setColour (well.withAlpha (0.75f));
    for (int y = 3; y < image.getHeight(); y += 4)
        g.fillRect (0, y, image.getWidth(), 1);

    return image;
}
