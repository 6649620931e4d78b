#include "editor/Meter.h"

#include "processor/AurelithAudioProcessor.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int stripWidth = 16;
constexpr int stripHeight = 177;
constexpr int timerIntervalMs = 50;
constexpr float clipHoldLevel = 1.5f;
constexpr float decayPerPaint = 0.92f;

// 1 is 0 dB (the full strip) and one dB is 0.018 of the strip; -100 dB is the floor.
float levelOfPeak (float peak) noexcept
{
    const auto floorLevel = -100.0f * 0.018f + 1.0f;

    if (! (peak > 0.0f))
        return floorLevel;

    // An infinite peak would hold the meter at an infinite level for good; the clip flag shows it instead.
    if (! std::isfinite (peak))
        return floorLevel;

    return std::max (20.0f * std::log10 (peak), -100.0f) * 0.018f + 1.0f;
}
} // namespace

Meter::Meter (AurelithAudioProcessor& p, int channelIndex)
    : processor (p),
      channel (channelIndex),
      meterImage (juce::ImageCache::getFromMemory (BinaryData::Meter_png, BinaryData::Meter_pngSize)),
      clippedImage (juce::ImageCache::getFromMemory (BinaryData::Meter_Clipped_png, BinaryData::Meter_Clipped_pngSize))
{
    startTimer (timerIntervalMs);
}

Meter::~Meter()
{
    stopTimer();
}

void Meter::timerCallback()
{
    if (processor.reverbEngine->clipFlags[channel].exchange (false))
        heldLevel = clipHoldLevel;

    repaint();
}

void Meter::paint (juce::Graphics& g)
{
    auto& peakEntry = processor.reverbEngine->outputPeaks[channel];
    const auto peak = peakEntry.load();

    // Leave a third behind unless the audio thread raised the peak meanwhile; a corrupt reading is dropped.
    auto expected = peak;
    peakEntry.compare_exchange_strong (expected, std::isfinite (peak) ? peak * (1.0 / 3.0) : 0.0);

    heldLevel = std::max (heldLevel, levelOfPeak (static_cast<float> (peak)));

    const auto steps = std::floor (22.0f * heldLevel) * (1.0f / 22.0f);
    const auto top = static_cast<int> ((1.0 - static_cast<double> (std::min (steps, 1.0f))) * stripHeight);
    const auto& strip = heldLevel >= 1.0f ? clippedImage : meterImage;

    g.drawImage (strip, 0, top, stripWidth, stripHeight, 0, top, stripWidth, stripHeight);

    heldLevel *= decayPerPaint;
}
