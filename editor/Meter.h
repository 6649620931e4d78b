#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AurelithAudioProcessor;

/** The output level meter of one channel: shows the engine's peak level as the lower part of an
    image strip, holds it and lets it fall, and turns red for a moment after the engine clipped. */
class Meter : public juce::Component,
              public juce::Timer
{
public:
    Meter (AurelithAudioProcessor& p, int channelIndex);
    ~Meter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    AurelithAudioProcessor& processor;
    int channel;
    float heldLevel = 0.0f;
    juce::Image meterImage;
    juce::Image clippedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
