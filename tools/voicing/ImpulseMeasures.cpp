#include "tools/voicing/ImpulseMeasures.h"

#include "tools/voicing/ButterworthFilter.h"
#include "tools/voicing/FourierTransform.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
    constexpr double pi = 3.141592653589793238462643383279502884;

    double powerDb (double ratio) { return 10.0 * std::log10 (std::max (ratio, 1.0e-300)); }

    /** Backward integral of an energy curve: element n holds the energy from n to the end. */
    std::vector<double> backwardIntegral (const std::vector<double>& energy)
    {
        std::vector<double> sum (energy.size() + 1, 0.0);

        for (size_t i = energy.size(); i-- > 0;)
            sum[i] = sum[i + 1] + energy[i];

        sum.pop_back();
        return sum;
    }

    /** The first frame at or after `from` whose decay curve is at or below levelDb, else the end. */
    size_t crossing (const std::vector<double>& integral, double total, double levelDb, size_t from = 0)
    {
        const auto threshold = total * std::pow (10.0, levelDb / 10.0);

        for (size_t i = from; i < integral.size(); ++i)
            if (integral[i] <= threshold)
                return i;

        return integral.size();
    }

    /** One channel band-passed to the octave around centreHz by 8th-order Butterworth edges,
        which keep a tone an octave and a half outside the band 70 dB down. */
    std::vector<double> octaveBand (const std::vector<float>& samples, double sampleRate, double centreHz)
    {
        std::vector<double> band (samples.begin(), samples.end());
        ButterworthFilter::highPass (8, centreHz / std::sqrt (2.0), sampleRate).run (band);
        ButterworthFilter::lowPass (8, centreHz * std::sqrt (2.0), sampleRate).run (band);
        return band;
    }
}

//==============================================================================
double ImpulseMeasures::firstArrival (const StereoImpulse& impulse)
{
    const auto energy = impulse.getEnergy();

    if (energy.empty())
        return 0.0;

    const auto threshold = *std::max_element (energy.begin(), energy.end()) * 1.0e-3;

    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] > 0.0 && energy[i] >= threshold)
            return static_cast<double> (i) / impulse.sampleRate;

    return 0.0;
}

DecayFit ImpulseMeasures::fitDecay (const std::vector<double>& energy, double sampleRate, double fromDb, double toDb)
{
    const auto integral = backwardIntegral (energy);

    if (integral.size() < 32 || ! (integral.front() > 0.0))
        return {};

    const auto n = integral.size();

    // A least squares line through the decay curve in dB against time, from fromDb down to
    // lowestDb, with `missing` standing for the energy past the end of the render.
    auto fitLine = [&] (double missing, double lowestDb)
    {
        DecayFit fit;
        const auto total = integral.front() + missing;
        double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0, count = 0.0;

        for (size_t i = 0; i < n; ++i)
        {
            const auto level = powerDb ((integral[i] + missing) / total);

            if (level > fromDb)
                continue;

            if (level < lowestDb)
                break;

            const auto t = static_cast<double> (i) / sampleRate;
            sumT += t;
            sumL += level;
            sumTT += t * t;
            sumTL += t * level;
            count += 1.0;
        }

        const auto slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT); // dB per second

        if (count >= 16.0 && slope < 0.0)
        {
            fit.t60 = -60.0 / slope;
            fit.fittedToDb = lowestDb;
            fit.valid = fromDb - lowestDb >= 15.0;
        }

        return fit;
    };

    // The energy past the end, from the mean level of the last 5 % of the render and the rate.
    auto missingEnergy = [&] (double t60)
    {
        const auto tailFrames = std::max<size_t> (1, n / 20);
        auto tailEnergy = 0.0;

        for (size_t i = n - tailFrames; i < n; ++i)
            tailEnergy += energy[i];

        const auto perFrame = std::log (10.0) * 6.0 / (t60 * sampleRate);
        const auto atEnd = tailEnergy / static_cast<double> (tailFrames) * std::exp (-perFrame * static_cast<double> (tailFrames) * 0.5);
        return atEnd / (1.0 - std::exp (-perFrame));
    };

    // A first rate from the top 15 dB, which a cut-off render barely bends; then the whole range
    // with the missing energy added back, down to where that estimate would dominate the curve.
    auto fit = fitLine (0.0, std::max (toDb, fromDb - 15.0));

    for (int pass = 0; pass < 4 && fit.t60 > 0.0; ++pass)
    {
        const auto missing = missingEnergy (fit.t60);
        const auto floorDb = powerDb (missing / (integral.front() + missing)) + 6.0;
        fit = fitLine (missing, std::max (toDb, floorDb));
    }

    return fit;
}

DecayFit ImpulseMeasures::t30 (const StereoImpulse& impulse)
{
    return fitDecay (impulse.getEnergy(), impulse.sampleRate);
}

DecayFit ImpulseMeasures::octaveBandT30 (const StereoImpulse& impulse, double centreHz)
{
    const auto left = octaveBand (impulse.left, impulse.sampleRate, centreHz);
    const auto right = octaveBand (impulse.right, impulse.sampleRate, centreHz);
    std::vector<double> energy (left.size());

    for (size_t i = 0; i < energy.size(); ++i)
        energy[i] = left[i] * left[i] + right[i] * right[i];

    return fitDecay (energy, impulse.sampleRate);
}

RingFigure ImpulseMeasures::ringFigure (const StereoImpulse& impulse)
{
    const auto energy = impulse.getEnergy();
    const auto integral = backwardIntegral (energy);

    if (integral.size() < 4096 || ! (integral.front() > 0.0))
        return {};

    const auto total = integral.front();
    const auto start = crossing (integral, total, -5.0);
    const auto end = crossing (integral, total, -45.0, start);

    // Windows short enough that some twenty independent looks (counting both channels) average
    // out the scatter of a noise-like spectrum, and long enough to resolve the modes of a long tail.
    size_t windowSize = 2048;

    while (windowSize < 8192 && windowSize * 2 * 6 <= end - start)
        windowSize *= 2;

    // Overlapping by three quarters, and no more than 64 windows a channel through a long tail.
    const auto last = std::min (integral.size(), std::max (end, start + windowSize));
    const auto hop = std::max (windowSize / 4, (last - std::min (last, start + windowSize)) / 63 + 1);

    std::vector<double> window (windowSize);

    for (size_t i = 0; i < windowSize; ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (windowSize));

    // The average of the windows' power spectra, each window scaled to unit power.
    const auto binHz = impulse.sampleRate / static_cast<double> (windowSize);
    const auto bins = windowSize / 2 + 1;
    std::vector<double> level (bins, 0.0), left (bins), right (bins);
    std::vector<std::complex<double>> spectrum (windowSize);

    auto add = [&level, bins] (const std::vector<double>& power)
    {
        auto sum = 0.0;

        for (size_t k = 0; k < bins; ++k)
            sum += power[k];

        if (sum > 0.0)
            for (size_t k = 0; k < bins; ++k)
                level[k] += power[k] / sum;
    };

    // Both channels ride one transform, left as the real part and right as the imaginary; each
    // one's spectrum is the even or the odd part of the result.
    for (auto at = start; at + windowSize <= last; at += hop)
    {
        for (size_t i = 0; i < windowSize; ++i)
            spectrum[i] = { static_cast<double> (impulse.left[at + i]) * window[i], static_cast<double> (impulse.right[at + i]) * window[i] };

        FourierTransform::transform (spectrum, false);

        for (size_t k = 0; k < bins; ++k)
        {
            const auto z = spectrum[k], mirror = std::conj (spectrum[(windowSize - k) % windowSize]);
            left[k] = 0.25 * std::norm (z + mirror);
            right[k] = 0.25 * std::norm (z - mirror);
        }

        add (left);
        add (right);
    }

    // Each bin against the median of its +-1/6 octave.
    const auto sixth = std::pow (2.0, 1.0 / 6.0);
    const auto firstBin = static_cast<size_t> (30), lastBin = std::min (bins - 1, static_cast<size_t> (5000.0 / binHz));
    std::vector<double> medians (bins, 0.0), neighbours;

    for (auto k = firstBin; k <= lastBin; ++k)
    {
        const auto hz = static_cast<double> (k) * binHz;
        const auto lo = static_cast<size_t> (std::ceil (hz / sixth / binHz));
        const auto hi = std::min (bins - 1, static_cast<size_t> (std::floor (hz * sixth / binHz)));
        neighbours.assign (level.begin() + static_cast<std::ptrdiff_t> (lo), level.begin() + static_cast<std::ptrdiff_t> (hi + 1));
        const auto middle = neighbours.begin() + static_cast<std::ptrdiff_t> (neighbours.size() / 2);
        std::nth_element (neighbours.begin(), middle, neighbours.end());
        medians[k] = *middle;
    }

    // Only where the tail is within 30 dB of its strongest part: not in what the output filters
    // and the damping have already taken away, where a few windows' scatter would decide.
    const auto strongest = *std::max_element (medians.begin(), medians.end());
    RingFigure ring;

    for (auto k = firstBin; k <= lastBin; ++k)
    {
        if (! (medians[k] > 0.0) || medians[k] < strongest * 1.0e-3)
            continue;

        const auto db = powerDb (level[k] / medians[k]);

        if (db > ring.db)
            ring = { db, static_cast<double> (k) * binHz };
    }

    return ring;
}

double ImpulseMeasures::repeatOverReverb (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double delaySeconds)
{
    const auto repeats = program.minus (withoutRepeats).getEnergy();
    const auto reverb = withoutRepeats.getEnergy();
    const auto rate = withoutRepeats.sampleRate;
    const auto delay = static_cast<size_t> (std::llround (delaySeconds * rate));
    const auto length = std::max<size_t> (1, static_cast<size_t> (std::llround (std::min (0.05, delaySeconds) * rate)));
    const auto n = std::min (repeats.size(), reverb.size());

    if (n < delay + length)
        return -1000.0;

    // The strongest stretch of the reverb, and where its first repeat lands.
    std::vector<double> sums (n + 1, 0.0);

    for (size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + reverb[i];

    size_t strongest = 0;

    for (size_t i = 0; i + delay + length <= n; ++i)
        if (sums[i + length] - sums[i] > sums[strongest + length] - sums[strongest])
            strongest = i;

    auto repeatEnergy = 0.0;

    for (auto i = strongest + delay; i < strongest + delay + length; ++i)
        repeatEnergy += repeats[i];

    const auto reverbEnergy = sums[strongest + delay + length] - sums[strongest + delay];
    return powerDb (repeatEnergy) - powerDb (reverbEnergy);
}

EchoTrail ImpulseMeasures::echoTrail (const StereoImpulse& program, const StereoImpulse& withoutRepeats, double delaySeconds)
{
    const auto repeats = program.minus (withoutRepeats);
    const auto n = static_cast<size_t> (std::min (repeats.getNumFrames(), withoutRepeats.getNumFrames()));
    const auto nominal = static_cast<long long> (std::llround (delaySeconds * withoutRepeats.sampleRate));
    auto widened = [] (const std::vector<float>& samples) { return std::vector<double> (samples.begin(), samples.end()); };
    const std::vector<double> trainLeft = widened (repeats.left), trainRight = widened (repeats.right);
    const std::vector<double> reverbLeft = widened (withoutRepeats.left), reverbRight = widened (withoutRepeats.right);
    const std::vector<double>* const train[] = { &trainLeft, &trainRight };
    const std::vector<double>* const reverb[] = { &reverbLeft, &reverbRight };

    // Solves the 4 x 4 normal equations a x = b by Gaussian elimination with pivoting.
    auto solve = [] (double a[4][4], double b[4], double x[4])
    {
        for (int c = 0; c < 4; ++c)
        {
            auto pivot = c;

            for (int r = c + 1; r < 4; ++r)
                if (std::abs (a[r][c]) > std::abs (a[pivot][c]))
                    pivot = r;

            if (! (std::abs (a[pivot][c]) > 0.0))
                return false;

            std::swap (a[c], a[pivot]);
            std::swap (b[c], b[pivot]);

            for (int r = c + 1; r < 4; ++r)
            {
                const auto factor = a[r][c] / a[c][c];

                for (int k = c; k < 4; ++k)
                    a[r][k] -= factor * a[c][k];

                b[r] -= factor * b[c];
            }
        }

        for (int c = 3; c >= 0; --c)
        {
            auto sum = b[c];

            for (int k = c + 1; k < 4; ++k)
                sum -= a[c][k] * x[k];

            x[c] = sum / a[c][c];
        }

        return true;
    };

    EchoTrail best;
    auto bestResidual = -1.0;

    for (auto delay = nominal - 2; delay <= nominal + 2; ++delay)
    {
        if (delay < 1 || static_cast<size_t> (delay) * 2 >= n)
            continue;

        const auto d = static_cast<size_t> (delay);
        double loop[2][2] {};
        auto residual = 0.0, total = 0.0;
        auto solved = true;

        for (int channel = 0; channel < 2 && solved; ++channel)
        {
            double a[4][4] {}, b[4] {}, x[4] {};
            const auto& target = *train[channel];

            for (auto i = d; i < n; ++i)
            {
                const double regressors[4] = { (*train[0])[i - d], (*train[1])[i - d], (*reverb[0])[i - d], (*reverb[1])[i - d] };
                const double y = target[i];

                for (int r = 0; r < 4; ++r)
                {
                    b[r] += regressors[r] * y;

                    for (int c = 0; c < 4; ++c)
                        a[r][c] += regressors[r] * regressors[c];
                }
            }

            solved = solve (a, b, x);

            for (auto i = d; i < n && solved; ++i)
            {
                const auto fitted = x[0] * (*train[0])[i - d] + x[1] * (*train[1])[i - d] + x[2] * (*reverb[0])[i - d] + x[3] * (*reverb[1])[i - d];
                residual += (target[i] - fitted) * (target[i] - fitted);
                total += target[i] * target[i];
            }

            loop[channel][0] = x[0];
            loop[channel][1] = x[1];
        }

        if (! solved || ! (total > 0.0) || (bestResidual >= 0.0 && residual >= bestResidual))
            continue;

        bestResidual = residual;

        // The spectral radius of the loop: the larger eigenvalue's magnitude.
        const auto trace = loop[0][0] + loop[1][1];
        const auto determinant = loop[0][0] * loop[1][1] - loop[0][1] * loop[1][0];
        const auto discriminant = trace * trace - 4.0 * determinant;
        const auto radius = discriminant >= 0.0 ? 0.5 * (std::abs (trace) + std::sqrt (discriminant))
                                                : std::sqrt (std::max (0.0, determinant));

        best.delaySeconds = static_cast<double> (delay) / withoutRepeats.sampleRate;
        best.valid = residual < 1.0e-3 * total; // the train is what a delayed loop makes
        best.fallDb = -20.0 * std::log10 (std::max (radius, 1.0e-15));
        best.repeats = best.fallDb > 0.0 ? 1.0 + 30.0 / best.fallDb : 1.0e6;
    }

    return best;
}
