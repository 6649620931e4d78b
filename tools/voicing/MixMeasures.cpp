/*
 * Measures how a program behaves in a mix, from rendered stereo signals. It gives how much the
 * mono sum loses, how loud the echo's first repeat is against a played hit, the strongest 5 ms
 * burst in a 1–6 kHz band, and how deep a comb of a given period cuts the spectrum. It also makes
 * the decaying noise hit used as the test signal. Every figure is a power ratio in dB through
 * powerDb. Durations become frames by rounding through frames.
 */
#include "tools/voicing/MixMeasures.h"

#include "tools/voicing/ButterworthFilter.h"
#include "tools/voicing/FourierTransform.h"
#include "tools/voicing/ImpulseMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include <juce_core/juce_core.h>

namespace
{
    // The floor at 1e-300 turns zero energy into −3000 dB instead of minus infinity.
    double powerDb (double ratio) { return 10.0 * std::log10 (std::max (ratio, 1.0e-300)); }

    size_t frames (double seconds, double sampleRate) { return static_cast<size_t> (std::llround (seconds * sampleRate)); }

    /** 1-6 kHz: an 8th-order Butterworth high-pass (a 150 Hz tone 130 dB down) and a 4th-order
        low-pass. */
    std::vector<double> clickBand (const std::vector<float>& samples, double sampleRate)
    {
        std::vector<double> band (samples.begin(), samples.end());

        ButterworthFilter::highPass (8, 1000.0, sampleRate).run (band);
        ButterworthFilter::lowPass (4, 6000.0, sampleRate).run (band);

        return band;
    }
}

double MixMeasures::monoLossDb (const StereoImpulse& signal, int from, int to)
{
    // A negative `to` means the end of the signal, and a negative `from` is clamped to 0.
    const auto end = to < 0 ? signal.getNumFrames() : std::min (to, signal.getNumFrames());
    auto sides = 0.0, sum = 0.0;

    for (auto i = static_cast<size_t> (std::max (0, from)); i < static_cast<size_t> (std::max (0, end)); ++i)
    {
        const auto l = static_cast<double> (signal.left[i]), r = static_cast<double> (signal.right[i]);
        // sides is the mean power of the two channels, and sum is the power of the mid (l + r) /
        // 2. With l = r the result is 0 dB; with l = −r the sum is zero and the loss reaches the
        // floor.
        sides += 0.5 * (l * l + r * r);
        sum += 0.25 * (l + r) * (l + r);
    }

    return powerDb (sides) - powerDb (sum);
}

double MixMeasures::echoOverHitDb (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double dryGain, double delaySeconds,
                                   const std::vector<double>& hit)
{
    const auto rate = program.sampleRate;
    // The delay is at least one frame. The window is 50 ms, or the delay when that is shorter.
    const auto delay = std::max<size_t> (1, frames (delaySeconds, rate));
    const auto length = std::max<size_t> (1, frames (std::min (0.05, delaySeconds), rate));

    // The first repeat carries the reverb from its onset on, one delay later; the second comes a
    // delay after that, and no window reaches it.
    const auto onset = frames (ImpulseMeasures::firstArrival (withoutRepeats), rate);
    // The end reaches past the first repeat's span (onset plus two delays) by the hit's length, so
    // that the convolution's tail is included. It is limited to the render.
    const auto end = std::min (static_cast<size_t> (program.getNumFrames()), std::max (delay, onset + 2 * delay) + hit.size());

    // −1000 dB when the render cannot hold one window after the delay.
    if (end < delay + length)
        return -1000.0;

    // The hit as played over its first window: the dry, and the wet by direct convolution.
    auto hitWindow = 0.0;

    for (const auto* side : { &program.left, &program.right })
    {
        for (size_t i = 0; i < length; ++i)
        {
            // The dry hit scaled by dryGain, plus the hit convolved with the impulse response over
            // the first window, summed over both channels. The render is at least `end` frames
            // long, which is at least delay + length, so the first window's indices stay inside.
            auto sample = i < hit.size() ? dryGain * hit[i] : 0.0;

            for (size_t j = 0; j <= i && j < hit.size(); ++j)
                sample += hit[j] * static_cast<double> ((*side)[i - j]);

            hitWindow += sample * sample;
        }
    }

    // The repeats played the hit, from the delay on, where they start (before it the program and
    // the program without repeats are the same).
    const auto repeats = program.minus (withoutRepeats);
    // Only the span from the delay to the end is taken, since before the delay there are no
    // repeats to hear.
    const std::vector<double> left (repeats.left.begin() + static_cast<std::ptrdiff_t> (delay), repeats.left.begin() + static_cast<std::ptrdiff_t> (end));
    const std::vector<double> right (repeats.right.begin() + static_cast<std::ptrdiff_t> (delay), repeats.right.begin() + static_cast<std::ptrdiff_t> (end));
    // Each frame's repeat energy is the squared magnitude of the complex value that convolvePair
    // returns for it.
    const auto train = FourierTransform::convolvePair (left, right, hit, end - delay);
    std::vector<double> repeatEnergy (train.size());

    for (size_t i = 0; i < train.size(); ++i)
        repeatEnergy[i] = std::norm (train[i]);

    auto window = 0.0;

    for (size_t i = 0; i < length; ++i)
        window += repeatEnergy[i];

    auto strongest = window;

    // The window slides only while it ends by onset + 2 × delay in absolute frames, so it never
    // reaches the second repeat. At 48 kHz with a 0.25 s delay (12000 frames), an onset of 480 and
    // a 2400-frame window, start runs up to 10080.
    for (size_t start = 1; delay + start + length <= onset + 2 * delay && start + length <= repeatEnergy.size(); ++start)
    {
        window += repeatEnergy[start + length - 1] - repeatEnergy[start - 1];
        strongest = std::max (strongest, window);
    }

    return powerDb (strongest) - powerDb (hitWindow);
}

std::vector<double> MixMeasures::musicalHit (double sampleRate)
{
    // 100 ms of hit, padded to a power of two for the transform: at 48 kHz, 4800 frames pad to
    // 8192.
    const auto length = frames (0.1, sampleRate);
    const auto size = FourierTransform::nextPowerOfTwo (length);
    std::vector<std::complex<double>> noise (size);
    // A fixed seed makes every call return the same hit.
    juce::Random random (2024);

    for (auto& x : noise)
        x = random.nextDouble() * 2.0 - 1.0;

    // White noise shaped to fall 3 dB an octave: each bin's amplitude over the root of its frequency.
    FourierTransform::transform (noise, false);

    for (size_t k = 0; k <= size / 2; ++k)
    {
        const auto hz = static_cast<double> (k) * sampleRate / static_cast<double> (size);
        // Bins outside 20 Hz–20 kHz are zeroed. An amplitude of 1/√f gives power 1/f, which falls
        // 3 dB each time the frequency doubles.
        const auto gain = hz >= 20.0 && hz <= 20000.0 ? 1.0 / std::sqrt (hz) : 0.0;
        noise[k] *= gain;

        // The mirrored bin gets the same real gain, so the spectrum of the real noise stays
        // conjugate-symmetric and the inverse stays real. DC and the Nyquist bin have no mirror.
        if (k != 0 && k != size / 2)
            noise[size - k] *= gain;
    }

    FourierTransform::transform (noise, true);
    std::vector<double> hit (length);
    auto peak = 0.0;

    for (size_t i = 0; i < length; ++i)
    {
        // Only the first 100 ms are kept, under an amplitude envelope that falls to 10^−3 (−60 dB)
        // by the end. The hit is then scaled to a peak of 1.
        hit[i] = noise[i].real() * std::pow (10.0, -3.0 * static_cast<double> (i) / static_cast<double> (length));
        peak = std::max (peak, std::abs (hit[i]));
    }

    for (auto& x : hit)
        x /= peak;

    return hit;
}

double MixMeasures::clickDb (const StereoImpulse& signal, int from)
{
    const auto n = static_cast<size_t> (signal.getNumFrames());
    const auto start = static_cast<size_t> (std::max (0, from));
    // A 5 ms window: 240 frames at 48 kHz.
    const auto length = frames (0.005, signal.sampleRate);

    // −1000 dB when not even one window fits after `from`.
    if (n < start + length)
        return -1000.0;

    const auto left = clickBand (signal.left, signal.sampleRate), right = clickBand (signal.right, signal.sampleRate);
    const auto energy = signal.getEnergy();
    auto mean = 0.0;

    // The mean full-band energy per frame, from `from` to the end.
    for (auto i = start; i < n; ++i)
        mean += energy[i];

    mean /= static_cast<double> (n - start);

    auto band = [&] (size_t i) { return left[i] * left[i] + right[i] * right[i]; };
    auto window = 0.0;

    for (auto i = start; i < start + length; ++i)
        window += band (i);

    auto strongest = window;

    for (auto i = start + length; i < n; ++i)
    {
        window += band (i) - band (i - length);
        strongest = std::max (strongest, window);
    }

    // The strongest 5 ms of band energy, per frame, against the mean full-band energy, in dB.
    return powerDb (strongest / static_cast<double> (length)) - powerDb (mean);
}

double MixMeasures::combDepthDb (const StereoImpulse& played, double periodSeconds)
{
    const auto rate = played.sampleRate;
    // At least 0.5 s, or 40 periods when that is longer, limited to the signal. A 5 ms period
    // gives 0.5 s, which is 24000 frames and a transform size of 32768.
    const auto length = std::min (static_cast<size_t> (played.getNumFrames()), frames (std::max (0.5, 40.0 * periodSeconds), rate));

    if (length == 0 || ! (periodSeconds > 0.0))
        return 0.0;

    const auto size = FourierTransform::nextPowerOfTwo (length);
    constexpr int parts = 16;
    double power[parts] {}, count[parts] {};

    for (const auto* channel : { &played.left, &played.right })
    {
        std::vector<std::complex<double>> spectrum (size);

        for (size_t i = 0; i < length; ++i)
            spectrum[i] = static_cast<double> ((*channel)[i]);

        FourierTransform::transform (spectrum, false);

        for (size_t k = 1; k < size / 2; ++k)
        {
            const auto hz = static_cast<double> (k) * rate / static_cast<double> (size);

            if (hz < 300.0 || hz > 4000.0)
                continue;

            // A comb of this period repeats every 1/period Hz, so bins with the same fractional
            // part of hz × period share its response. For a 2 ms period, 750 Hz gives 1.5, a phase
            // of 0.5, and lands in part 8 of 16.
            const auto phase = hz * periodSeconds - std::floor (hz * periodSeconds);
            const auto part = std::min (parts - 1, static_cast<int> (phase * parts));
            power[part] += std::norm (spectrum[k]);
            count[part] += 1.0;
        }
    }

    auto strongest = 0.0, weakest = 1.0e300;

    for (int p = 0; p < parts; ++p)
    {
        // If any part stays empty, the result is 0. This happens when 300–4000 Hz spans less than
        // one comb cycle: a 0.1 ms period covers only phases 0.03 to 0.4.
        if (count[p] == 0.0)
            return 0.0;

        strongest = std::max (strongest, power[p] / count[p]);
        weakest = std::min (weakest, power[p] / count[p]);
    }

    // The depth is the strongest part's mean power over the weakest part's.
    return powerDb (strongest) - powerDb (weakest);
}
