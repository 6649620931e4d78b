#pragma once

#include "tools/voicing/StereoImpulse.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

class AurelithAudioProcessor;

/** Renders the wet impulse response of a processor the way a host at 48 kHz without a play head
    would run it (so the tempo is 120 BPM): a unit impulse in both channels, the dry path off. A
    network whose read heads drift (pitch inside the loop) or whose lines are modulated sounds a
    little different at every moment, so a program is measured at several instants after
    prepareToPlay: eight, from 0 to 30 s. */
class ImpulseRenderer
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    using SetUp = std::function<void (AurelithAudioProcessor&)>;

    /** The instants, in seconds after prepareToPlay, at which every figure is measured. */
    static const std::vector<double>& instants();

    /** The impulse response at each instant, windowSeconds of it from the impulse on, each from
        a new processor given its settings by setUp. Impulses at least spacingSeconds apart (and
        no closer than the window) share one render, so the spacing must leave the earlier
        response faded far below what is measured of the later one. */
    static std::vector<StereoImpulse> renderAtInstants (const SetUp& setUp, double windowSeconds, double spacingSeconds);

    /** Runs a stereo buffer through the processor in place, as a host would at this rate and
        block size, with the dry path on or off: prepares, processes block by block, releases. */
    static void process (AurelithAudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool withDry);

    static int toFrames (double seconds) { return static_cast<int> (std::ceil (std::max (0.0, seconds) * sampleRate)); }
};
