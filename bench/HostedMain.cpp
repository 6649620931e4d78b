/*
 * Times the built VST3 plug-in, loaded through JUCE's hosting, against juce::dsp::Reverb with
 * Google Benchmark, or with --callgrind-hosted as the first argument runs a fixed number of hosted
 * blocks at 48 kHz with no timing loop. Each benchmark builds its workload once per argument pair,
 * so loading and preparing stay outside the timed loop. Each iteration processes one block, and
 * ClobberMemory keeps the work from being optimised away. A plug-in that fails to load skips its
 * benchmark with the load error instead of ending the run.
 */
#include "bench/HostedWorkload.h"
#include "bench/JuceReverbWorkload.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
    // The bundle path is fixed at compile time through the AURELITH_VST3_PATH macro.
    const juce::String pluginPath { AURELITH_VST3_PATH };

    void BM_Hosted (benchmark::State& state)
    {
        const auto sampleRate = static_cast<double> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));
        HostedWorkload workload (pluginPath, sampleRate, blockSize);

        if (! workload.isLoaded())
        {
            // Reports the reason from the failed load so the remaining benchmarks still run.
            state.SkipWithError (workload.getError().toRawUTF8());
            return;
        }

        for (auto _ : state)
        {
            workload.processBlock();
            benchmark::ClobberMemory();
        }

        // Items are stereo samples (frames), as in aurelith-bench.
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // juce::dsp::Reverb in the same executable, so that one interleaved run gives both times.
    void BM_JuceReverb (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (1));
        JuceReverbWorkload workload (static_cast<double> (state.range (0)), blockSize);

        for (auto _ : state)
        {
            workload.processBlock();
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // ArgsProduct gives four runs, (44100, 64), (44100, 512), (48000, 64) and (48000, 512), with
    // range (0) as the rate and range (1) as the block size.
    const std::vector<std::vector<int64_t>> ratesAndBlocks { { 44100, 48000 }, { 64, 512 } };
    BENCHMARK (BM_Hosted)->ArgNames ({ "", "" })->ArgsProduct (ratesAndBlocks);
    BENCHMARK (BM_JuceReverb)->ArgNames ({ "", "" })->ArgsProduct (ratesAndBlocks);

    //==============================================================================
    // The fixed workload for callgrind: 48 kHz, no timing loop. bench/callgrind.sh counts either
    // this whole loop or only the plug-in's own process call inside it (--toggle-collect).
    constexpr double callgrindRate = 48000.0;

    // Kept out of line so callgrind can find the loop as a function of its own and switch
    // collection on by its name.
    __attribute__ ((noinline)) void callgrindHosted (HostedWorkload& workload, int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            workload.processBlock();
    }

    // --callgrind-hosted [SECONDS [BLOCK]]
    int runCallgrindWorkload (int argc, char** argv)
    {
        const auto seconds = argc >= 3 ? std::atof (argv[2]) : 2.0;
        const auto blockSize = argc >= 4 ? std::atoi (argv[3]) : 512;

        // A non-numeric argument gives 0 from atof or atoi, and a NaN fails every comparison, so
        // each of these cases lands in the error branch.
        if (! (seconds > 0.0 && seconds <= 600.0) || blockSize < 1 || blockSize > 8192)
        {
            std::cerr << "aurelith-bench-hosted: seconds must be above 0 and at most 600, the block 1 to 8192\n";
            return 2;
        }

        HostedWorkload workload (pluginPath, callgrindRate, blockSize);

        if (! workload.isLoaded())
        {
            std::cerr << "aurelith-bench-hosted: " << workload.getError() << "\n";
            return 1;
        }

        // Rounds up to whole blocks: 2 s at 512 gives 96000 / 512 = 187.5, so 188 blocks and 96256
        // stereo samples are printed.
        const auto numBlocks = static_cast<int> (std::ceil (seconds * callgrindRate / blockSize));
        callgrindHosted (workload, numBlocks);

        std::cout << "stereo samples: " << static_cast<long long> (numBlocks) * blockSize << "\n";
        return 0;
    }
}

// The main thread is JUCE's message thread: the plug-in format creates instances on it.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc >= 2 && std::strcmp (argv[1], "--callgrind-hosted") == 0)
        return runCallgrindWorkload (argc, argv);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
