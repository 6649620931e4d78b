/*
 * Does frame-by-frame arithmetic on stereo responses: the energy of both channels summed per
 * frame, and the difference of two responses over the shorter length.
 */
#include "tools/voicing/StereoImpulse.h"

#include <algorithm>

std::vector<double> StereoImpulse::getEnergy() const
{
    // The length follows left, and right is read at the same indices.
    std::vector<double> energy (left.size());

    for (size_t i = 0; i < energy.size(); ++i)
    {
        const auto l = static_cast<double> (left[i]), r = static_cast<double> (right[i]);
        energy[i] = l * l + r * r;
    }

    return energy;
}

StereoImpulse StereoImpulse::minus (const StereoImpulse& other) const
{
    StereoImpulse difference;
    difference.sampleRate = sampleRate;
    // Only the left lengths decide n, so 1000 and 800 frames give 800; the result keeps this
    // response's rate.
    const auto n = std::min (left.size(), other.left.size());
    difference.left.resize (n);
    difference.right.resize (n);

    for (size_t i = 0; i < n; ++i)
    {
        difference.left[i] = left[i] - other.left[i];
        difference.right[i] = right[i] - other.right[i];
    }

    return difference;
}
