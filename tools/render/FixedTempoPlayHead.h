#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A play head that gives one tempo throughout, as a host with a fixed tempo would. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double beatsPerMinute) : bpm (beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const double bpm;
};
