#pragma once

#include "engine/AllpassStage.h"
#include "engine/DelayBuffer.h"
#include "engine/ReverbEngineOwner.h"
#include "engine/ReverbLine.h"
#include "engine/StereoPair.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace BlockSteps
{
    struct Settings;
    struct BlockState;
    struct FrameRing;
    struct EchoRing;
}

// Where the compiler can build one function for another instruction set, the block loop is
// built a second time for AVX2 and chosen at run time; both give the same results bit for bit.
#if defined (__GNUC__) && defined (__x86_64__)
 #define AURELITH_AVX2_BLOCK_LOOP 1
 #define AURELITH_AVX2_TARGET __attribute__ ((target ("avx2")))
#else
 #define AURELITH_AVX2_BLOCK_LOOP 0
 #define AURELITH_AVX2_TARGET
#endif

/** The reverb and echo processor: pre-delay, an eight-line modulated feedback delay network
    with diffusion and damping, an output band-pass, an echo stage, the output mix and the
    peak and clip metering. One per plug-in instance, driven by its setters and process(). */
class ReverbEngine
{
public:
    explicit ReverbEngine (ReverbEngineOwner& owner);
    ~ReverbEngine();

    ReverbEngine (const ReverbEngine&) = delete;
    ReverbEngine& operator= (const ReverbEngine&) = delete;

    void prepare (double newSampleRate);
    void reset();

    /** Lets process() use the AVX2 block loop where the processor has one (the default). Both
        loops give the same results; turning it off runs the baseline loop on any machine. */
    void setWideBlockLoopAllowed (bool allowed) noexcept { wideBlockLoopAllowed = allowed; }

    /** Renders one block; inputs and outputs may be the same channels (in place), and both
        inputs (and both outputs) may be the same channel for a mono bus. */
    void process (const float* const* inputs, float* const* outputs, int numSamples);

    void setHighCut (double hz);
    void setDecay (double seconds);
    void setEchoDelayMs (double ms);
    void setEchoDelayBeats (double beats);
    void setEchoFeedback (double factor);
    void setEchoBounce (double value);
    void setMono (bool shouldBeMono);
    void setLRCross (bool shouldCross);
    void setEchoGain (double gain);
    void setLowCut (double hz);
    void setSpread (double newSpread);
    void setPitch (double pitch);
    void setInputDelay (double ms);
    void setLowDamp (double amount);
    void setHighDamp (double amount);
    void setDryGain (double gain);
    void setWetGain (double gain);

    /** The dry input is added to the output; the processor writes it directly. */
    std::atomic<bool> dryEnabled { true };

    /** Peak of the absolute output per channel since last lowered; the meters lower them. */
    std::atomic<double> outputPeaks[2] {};

    /** Raised when a block's peak reached full scale; the meters clear them. */
    std::atomic<bool> clipFlags[2] {};

    // Read-only views for tests and tools; call them only while no block is processed.
    // Line settings given to a setter reach the lines at the start of the next block.
    const ReverbLine& getLine (int index) const noexcept              { return lines[index]; }
    int getLineOrder (int matrixInput) const noexcept                { return lineOrder[matrixInput]; }
    const AllpassStage& getAllpassStage (int lane, int k) const noexcept { return allpassStages[lane][k]; }
    const DelayBuffer& getInputDelay() const noexcept                { return inputDelay; }
    const DelayBuffer& getEcho() const noexcept                      { return echo; }
    double getHighCutCoefficient() const noexcept                    { return highCutCoeff.load (std::memory_order_relaxed); }
    double getLowCutCoefficient() const noexcept                     { return lowCutCoeff.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept                            { return sampleRate.load (std::memory_order_relaxed); }

    static constexpr int numLines = 8;

    /** The largest echo: 64 MiB of frames, whatever the tempo or rate asks for. */
    static constexpr int32_t maxEchoFrames = (64 * 1024 * 1024) / static_cast<int32_t> (sizeof (StereoPair));

private:
    bool wideBlockLoopAllowed = true;
    enum class EchoMode { none, milliseconds, beats };

    double nextRandom() noexcept;
    void reseedRandom (int stepsToDiscard) noexcept;

    void allocateLineBuffers();
    void applyPendingChanges();
    void setupAllpassStages (float size);
    void applyDeferredLineSettings() noexcept;
    void applyDecay (double seconds) noexcept;
    void applyHighDamp (double amount) noexcept;
    void applyLowDamp (double amount) noexcept;
    void applyInputDelay (double ms);
    void applyEchoLength();
    void applyCutCoefficients() noexcept;
    StereoPair lineLengths (int line, double spreadValue, double rL, double rR, double rSplit) const noexcept;
    double readParameter (const char* id, bool& found) const noexcept;

    /** True when no line jumps in this block and every read head stays within one fold of its
        ring, so the block may run the lines' ticks inline on local copies of their state. */
    bool linesStayWithinOneFold() const noexcept;

    /** False when the block left an infinity or a NaN in the network's state, or its output
        went beyond the float range. */
    bool blockStayedInRange (StereoPair blockPeak) const noexcept;

    /** Zeroes everything the signal wrote into the network and the echo; returns the block's
        peak with any lane beyond the float range held at its limit. */
    StereoPair clearSignalState (StereoPair blockPeak) noexcept;

    /** The block loop (ReverbEngineBlock.cpp); with pairedLines, two neighbouring lines share
        each four-lane operation. */
    template <bool linesInRange, bool pairedLines>
    StereoPair renderBlock (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    void readBlockSettings (BlockSteps::Settings&) noexcept;

    /** Copies the state the block works on out of its owners, and back when the block ends. */
    template <bool linesInRange>
    void beginBlock (BlockSteps::BlockState&, BlockSteps::FrameRing& preDelay, BlockSteps::EchoRing& echoRing) noexcept;

    template <bool linesInRange>
    void loadBlockState (BlockSteps::BlockState&) noexcept;

    template <bool linesInRange>
    void endBlock (const BlockSteps::Settings&, BlockSteps::BlockState&, const BlockSteps::FrameRing& preDelay,
                   const BlockSteps::EchoRing& echoRing, int numSamples) noexcept;

    template <bool linesInRange>
    StereoPair renderBlockBaseline (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    template <bool linesInRange>
    AURELITH_AVX2_TARGET StereoPair renderBlockAvx2 (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    DelayBuffer inputDelay;
    DelayBuffer echo;
    StereoPair matrixIn[numLines];
    StereoPair matrixOut[numLines];
    int lineOrder[numLines] {};
    ReverbLine lines[numLines];
    double randomState;
    std::atomic<double> spread { 1.0 };
    std::atomic<bool> needsUpdate { true };
    juce::CriticalSection engineLock;
    StereoPair wetScale { 0.4, 0.4 };
    AllpassStage allpassStages[2][numLines];
    ReverbEngineOwner& owner;

    /** Where the block loop keeps the state it works on (ReverbEngineBlock.cpp). It stays
        loaded from block to block while only the fast loop touches the lines and stages;
        whatever else changes them sets blockSetupStale (under engineLock, or in prepare). */
    std::unique_ptr<BlockSteps::BlockState> blockState;
    bool blockSetupStale = true;
    int blocksSinceRangeCheck = 0;
    StereoPair lowCutState, highCutState;

    // Written by the setters on any thread, read by the audio thread once per block.
    std::atomic<double> dryGain { 0.0 }, wetGain { 0.0 }, echoGain { 0.0 };
    std::atomic<double> highCutCoeff { 0.5 }, lowCutCoeff { 0.5 };
    std::atomic<double> echoFeedback { 0.5 };
    std::atomic<bool> echoBounce { false };
    std::atomic<bool> mono { false };
    std::atomic<bool> lrCross { false };
    std::atomic<double> sampleRate { 44100.0 };

    // The setters' last arguments, from which a new sample rate re-derives cuts and echo length.
    std::atomic<double> highCutHz { -1.0 }, lowCutHz { -1.0 };
    std::atomic<EchoMode> echoMode { EchoMode::none };
    std::atomic<double> echoMs { 0.0 }, echoBeats { 0.0 };

    // Line settings handed to the audio thread, which owns the lines; a flag marks each as new.
    std::atomic<double> pendingDecaySeconds { 1.0 }, pendingHighDamp { 0.0 }, pendingLowDamp { 0.0 };
    std::atomic<double> pendingPitchRatio { 1.0 };
    std::atomic<bool> decayChanged { false }, highDampChanged { false }, lowDampChanged { false };
    std::atomic<bool> pitchChanged { false };
};
