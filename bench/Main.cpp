/*
 * Times the in-process ReverbEngine workload against juce::dsp::Reverb with Google Benchmark over
 * the same rates and block sizes. Given --callgrind-engine or --callgrind-juce, it instead runs a
 * fixed number of blocks of one of them at 48 kHz without timing. One template, runBlocks, drives
 * both benchmarks, so their setup and their work per iteration match. On the callgrind path, a
 * trailing "baseline" argument makes the engine use its baseline block loop.
 */
#include "bench/EngineWorkload.h"
#include "bench/JuceReverbWorkload.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
    // The workload is built before the loop, so its constructor and its warm-up block are not
    // timed.
    template <typename Workload>
    void runBlocks (benchmark::State& state)
    {
        const auto sampleRate = static_cast<double> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));
        Workload workload (sampleRate, blockSize);

        for (auto _ : state)
        {
            workload.processBlock();
            benchmark::ClobberMemory();
        }

        // Items are stereo samples (frames), so the two benchmarks' rates compare directly.
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void BM_Engine (benchmark::State& state)      { runBlocks<EngineWorkload> (state); }
    void BM_JuceReverb (benchmark::State& state)  { runBlocks<JuceReverbWorkload> (state); }

    const std::vector<std::vector<int64_t>> ratesAndBlocks { { 44100, 48000 }, { 64, 512 } };
    BENCHMARK (BM_Engine)->ArgNames ({ "", "" })->ArgsProduct (ratesAndBlocks);
    BENCHMARK (BM_JuceReverb)->ArgNames ({ "", "" })->ArgsProduct (ratesAndBlocks);

    //==============================================================================
    // Fixed workloads for callgrind: 48 kHz, no timing loop. Only the named functions are
    // counted (bench/callgrind.sh passes them to --toggle-collect).
    constexpr double callgrindRate = 48000.0;

    // The template is instantiated once for each workload type; the two wrappers below give
    // callgrind fixed, unmangled-by-template names to toggle on.
    template <typename Workload>
    __attribute__ ((noinline)) void processForCallgrind (Workload& workload, int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            workload.processBlock();
    }

    __attribute__ ((noinline)) void callgrindEngine (EngineWorkload& workload, int numBlocks)        { processForCallgrind (workload, numBlocks); }
    __attribute__ ((noinline)) void callgrindJuceReverb (JuceReverbWorkload& workload, int numBlocks) { processForCallgrind (workload, numBlocks); }

    // --callgrind-engine|--callgrind-juce [SECONDS [BLOCK [baseline]]]
    int runCallgrindWorkload (int argc, char** argv)
    {
        const char* mode = argv[1];
        const auto seconds = argc >= 3 ? std::atof (argv[2]) : 2.0;
        const auto blockSize = argc >= 4 ? std::atoi (argv[3]) : 512;
        // Only the exact word "baseline" turns the wide loop off; a missing or different fifth
        // argument leaves it on.
        const bool wideLoop = ! (argc >= 5 && std::strcmp (argv[4], "baseline") == 0);

        if (! (seconds > 0.0 && seconds <= 600.0) || blockSize < 1 || blockSize > 8192)
        {
            std::cerr << "aurelith-bench: seconds must be above 0 and at most 600, the block 1 to 8192\n";
            return 2;
        }

        // Rounds up to whole blocks: 2 s at block 64 gives 96000 / 64 = 1500 blocks exactly, and
        // at 512 it gives 188.
        const auto numBlocks = static_cast<int> (std::ceil (seconds * callgrindRate / blockSize));

        // main sends only the two callgrind flags here, so every other mode here is
        // --callgrind-juce.
        if (std::strcmp (mode, "--callgrind-engine") == 0)
        {
            EngineWorkload workload (callgrindRate, blockSize, wideLoop);
            callgrindEngine (workload, numBlocks);
        }
        else
        {
            JuceReverbWorkload workload (callgrindRate, blockSize);
            callgrindJuceReverb (workload, numBlocks);
        }

        std::cout << "stereo samples: " << static_cast<long long> (numBlocks) * blockSize << "\n";
        return 0;
    }
}

int main (int argc, char** argv)
{
    // The callgrind modes are checked before benchmark::Initialize, which would otherwise reject
    // their arguments as unrecognised.
    if (argc >= 2 && (std::strcmp (argv[1], "--callgrind-engine") == 0 || std::strcmp (argv[1], "--callgrind-juce") == 0))
        return runCallgrindWorkload (argc, argv);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
