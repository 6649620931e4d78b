/*
 * Draws a knob's pointer, rotated about the centre of the knob's area to the slider's position
 * between its start and end angles. A single rotate-then-translate transform places every piece.
 * The pointer is drawn as three black shadows with falling opacity, then the bar in the thumb
 * colour, then a narrow line in the track colour.
 */
#include "editor/RotaryTick.h"

void RotaryTick::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                   float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                   juce::Slider&)
{
    const auto size = (float) juce::jmin (width, height);
    // Knobs draw from their own origin, so this is the centre of the knob's area.
    const auto pivotX = (float) (x + width) / 2.0f;
    const auto pivotY = (float) (y + height) / 2.0f;
    // For example, a start of -2.4 rad, an end of 2.4 rad and a position of 0.5 give an angle of
    // 0, pointing straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto toPivot = juce::AffineTransform::rotation (angle).translated (pivotX, pivotY);

    // A negative height reaches upwards from the corner, towards 12 o'clock before rotation.
    const auto bar = [size] (float height)
    {
        juce::Path p;
        p.addRoundedRectangle (juce::Rectangle<float> (-0.05f * size, -0.15f * size + height, 0.1f * size, -height), 2.0f);
        return p;
    };

    g.setColour (juce::Colours::black);

    struct Shadow { float offset, opacity; };
    for (const auto shadow : { Shadow { 0.01f, 0.18f }, Shadow { 0.03f, 0.13f }, Shadow { 0.05f, 0.08f } })
    {
        juce::Graphics::ScopedSaveState state (g);
        // The offset is added after the rotation, so each shadow falls down and to the right at
        // any angle.
        g.addTransform (toPivot.translated (shadow.offset * size, shadow.offset * size));
        g.setOpacity (shadow.opacity);
        g.fillPath (bar (-0.3f * size));
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toPivot);
    g.setColour (findColour (juce::Slider::thumbColourId));
    g.setOpacity (1.0f);
    g.fillPath (bar (-0.29f * size));

    g.setColour (findColour (juce::Slider::trackColourId));
    // This line spans y from -0.45 * size to -0.14 * size, reaching 0.01 * size past each end of
    // the bar.
    g.fillRect (juce::Rectangle<float> (-0.025f * size, -0.14f * size - 0.31f * size, 0.05f * size, 0.31f * size));
}
