#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws only a knob's pointer: a rotated bar with a thin dark line inside it over three soft
    drop shadows. The knob body and its scale are part of the editor's background image. */
class RotaryTick : public juce::LookAndFeel_V4
{
public:
    ~RotaryTick() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;
};
