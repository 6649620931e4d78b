/*
 * Renders 400 blocks of 256 samples on a second thread while the test thread keeps calling every
 * setter with values that cycle in ten steps, and decays and clears the engine's peak meters and
 * clip flags. The shared atomic running flag ends the setter loop once the audio thread has
 * finished its blocks. The test then joins that thread, so it passes whenever the run finishes.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <thread>

// Run under ThreadSanitizer: the audio thread renders while another thread drives every setter
// and plays the meters (reading, lowering and clearing peaks and clip flags).
TEST (ReverbEngineThreads, SettersAndMetersRaceFreeAgainstProcessing)
{
    EngineRig rig;
    auto& e = *rig.engine;
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        std::vector<float> l = noise (256, 21), r = noise (256, 22);

        for (int block = 0; block < 400; ++block)
        {
            const float* in[] = { l.data(), r.data() };
            // Input and output point at the same vectors, so each block is processed in place and
            // its output becomes the next block's input.
            float* out[] = { l.data(), r.data() };
            e.process (in, out, 256);
        }

        running = false;
    });

    for (int i = 0; running; ++i)
    {
        // t walks 0.0, 0.1 … 0.9 and wraps; for example i = 13 gives t = 0.3, so High Cut is 5000
        // and Low Cut is 80.
        const double t = (i % 10) / 10.0;
        e.setHighCut (2000.0 + 10000.0 * t);
        e.setLowCut (50.0 + 100.0 * t);
        e.setDecay (0.5 + t);
        e.setEchoFeedback (0.5 * t);
        e.setEchoBounce (t);
        e.setMono (i % 3 == 0);
        e.setLRCross (i % 5 == 0);
        e.setEchoGain (t);
        e.setSpread (t);
        e.setPitch (t - 0.5);
        e.setLowDamp (t);
        e.setHighDamp (t);
        e.setDryGain (1.0 - t);
        e.setWetGain (t);
        e.dryEnabled = i % 2 == 0;

        // Every 16th pass also moves the echo delay in ms, the owner's host tempo, the echo delay
        // in beats and the input delay.
        if (i % 16 == 0)
        {
            e.setEchoDelayMs (100.0 + 50.0 * t);
            rig.owner.lastHostBpm = 100.0 + 40.0 * t;
            e.setEchoDelayBeats (0.5 + t);
            e.setInputDelay (20.0 * t);
        }

        // Each peak is read and written back at 90% by a separate atomic load and store, as a
        // falling meter would be.
        for (auto& peak : e.outputPeaks)
            peak = peak.load() * 0.9;

        for (auto& flag : e.clipFlags)
            flag.exchange (false);

        std::this_thread::yield();
    }

    audio.join();
    SUCCEED();
}
