#include "engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr double randomSeed = 19.19191919191919;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Host rates stop at 768 kHz; beyond that the line buffers would grow without purpose.
    constexpr double maxSampleRate = 768000.0;

    constexpr double modulationDepthFrames = 13.7;
    constexpr float allpassSize = 0.73f;

    // 2^(x * this) is 1.8^(x / 2): a pitch of +-1 shifts by the square root of 1.8.
    constexpr double pitchExponentScale = 0.42399845327747504;

    bool isUsable (double value) noexcept { return std::isfinite (value); }

    // The time constant of a damping amount: the large value stands for "no damping", where the
    // small one would scale to it; 0 at full damping.
    double dampingTimeConstant (double amount, double small, double large) noexcept
    {
        const double squared = (1.0 - amount) * (1.0 - amount);
        return squared == 1.0 ? large : small * squared;
    }

    // 0.001^(d / (sr * a)): the part of a damping filter's state that one pass through the line keeps.
    double dampingFactor (double delayFrames, double rate, double timeConstant) noexcept
    {
        return timeConstant == 0.0 ? 0.0 : std::exp2 (delayFrames * std::log2 (0.001) / (rate * timeConstant));
    }

    /** The unnormalised 8 x 8 Hadamard matrix in Sylvester order times the inputs, as a fast
        Walsh-Hadamard transform: three butterfly stages, one per bit of the row and column. */
    __attribute__ ((always_inline)) inline void hadamard (const StereoPair::Vector* in, StereoPair::Vector* out) noexcept
    {
        const auto a0 = in[0] + in[1], a1 = in[0] - in[1], a2 = in[2] + in[3], a3 = in[2] - in[3];
        const auto a4 = in[4] + in[5], a5 = in[4] - in[5], a6 = in[6] + in[7], a7 = in[6] - in[7];

        const auto b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
        const auto b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;

        out[0] = b0 + b4;
        out[1] = b1 + b5;
        out[2] = b2 + b6;
        out[3] = b3 + b7;
        out[4] = b0 - b4;
        out[5] = b1 - b5;
        out[6] = b2 - b6;
        out[7] = b3 - b7;
    }

    /** Holds every diffusion stage's lock for one block: the same exclusion against their
        rebuild as a lock per tick, at a sixteenth of a per-sample cost. */
    template <size_t lanes, size_t stages>
    struct ScopedStageLocks
    {
        explicit ScopedStageLocks (AllpassStage (&s)[lanes][stages]) noexcept : held (s)
        {
            for (auto& lane : held)
                for (auto& stage : lane)
                    stage.lock.enter();
        }

        ~ScopedStageLocks()
        {
            for (auto& lane : held)
                for (auto& stage : lane)
                    stage.lock.exit();
        }

        AllpassStage (&held)[lanes][stages];
    };

    void raisePeak (std::atomic<double>& peak, double blockPeak) noexcept
    {
        auto current = peak.load (std::memory_order_relaxed);

        while (blockPeak > current && ! peak.compare_exchange_weak (current, blockPeak, std::memory_order_relaxed))
        {
        }
    }
}

//==============================================================================
ReverbEngine::ReverbEngine (ReverbEngineOwner& o)
    : randomState (randomSeed), owner (o)
{
    reseedRandom (1916);

    for (int i = 0; i < numLines; ++i)
        lineOrder[i] = numLines - 1 - i;

    for (int i = 0; i < numLines; ++i)
    {
        const auto j = static_cast<int> (static_cast<double> (numLines) * nextRandom());
        std::swap (lineOrder[i], lineOrder[j]);
    }
}

ReverbEngine::~ReverbEngine() = default;

//==============================================================================
double ReverbEngine::nextRandom() noexcept
{
    const double t = randomState * randomState;
    const double r = t - static_cast<double> (static_cast<int32_t> (t));
    randomState = r + 19.0;
    return r;
}

void ReverbEngine::reseedRandom (int stepsToDiscard) noexcept
{
    randomState = randomSeed;

    for (int i = 0; i < stepsToDiscard; ++i)
        nextRandom();
}

//==============================================================================
StereoPair ReverbEngine::lineLengths (int line, double spreadValue, double rL, double rR, double rSplit) const noexcept
{
    const double scale = std::exp2 (-3.0 * line / numLines);
    const double base = 400.0 * (spreadValue * spreadValue) + 1.0;
    const double framesPerMs = sampleRate.load (std::memory_order_relaxed) * 0.001;

    const double left = (35.0 * rL + scale * base) * framesPerMs + 1024.0 * rSplit;
    const double right = (1024.0 - 1024.0 * rSplit) + (35.0 * rR + scale * base) * framesPerMs;
    return { left, right };
}

void ReverbEngine::allocateLineBuffers()
{
    outputPeaks[0].store (0.0, std::memory_order_relaxed);
    outputPeaks[1].store (0.0, std::memory_order_relaxed);
    reseedRandom (1143);

    const double framesPerMs = sampleRate.load (std::memory_order_relaxed) * 0.001;

    for (int i = 0; i < numLines; ++i)
    {
        const double rL = nextRandom();
        const double rR = nextRandom();
        const double rSplit = nextRandom();
        const double scale = std::exp2 (-3.0 * i / numLines);

        const auto left = static_cast<int32_t> ((35.0 * rL + scale * 401.0) * framesPerMs + 1024.0 * rSplit);
        const auto right = static_cast<int32_t> (((35.0 * rR + 401.0 * scale) * framesPerMs + 1024.0) - 1024.0 * rSplit);

        auto& line = lines[i];
        line.bufferLength = std::max (left, right);

        const auto bytes = static_cast<size_t> (line.bufferLength) * sizeof (StereoPair);

        if (bytes > line.buffer.getSize())
            line.buffer.setSize (bytes, true);

        line.writeIndex = 0;
    }
}

void ReverbEngine::prepare (double newSampleRate)
{
    // Line settings given before this call belong to the old rate and the old line state.
    {
        const juce::ScopedLock sl (engineLock);
        applyDeferredLineSettings();
    }

    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate.store (std::min (newSampleRate, maxSampleRate), std::memory_order_relaxed);

    const double rate = sampleRate.load (std::memory_order_relaxed);
    allocateLineBuffers();

    for (auto& line : lines)
    {
        const double rateRight = nextRandom();
        const double rateLeft = nextRandom();
        const double phaseRight = nextRandom();
        const double phaseLeft = nextRandom();

        line.lfoSin = { std::sin (twoPi * phaseLeft), std::sin (twoPi * phaseRight) };
        line.lfoCos = { std::cos (twoPi * phaseLeft), std::cos (twoPi * phaseRight) };

        const double stepLeft = twoPi * rateLeft * (rateLeft + 0.05) / rate;
        const double stepRight = twoPi * rateRight * (rateRight + 0.05) / rate;
        line.stepCos = { std::cos (stepLeft), std::cos (stepRight) };
        line.stepSin = { std::sin (stepLeft), std::sin (stepRight) };

        line.transitionStep = 2.0 / rate;
        line.buffer.fillWith (0);
        line.output = {};
        line.transition = -1.0;
    }

    spread.store (1.0, std::memory_order_relaxed);
    needsUpdate.store (true, std::memory_order_release);
    applyPendingChanges();

    {
        // Filters and echo otherwise keep the rate their setters last saw.
        const juce::ScopedLock sl (engineLock);
        applyCutCoefficients();
        applyEchoLength();
    }

    reset();
}

void ReverbEngine::applyPendingChanges()
{
    if (! needsUpdate.exchange (false, std::memory_order_acquire))
        return;

    const juce::ScopedLock sl (engineLock);

    outputPeaks[0].store (0.0, std::memory_order_relaxed);
    outputPeaks[1].store (0.0, std::memory_order_relaxed);
    reseedRandom (1143);

    const double spreadValue = spread.load (std::memory_order_relaxed);

    for (int i = 0; i < numLines; ++i)
    {
        const double rL = nextRandom();
        const double rR = nextRandom();
        const double rSplit = nextRandom();
        lines[i].setDelayLength (lineLengths (i, spreadValue, rL, rR, rSplit));
    }

    bool found = false;

    if (const auto seconds = readParameter ("parDecay", found); found)
        applyDecay (seconds);

    if (const auto ms = readParameter ("parAurDelay", found); found)
        applyInputDelay (ms);

    if (const auto amount = readParameter ("parHighDamp", found); found)
        applyHighDamp (amount);

    if (const auto amount = readParameter ("parLowDamp", found); found)
        applyLowDamp (amount);
}

double ReverbEngine::readParameter (const char* id, bool& found) const noexcept
{
    const auto* value = owner.getRawParameterValue (id);
    found = value != nullptr;
    return found ? static_cast<double> (value->load (std::memory_order_relaxed)) : 0.0;
}

void ReverbEngine::reset()
{
    const juce::ScopedLock sl (engineLock);

    for (auto& line : lines)
        line.clear();

    lowCutState = {};
    highCutState = {};
    inputDelay.clear();
    echo.clear();

    for (int i = 0; i < numLines; ++i)
    {
        matrixIn[i] = {};
        matrixOut[i] = {};
    }

    setupAllpassStages (allpassSize);

    bool found = false;
    const auto spreadValue = readParameter ("parSpread", found);

    if (found && ! std::isnan (spreadValue))
    {
        spread.store (std::clamp (spreadValue, 0.0, 1.0), std::memory_order_relaxed);
        needsUpdate.store (true, std::memory_order_release);
    }
}

void ReverbEngine::setupAllpassStages (float size)
{
    reseedRandom (112);

    const double rate = sampleRate.load (std::memory_order_relaxed);
    const float base = size * size * 200000.0f + 2000.0f;

    for (auto& laneStages : allpassStages)
    {
        for (int k = 0; k < numLines; ++k)
        {
            const float stageBase = std::exp2 (static_cast<float> (k) * -0.63054925f) * base;
            const auto r = static_cast<float> (nextRandom());
            const auto e = static_cast<int32_t> (r * 500.0f + stageBase) | 1;
            const auto bound = static_cast<int32_t> (std::sqrt (static_cast<float> (e)));

            auto n = e;

            for (int32_t q = 2; q <= bound;)
            {
                if (n % q == 0)
                {
                    ++n;
                    q = 2;
                }
                else
                {
                    ++q;
                }
            }

            const float seconds = static_cast<float> (n) * 5.0000006e-7f;
            const auto length = static_cast<int32_t> (static_cast<float> (static_cast<double> (seconds) * rate));

            auto& stage = laneStages[k];
            stage.setCoefficient (static_cast<double> (0.63f));
            stage.setLength (length);
            stage.clear();
        }
    }
}

//==============================================================================
void ReverbEngine::applyDeferredLineSettings() noexcept
{
    if (pitchChanged.exchange (false, std::memory_order_acquire))
    {
        const auto ratio = pendingPitchRatio.load (std::memory_order_relaxed);

        for (auto& line : lines)
        {
            line.pitchRatio = ratio;
            line.readPosition = StereoPair (static_cast<double> (line.writeIndex)) - line.delayLength;
        }
    }

    if (decayChanged.exchange (false, std::memory_order_acquire))
        applyDecay (pendingDecaySeconds.load (std::memory_order_relaxed));

    if (highDampChanged.exchange (false, std::memory_order_acquire))
        applyHighDamp (pendingHighDamp.load (std::memory_order_relaxed));

    if (lowDampChanged.exchange (false, std::memory_order_acquire))
        applyLowDamp (pendingLowDamp.load (std::memory_order_relaxed));
}

void ReverbEngine::applyDecay (double seconds) noexcept
{
    // A zero, negative or non-finite decay time would make the feedback gain 1 or more, or NaN.
    if (! (isUsable (seconds) && seconds > 0.0))
        return;

    wetScale = StereoPair (0.4);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    const double normalise = std::sqrt (static_cast<double> (numLines));

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.decayGain.set (lane, std::exp2 (line.delayLength[lane] * std::log2 (0.01) / (rate * seconds)) / normalise);
}

void ReverbEngine::applyHighDamp (double amount) noexcept
{
    if (std::isnan (amount))
        return;

    const double timeConstant = dampingTimeConstant (std::clamp (amount, 0.0, 1.0), 20.0, 20000.0);
    const double rate = sampleRate.load (std::memory_order_relaxed);

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.highDampCoeff.set (lane, dampingFactor (line.delayLength[lane], rate, timeConstant));
}

void ReverbEngine::applyLowDamp (double amount) noexcept
{
    if (std::isnan (amount))
        return;

    const double timeConstant = dampingTimeConstant (std::clamp (amount, 0.0, 1.0), 200.0, 200000.0);
    const double rate = sampleRate.load (std::memory_order_relaxed);

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.lowDampCoeff.set (lane, 1.0 - dampingFactor (line.delayLength[lane], rate, timeConstant));
}

void ReverbEngine::applyInputDelay (double ms)
{
    if (std::isnan (ms))
        return;

    const double frames = std::clamp (ms * 0.001 * sampleRate.load (std::memory_order_relaxed),
                                      0.0, static_cast<double> (maxEchoFrames - 1));
    inputDelay.setLength (std::trunc (frames) + 1.0);
}

void ReverbEngine::applyEchoLength()
{
    const double rate = sampleRate.load (std::memory_order_relaxed);
    double frames = 0.0;

    switch (echoMode.load (std::memory_order_relaxed))
    {
        case EchoMode::none:
            return;

        case EchoMode::milliseconds:
            frames = echoMs.load (std::memory_order_relaxed) * 0.001 * rate;
            break;

        case EchoMode::beats:
        {
            // Without a real tempo there is nothing to convert; the echo keeps its length.
            const double bpm = owner.lastHostBpm.load (std::memory_order_relaxed);

            if (! (isUsable (bpm) && bpm > 0.0))
                return;

            frames = echoBeats.load (std::memory_order_relaxed) * 60.0 * rate / bpm;
            break;
        }
    }

    if (std::isnan (frames))
        return;

    echo.setLength (std::clamp (frames, 0.0, static_cast<double> (maxEchoFrames)));
}

void ReverbEngine::applyCutCoefficients() noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);

    if (const auto hz = highCutHz.load (std::memory_order_relaxed); hz >= 0.0)
        highCutCoeff.store (1.0 - std::exp (-twoPi * hz / rate), std::memory_order_relaxed);

    if (const auto hz = lowCutHz.load (std::memory_order_relaxed); hz >= 0.0)
        lowCutCoeff.store (1.0 - std::exp (-twoPi * hz / rate), std::memory_order_relaxed);
}

//==============================================================================
void ReverbEngine::setHighCut (double hz)
{
    if (std::isnan (hz))
        return;

    highCutHz.store (std::max (hz, 0.0), std::memory_order_relaxed);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    highCutCoeff.store (1.0 - std::exp (-twoPi * std::max (hz, 0.0) / rate), std::memory_order_relaxed);
}

void ReverbEngine::setLowCut (double hz)
{
    if (std::isnan (hz))
        return;

    lowCutHz.store (std::max (hz, 0.0), std::memory_order_relaxed);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    lowCutCoeff.store (1.0 - std::exp (-twoPi * std::max (hz, 0.0) / rate), std::memory_order_relaxed);
}

void ReverbEngine::setDecay (double seconds)
{
    pendingDecaySeconds.store (seconds, std::memory_order_relaxed);
    decayChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setHighDamp (double amount)
{
    pendingHighDamp.store (amount, std::memory_order_relaxed);
    highDampChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setLowDamp (double amount)
{
    pendingLowDamp.store (amount, std::memory_order_relaxed);
    lowDampChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setPitch (double pitch)
{
    if (std::isnan (pitch))
        return;

    pendingPitchRatio.store (std::exp2 (std::clamp (pitch, -1.0, 1.0) * pitchExponentScale), std::memory_order_relaxed);
    pitchChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setSpread (double newSpread)
{
    if (std::isnan (newSpread))
        return;

    spread.store (std::clamp (newSpread, 0.0, 1.0), std::memory_order_relaxed);
    needsUpdate.store (true, std::memory_order_release);
}

void ReverbEngine::setEchoDelayMs (double ms)
{
    if (std::isnan (ms))
        return;

    const juce::ScopedLock sl (engineLock);
    echoMs.store (ms, std::memory_order_relaxed);
    echoMode.store (EchoMode::milliseconds, std::memory_order_relaxed);
    applyEchoLength();
}

void ReverbEngine::setEchoDelayBeats (double beats)
{
    if (std::isnan (beats))
        return;

    const juce::ScopedLock sl (engineLock);
    echoBeats.store (beats, std::memory_order_relaxed);
    echoMode.store (EchoMode::beats, std::memory_order_relaxed);
    applyEchoLength();
}

void ReverbEngine::setInputDelay (double ms)
{
    const juce::ScopedLock sl (engineLock);
    applyInputDelay (ms);
}

void ReverbEngine::setEchoFeedback (double factor)
{
    if (isUsable (factor))
        echoFeedback.store (factor, std::memory_order_relaxed);
}

void ReverbEngine::setEchoBounce (double value) { echoBounce.store (value >= 0.5, std::memory_order_relaxed); }
void ReverbEngine::setMono (bool shouldBeMono)  { mono.exchange (shouldBeMono, std::memory_order_relaxed); }
void ReverbEngine::setLRCross (bool shouldCross) { lrCross.store (shouldCross, std::memory_order_relaxed); }

void ReverbEngine::setEchoGain (double gain)
{
    if (isUsable (gain))
        echoGain.store (gain, std::memory_order_relaxed);
}

void ReverbEngine::setDryGain (double gain)
{
    if (isUsable (gain))
        dryGain.store (gain, std::memory_order_relaxed);
}

void ReverbEngine::setWetGain (double gain)
{
    if (isUsable (gain))
        wetGain.store (gain, std::memory_order_relaxed);
}

//==============================================================================
namespace
{
    using Vector = StereoPair::Vector;
    using LaneMask = decltype (Vector {} < Vector {});

    /** x less `amount` in the lanes that `when` selects; the other lanes keep their exact bits. */
    inline Vector subtractWhere (LaneMask when, Vector x, Vector amount) noexcept
    {
        return x - reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (amount) & when);
    }

    inline Vector broadcast (double value) noexcept { return Vector { value, value }; }

    /** Both lanes rounded to single precision and widened back. */
    inline Vector roundedToFloat (Vector v) noexcept
    {
       #if defined (__SSE2__)
        return _mm_cvtps_pd (_mm_cvtpd_ps (v));
       #else
        return Vector { static_cast<double> (static_cast<float> (v[0])), static_cast<double> (static_cast<float> (v[1])) };
       #endif
    }

    /** Lane-wise maximum in which a NaN candidate leaves the running value as it is. */
    inline Vector maxKeepingOnNaN (Vector candidate, Vector running) noexcept
    {
       #if defined (__SSE2__)
        return _mm_max_pd (candidate, running);
       #else
        return Vector { candidate[0] > running[0] ? candidate[0] : running[0],
                        candidate[1] > running[1] ? candidate[1] : running[1] };
       #endif
    }

    /** Offsets of a frame's left lane at trunc(left) and its right lane at trunc(right), in
        doubles from the start of an interleaved buffer, with the truncated positions. */
    struct LaneOffsets
    {
        size_t left, right;
    };

    inline LaneOffsets laneOffsets (Vector positions, Vector* truncated) noexcept
    {
       #if defined (__SSE2__) && defined (__x86_64__)
        const auto whole = _mm_cvttpd_epi32 (positions);

        if (truncated != nullptr)
            *truncated = _mm_cvtepi32_pd (whole);

        const auto offsets = _mm_add_epi32 (_mm_add_epi32 (whole, whole), _mm_set_epi32 (0, 0, 1, 0));
        const auto both = static_cast<uint64_t> (_mm_cvtsi128_si64 (offsets));
        return { static_cast<size_t> (static_cast<uint32_t> (both)), static_cast<size_t> (both >> 32) };
       #else
        const auto left = static_cast<int32_t> (positions[0]), right = static_cast<int32_t> (positions[1]);

        if (truncated != nullptr)
            *truncated = Vector { static_cast<double> (left), static_cast<double> (right) };

        return { 2 * static_cast<size_t> (left), 2 * static_cast<size_t> (right) + 1 };
       #endif
    }

    /** Beyond +120 dBFS a sample is no audio but a fault upstream. Taking it as silence keeps
        every value inside the network many orders of magnitude below the float limit, where the
        single-precision diffusers would otherwise overflow and the NaN circulate for good. */
    constexpr double largestInput = 1.0e6;

    /** The widened input pair; a sample that is not finite or lies beyond largestInput becomes
        silence (the comparison fails for NaN as well). */
    inline Vector usableInput (float left, float right) noexcept
    {
        const Vector x { static_cast<double> (left), static_cast<double> (right) };
        const auto magnitude = reinterpret_cast<LaneMask> (x) & ~reinterpret_cast<LaneMask> (broadcast (-0.0));
        return reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (x) & (reinterpret_cast<Vector> (magnitude) <= broadcast (largestInput)));
    }

    // Two lines side by side: {left, right} of the first, then of the second. Every operation
    // stays lane-wise, so a pair of lines gives what each line alone gives, bit for bit.
    using Quad = double __attribute__ ((vector_size (32)));
    using QuadMask = decltype (Quad {} < Quad {});
    using QuadIndices = int32_t __attribute__ ((vector_size (16)));

    // Quads go in and out by reference: a quad returned by value would take a different calling
    // convention in the build with and the build without AVX.
    inline void subtractWhere (Quad& x, const QuadMask& when, const Quad& amount) noexcept
    {
        x -= reinterpret_cast<Quad> (reinterpret_cast<QuadMask> (amount) & when);
    }

    // Built in registers: two narrow stores read back as one wide load would stall the pipeline.
    inline void join (Quad& q, Vector first, Vector second) noexcept
    {
        q = Quad { first[0], first[1], second[0], second[1] };
    }

    // Lane by lane, which the compiler folds into one widening instruction where it has one.
    template <typename FourValues>
    inline void widen (Quad& q, const FourValues& v) noexcept
    {
        q = Quad { static_cast<double> (v[0]), static_cast<double> (v[1]), static_cast<double> (v[2]), static_cast<double> (v[3]) };
    }

    inline Vector firstOf (const Quad& q) noexcept  { return Vector { q[0], q[1] }; }
    inline Vector secondOf (const Quad& q) noexcept { return Vector { q[2], q[3] }; }

    /** The lines' running state for a block, one pair per line, each array aligned so that
        two neighbouring lines load as one quad. The tick fields are used only when no line
        jumps and every position stays within one fold of its ring. */
    struct LineRuns
    {
        alignas (32) Vector highDamp[ReverbEngine::numLines];
        alignas (32) Vector lowDamp[ReverbEngine::numLines];
        alignas (32) Vector highDampCoeff[ReverbEngine::numLines];
        alignas (32) Vector lowDampCoeff[ReverbEngine::numLines];
        alignas (32) Vector decay[ReverbEngine::numLines];
        alignas (32) Vector lfoSin[ReverbEngine::numLines];
        alignas (32) Vector lfoCos[ReverbEngine::numLines];
        alignas (32) Vector stepCos[ReverbEngine::numLines];
        alignas (32) Vector stepSin[ReverbEngine::numLines];
        alignas (32) Vector readPosition[ReverbEngine::numLines];
        alignas (32) Vector pitchRatio[ReverbEngine::numLines];
        alignas (32) Vector length[ReverbEngine::numLines];
        alignas (32) Vector negativeLength[ReverbEngine::numLines];
        double* frames[ReverbEngine::numLines];
    };

    inline void loadQuad (Quad& q, const Vector* firstOfTwo) noexcept    { std::memcpy (&q, firstOfTwo, sizeof (q)); }
    inline void storeQuad (Vector* firstOfTwo, const Quad& q) noexcept   { std::memcpy (firstOfTwo, &q, sizeof (q)); }

    /** One diffusion stage pair (left lane, right lane) copied out for a block. */
    struct StagePairRun
    {
        double* ring[2];
        int32_t index[2];
        int32_t length[2];
        Vector coefficient;
    };

    /** A line's range limits for the block-wide fast path: rings of this many frames or more
        keep the modulated read head within one fold. */
    constexpr int32_t shortestFastRing = 64;
    constexpr double largestFastLfo = 2.0;

    inline bool withinRing (StereoPair p, double length) noexcept
    {
        return p.left() >= 0.0 && p.left() < length && p.right() >= 0.0 && p.right() < length;
    }
}

namespace
{
   #if AURELITH_AVX2_BLOCK_LOOP
    const bool cpuHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
   #else
    constexpr bool cpuHasAvx2 = false;
   #endif
}

bool ReverbEngine::linesStayWithinOneFold() const noexcept
{
    for (const auto& line : lines)
    {
        const auto length = static_cast<double> (line.bufferLength);
        const auto bytes = static_cast<size_t> (std::max (line.bufferLength, 0)) * sizeof (StereoPair);

        if (line.bufferLength < shortestFastRing || line.buffer.getSize() < bytes)
            return false;

        if (line.transition > 0.0 || (line.transition == 0.0 && line.pendingFlag))
            return false;

        if (line.writeIndex < 0 || line.writeIndex >= line.bufferLength || ! withinRing (line.readPosition, length))
            return false;

        if (! (line.pitchRatio >= 0.0 && line.pitchRatio < length))
            return false;

        for (int lane = 0; lane < 2; ++lane)
            if (! (std::abs (line.lfoSin[lane]) <= largestFastLfo && std::abs (line.lfoCos[lane]) <= largestFastLfo))
                return false;
    }

    return true;
}

void ReverbEngine::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    const juce::ScopedLock sl (engineLock);

    applyDeferredLineSettings();
    applyPendingChanges();

    StereoPair blockPeak;

    if (numSamples > 0)
    {
        const bool inRange = linesStayWithinOneFold();

        if (cpuHasAvx2 && wideBlockLoopAllowed)
            blockPeak = inRange ? renderBlockAvx2<true> (inputs, outputs, numSamples) : renderBlockAvx2<false> (inputs, outputs, numSamples);
        else
            blockPeak = inRange ? renderBlockBaseline<true> (inputs, outputs, numSamples) : renderBlockBaseline<false> (inputs, outputs, numSamples);

        // Bounded input keeps the network finite, but at its harshest settings it can still run
        // away on its own; a non-finite value would then circulate for good. Start again from silence.
        if (! blockStayedInRange (blockPeak))
            blockPeak = clearSignalState (blockPeak);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        raisePeak (outputPeaks[channel], blockPeak[channel]);

        if (outputPeaks[channel].load (std::memory_order_relaxed) >= 1.0)
            clipFlags[channel].exchange (true, std::memory_order_relaxed);
    }
}

bool ReverbEngine::blockStayedInRange (StereoPair blockPeak) const noexcept
{
    // A non-finite value stays in a one-pole filter's state for good. Whatever circulates in the
    // loop passes the damping filters and whatever reaches the wet signal the band-pass, so their
    // states and the echo's last output tell about the whole network. A sum of them is finite
    // unless one is not (or the state lies near the double limit, far beyond any audio).
    auto sum = highCutState.v + lowCutState.v + echo.output.v;

    for (const auto& line : lines)
        sum += line.highDampState.v + line.lowDampState.v;

    // The peak is never NaN; beyond the float limit the output was not finite though the state may be.
    const auto limit = static_cast<double> (std::numeric_limits<float>::max());
    const auto zero = sum * 0.0;
    return zero[0] == 0.0 && zero[1] == 0.0 && blockPeak[0] <= limit && blockPeak[1] <= limit;
}

StereoPair ReverbEngine::clearSignalState (StereoPair blockPeak) noexcept
{
    // Only what the signal wrote: heads, oscillators, transitions and settings carry on. The
    // pre-delay holds bounded input only and keeps it.
    for (auto& line : lines)
    {
        line.buffer.fillWith (0);
        line.output = {};
        line.highDampState = {};
        line.lowDampState = {};
    }

    for (auto& laneStages : allpassStages)
        for (auto& stage : laneStages)
            stage.clear();

    for (int i = 0; i < numLines; ++i)
    {
        matrixIn[i] = {};
        matrixOut[i] = {};
    }

    highCutState = {};
    lowCutState = {};
    echo.clear();

    // An infinite peak would stay on the meters for good; the float limit still raises the clip flag.
    const auto limit = static_cast<double> (std::numeric_limits<float>::max());

    for (int lane = 0; lane < 2; ++lane)
        if (! (blockPeak[lane] <= limit))
            blockPeak.set (lane, limit);

    return blockPeak;
}

template <bool linesInRange, bool pairedLines>
__attribute__ ((always_inline)) inline StereoPair ReverbEngine::renderBlock (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    // Every setting is read once per block; the state lives in locals until the block ends.
    const auto dry = broadcast (dryGain.load (std::memory_order_relaxed));
    const auto wetLevel = broadcast (wetGain.load (std::memory_order_relaxed)) * wetScale.v;
    const auto echoLevel = broadcast (echoGain.load (std::memory_order_relaxed));
    const auto highCut = broadcast (highCutCoeff.load (std::memory_order_relaxed));
    const auto lowCut = broadcast (lowCutCoeff.load (std::memory_order_relaxed));
    const bool monoOn = mono.load (std::memory_order_relaxed);
    const bool crossOn = lrCross.load (std::memory_order_relaxed);
    const bool dryOn = dryEnabled.load (std::memory_order_relaxed);
    echo.feedback = StereoPair (echoFeedback.load (std::memory_order_relaxed));
    echo.bounce = echoBounce.load (std::memory_order_relaxed);

    const ScopedStageLocks stageLocks (allpassStages);

    StagePairRun stages[numLines];

    for (int k = 0; k < numLines; ++k)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            auto& stage = allpassStages[lane][k];
            stages[k].ring[lane] = static_cast<double*> (stage.buffer.getData());
            stages[k].index[lane] = stage.index;
            stages[k].length[lane] = stage.length;
        }

        stages[k].coefficient = Vector { allpassStages[0][k].coefficient, allpassStages[1][k].coefficient };
    }

    LineRuns runs;
    alignas (32) Vector lineOut[numLines];
    int32_t writeIndex[numLines], bufferLength[numLines];
    int order[numLines];

    for (int j = 0; j < numLines; ++j)
    {
        const auto& line = lines[j];
        order[j] = lineOrder[j];
        lineOut[j] = line.output.v;
        writeIndex[j] = line.writeIndex;
        bufferLength[j] = line.bufferLength;
        runs.highDamp[j] = line.highDampState.v;
        runs.lowDamp[j] = line.lowDampState.v;
        runs.highDampCoeff[j] = line.highDampCoeff.v;
        runs.lowDampCoeff[j] = line.lowDampCoeff.v;
        runs.decay[j] = line.decayGain.v;

        if constexpr (linesInRange)
        {
            runs.lfoSin[j] = line.lfoSin.v;
            runs.lfoCos[j] = line.lfoCos.v;
            runs.stepCos[j] = line.stepCos.v;
            runs.stepSin[j] = line.stepSin.v;
            runs.readPosition[j] = line.readPosition.v;
            runs.pitchRatio[j] = broadcast (line.pitchRatio);
            runs.length[j] = broadcast (static_cast<double> (line.bufferLength));
            runs.negativeLength[j] = -runs.length[j];
            runs.frames[j] = static_cast<double*> (lines[j].buffer.getData());
        }
    }

    const bool delayOn = inputDelay.length != 0;
    auto* const delayFrames = delayOn ? inputDelay.getFrames() : nullptr;
    auto delayIndex = inputDelay.index;
    const auto delayLength = inputDelay.length;

    const bool echoOn = echo.length != 0;
    auto* const echoFrames = echoOn ? echo.getFrames() : nullptr;
    auto echoIndex = echo.index;
    const auto echoLength = echo.length;
    const auto echoCoefficients = echo.allpassCoefficients.v;
    const auto echoFeedbackPair = echo.feedback.v;
    const bool bounceOn = echo.bounce;

    auto highCutPair = highCutState.v, lowCutPair = lowCutState.v;
    Vector delayed {}, echoOut {}, peak {};
    alignas (32) Vector diffused[numLines];
    alignas (32) Vector mixed[numLines];
    alignas (32) Vector stageCoefficient[numLines];

    for (int k = 0; k < numLines; ++k)
        stageCoefficient[k] = stages[k].coefficient;
    const Quad zero {};
    const QuadIndices laneOffset { 0, 1, 0, 1 };

    // The block runs in stretches in which no diffusion ring and no line wraps its index, so
    // each tick addresses its slot from a pointer fixed for the stretch.
    double* ringStart[2][numLines];
    double* lineStart[numLines] {};

    for (int start = 0; start < numSamples;)
    {
        auto stretch = numSamples - start;

        for (int k = 0; k < numLines; ++k)
        {
            for (int lane = 0; lane < 2; ++lane)
            {
                const auto index = stages[k].index[lane];
                stretch = std::min (stretch, std::max (stages[k].length[lane] - index, 1));
                ringStart[lane][k] = stages[k].ring[lane] + index;
            }
        }

        if constexpr (linesInRange)
        {
            for (int j = 0; j < numLines; ++j)
            {
                stretch = std::min (stretch, bufferLength[j] - writeIndex[j]);
                lineStart[j] = runs.frames[j] + 2 * static_cast<size_t> (writeIndex[j]);
            }
        }

        for (int s = 0; s < stretch; ++s)
        {
            const auto i = start + s;
            const auto x = usableInput (inputs[0][i], inputs[1][i]);
            delayed = x;

            if (delayOn)
            {
                delayed = delayFrames[delayIndex].v;
                delayFrames[delayIndex] = x;

                if (++delayIndex >= delayLength)
                    delayIndex = 0;
            }

            if constexpr (pairedLines)
            {
                using QuadFloats = float __attribute__ ((vector_size (16)));

               #pragma GCC unroll 4
                for (int k = 0; k < numLines; k += 2)
                {
                    Quad coefficient, in;
                    loadQuad (coefficient, stageCoefficient + k);
                    join (in, lineOut[order[k]], lineOut[order[k + 1]]);
                    auto* const slotA = ringStart[0][k] + s;
                    auto* const slotB = ringStart[1][k] + s;
                    auto* const slotC = ringStart[0][k + 1] + s;
                    auto* const slotD = ringStart[1][k + 1] + s;
                    const Quad ring { *slotA, *slotB, *slotC, *slotD };
                    const auto y = __builtin_convertvector (__builtin_convertvector (ring - coefficient * in, QuadFloats), Quad);
                    const auto back = y * coefficient + in;
                    *slotA = back[0];
                    *slotB = back[1];
                    *slotC = back[2];
                    *slotD = back[3];
                    storeQuad (diffused + k, y);
                }
            }
            else
            {
               #pragma GCC unroll 8
                for (int k = 0; k < numLines; ++k)
                {
                    const auto coefficient = stages[k].coefficient;
                    const auto in = lineOut[order[k]];
                    auto* const slotLeft = ringStart[0][k] + s;
                    auto* const slotRight = ringStart[1][k] + s;
                    const auto y = roundedToFloat (Vector { *slotLeft, *slotRight } - coefficient * in);
                    const auto back = y * coefficient + in;
                    *slotLeft = back[0];
                    *slotRight = back[1];
                    diffused[k] = y;
                }
            }

            static_assert (numLines == 8, "the mix is an 8 x 8 Hadamard matrix");
            hadamard (diffused, mixed);

            if (crossOn)
                mixed[0] = Vector { mixed[0][1], mixed[0][0] };

            Vector acc {};

            if constexpr (pairedLines)
            {
                Quad delayedTwice;
                join (delayedTwice, delayed, delayed);

               #pragma GCC unroll 4
                for (int j = 0; j < numLines; j += 2)
                {
                    Quad in, highDamp, lowDamp, highDampCoeff, lowDampCoeff, decay;
                    join (in, mixed[j], mixed[j + 1]);
                    loadQuad (highDamp, runs.highDamp + j);
                    loadQuad (lowDamp, runs.lowDamp + j);
                    loadQuad (highDampCoeff, runs.highDampCoeff + j);
                    loadQuad (lowDampCoeff, runs.lowDampCoeff + j);
                    loadQuad (decay, runs.decay + j);
                    highDamp = highDamp + (in - highDamp) * highDampCoeff;
                    lowDamp = lowDamp + (highDamp - lowDamp) * lowDampCoeff;
                    storeQuad (runs.highDamp + j, highDamp);
                    storeQuad (runs.lowDamp + j, lowDamp);
                    const auto feed = (highDamp - lowDamp) * decay + delayedTwice;
                    Quad out;

                    if constexpr (linesInRange)
                    {
                        Quad lfoSin, lfoCos, stepCos, stepSin, readPosition, pitchRatio, length, negativeLength;
                        loadQuad (lfoSin, runs.lfoSin + j);
                        loadQuad (lfoCos, runs.lfoCos + j);
                        loadQuad (stepCos, runs.stepCos + j);
                        loadQuad (stepSin, runs.stepSin + j);
                        loadQuad (readPosition, runs.readPosition + j);
                        loadQuad (pitchRatio, runs.pitchRatio + j);
                        loadQuad (length, runs.length + j);
                        loadQuad (negativeLength, runs.negativeLength + j);

                        const auto newSin = lfoSin * stepCos + lfoCos * stepSin;
                        storeQuad (runs.lfoCos + j, lfoCos * stepCos - lfoSin * stepSin);
                        storeQuad (runs.lfoSin + j, newSin);

                        // Within one fold, adding before subtracting gives the wrap's result bit for bit.
                        auto position = readPosition + newSin * modulationDepthFrames;
                        subtractWhere (position, position < zero, negativeLength);
                        subtractWhere (position, position >= length, length);
                        auto next = position + 1.0;
                        subtractWhere (next, next >= length, length);

                        const auto whole = __builtin_convertvector (position, QuadIndices);
                        const auto nextWhole = __builtin_convertvector (next, QuadIndices);
                        Quad truncated;
                        widen (truncated, whole);
                        const auto fraction = position - truncated;
                        const auto at = whole + whole + laneOffset;
                        const auto nextAt = nextWhole + nextWhole + laneOffset;
                        const auto* const a = runs.frames[j];
                        const auto* const b = runs.frames[j + 1];
                        const Quad earlier { a[static_cast<uint32_t> (at[0])], a[static_cast<uint32_t> (at[1])],
                                             b[static_cast<uint32_t> (at[2])], b[static_cast<uint32_t> (at[3])] };
                        const Quad later { a[static_cast<uint32_t> (nextAt[0])], a[static_cast<uint32_t> (nextAt[1])],
                                           b[static_cast<uint32_t> (nextAt[2])], b[static_cast<uint32_t> (nextAt[3])] };
                        out = (1.0 - fraction) * earlier + fraction * later;

                        readPosition += pitchRatio;
                        subtractWhere (readPosition, readPosition >= length, length);
                        storeQuad (runs.readPosition + j, readPosition);

                        auto* const slotA = lineStart[j] + 2 * static_cast<size_t> (s);
                        auto* const slotB = lineStart[j + 1] + 2 * static_cast<size_t> (s);
                        slotA[0] = feed[0];
                        slotA[1] = feed[1];
                        slotB[0] = feed[2];
                        slotB[1] = feed[3];
                    }
                    else
                    {
                        join (out, lines[j].processSample (firstOf (feed)).v, lines[j + 1].processSample (secondOf (feed)).v);
                    }

                    storeQuad (lineOut + j, out);
                    acc += firstOf (out);
                    acc += secondOf (out);
                }
            }
            else
            {
                for (int j = 0; j < numLines; ++j)
                {
                    auto& highDamp = runs.highDamp[j];
                    auto& lowDamp = runs.lowDamp[j];
                    highDamp = highDamp + (mixed[j] - highDamp) * runs.highDampCoeff[j];
                    lowDamp = lowDamp + (highDamp - lowDamp) * runs.lowDampCoeff[j];
                    const auto feed = (highDamp - lowDamp) * runs.decay[j] + delayed;

                    if constexpr (linesInRange)
                    {
                        const auto length = runs.length[j];
                        auto& lfoSin = runs.lfoSin[j];
                        auto& lfoCos = runs.lfoCos[j];
                        const auto newSin = lfoSin * runs.stepCos[j] + lfoCos * runs.stepSin[j];
                        lfoCos = lfoCos * runs.stepCos[j] - lfoSin * runs.stepSin[j];
                        lfoSin = newSin;

                        auto position = runs.readPosition[j] + newSin * modulationDepthFrames;
                        position = subtractWhere (position < broadcast (0.0), position, runs.negativeLength[j]);
                        position = subtractWhere (position >= length, position, length);
                        auto next = position + 1.0;
                        next = subtractWhere (next >= length, next, length);

                        Vector whole;
                        const auto earlier = laneOffsets (position, &whole);
                        const auto later = laneOffsets (next, nullptr);
                        const auto fraction = position - whole;
                        const auto* const frames = runs.frames[j];
                        const Vector earlierFrame { frames[earlier.left], frames[earlier.right] };
                        const Vector laterFrame { frames[later.left], frames[later.right] };
                        lineOut[j] = (broadcast (1.0) - fraction) * earlierFrame + fraction * laterFrame;

                        const auto advanced = runs.readPosition[j] + runs.pitchRatio[j];
                        runs.readPosition[j] = subtractWhere (advanced >= length, advanced, length);

                        auto* const slot = lineStart[j] + 2 * static_cast<size_t> (s);
                        slot[0] = feed[0];
                        slot[1] = feed[1];
                    }
                    else
                    {
                        lineOut[j] = lines[j].processSample (feed).v;
                    }

                    acc += lineOut[j];
                }
            }

            highCutPair = highCutPair + (acc - highCutPair) * highCut;
            lowCutPair = lowCutPair + (highCutPair - lowCutPair) * lowCut;
            const auto w = highCutPair - lowCutPair;

            auto e = w;

            if (echoOn)
            {
                e = echoFrames[echoIndex].v - echoCoefficients * w;

                if (bounceOn)
                    e = Vector { e[1], e[0] };

                echoFrames[echoIndex] = (e * echoCoefficients + w) * echoFeedbackPair;

                if (++echoIndex >= echoLength)
                    echoIndex = 0;

                echoOut = e;
            }

            const auto t = e * echoLevel + w;
            auto wet = wetLevel * t;

            if (monoOn)
                wet = broadcast (static_cast<double> (static_cast<float> ((wet[1] + wet[0]) * 0.5)));

            const auto y = dryOn ? wet + x * dry : wet;

            outputs[0][i] = static_cast<float> (y[0]);
            outputs[1][i] = static_cast<float> (y[1]);

            const auto magnitude = reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (y) & ~reinterpret_cast<LaneMask> (broadcast (-0.0)));
            peak = maxKeepingOnNaN (magnitude, peak);
        }

        for (auto& stage : stages)
        {
            for (int lane = 0; lane < 2; ++lane)
            {
                stage.index[lane] += stretch;

                if (stage.index[lane] >= stage.length[lane])
                    stage.index[lane] = 0;
            }
        }

        if constexpr (linesInRange)
        {
            for (int j = 0; j < numLines; ++j)
            {
                writeIndex[j] += stretch;

                if (writeIndex[j] >= bufferLength[j])
                    writeIndex[j] = 0;
            }
        }

        start += stretch;
    }

    // Hand the block's state back to its owners.
    for (int k = 0; k < numLines; ++k)
    {
        matrixIn[k] = diffused[k];
        matrixOut[k] = mixed[k];

        for (int lane = 0; lane < 2; ++lane)
        {
            allpassStages[lane][k].index = stages[k].index[lane];
            allpassStages[lane][k].lastOutput = static_cast<float> (diffused[k][lane]);
        }
    }

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[j];
        line.highDampState = runs.highDamp[j];
        line.lowDampState = runs.lowDamp[j];

        if constexpr (linesInRange)
        {
            line.lfoSin = runs.lfoSin[j];
            line.lfoCos = runs.lfoCos[j];
            line.modulation = line.lfoSin * modulationDepthFrames;
            line.readPosition = runs.readPosition[j];
            line.writeIndex = writeIndex[j];
            line.output = lineOut[j];
        }
    }

    highCutState = highCutPair;
    lowCutState = lowCutPair;

    if (delayOn)
    {
        inputDelay.index = delayIndex;
        inputDelay.output = delayed;
    }

    if (echoOn)
    {
        echo.index = echoIndex;
        echo.output = echoOut;
    }

    return peak;
}

template <bool linesInRange>
StereoPair ReverbEngine::renderBlockBaseline (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    return renderBlock<linesInRange, false> (inputs, outputs, numSamples);
}

template <bool linesInRange>
StereoPair ReverbEngine::renderBlockAvx2 (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
   #if AURELITH_AVX2_BLOCK_LOOP
    return renderBlock<linesInRange, true> (inputs, outputs, numSamples);
   #else
    return renderBlock<linesInRange, false> (inputs, outputs, numSamples);
   #endif
}
