#pragma once

#include <vector>

/** A stereo impulse response at its sample rate. */
struct StereoImpulse
{
    double sampleRate = 48000.0;
    std::vector<float> left, right;

    int getNumFrames() const noexcept { return static_cast<int> (left.size()); }

    /** Left squared plus right squared, frame by frame. */
    std::vector<double> getEnergy() const;

    /** This response minus another of the same rate, over the frames both hold. */
    StereoImpulse minus (const StereoImpulse& other) const;
};
