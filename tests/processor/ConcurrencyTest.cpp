#include "ProcessorTestSupport.h"

#include <thread>

using Concurrency = ProcessorTest;

// Host threads restore states and ask for them, the editor switches and renames programs and
// reads the shared flags, and the audio thread processes, all at once. Run under TSan, this
// shows whether every hand-over between them is free of data races.
TEST_F (Concurrency, StatesProgramsAndAudioAtOnce)
{
    AurelithAudioProcessor p;
    p.prepareToPlay (44100.0, 256);

    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 4; ++i)
    {
        AurelithAudioProcessor source;
        source.setCurrentProgram (i * 15 + 1);
        source.uiHeight = 400 + i;
        states.push_back (saveState (source));
    }

    std::atomic<bool> running { true };
    std::atomic<int> audioBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        FakePlayHead playHead;
        p.setPlayHead (&playHead);
        int n = 0;

        while (running.load() || n < 50)
        {
            playHead.bpm = 90.0 + (n % 3);
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);

            if (n % 25 == 24)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            ++n;
        }

        audioBlocks = n;
    });

    std::thread host ([&]
    {
        for (int i = 0; i < 60; ++i)
        {
            restoreState (p, states[static_cast<size_t> (i) % states.size()]);
            const auto saved = saveState (p);
            EXPECT_GT (saved.getSize(), 8u);
            EXPECT_FALSE (p.getProgramName (i % 64).isEmpty());
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        p.setCurrentProgram ((i * 7) % 64);
        p.changeProgramName (p.getCurrentProgram(), "Edited " + juce::String (i));
        p.uiHeight = 500 + i;
        p.stateChanged.exchange (false);
        (void) p.getProgramNameSafe();
        (void) p.animateDisplay.load();
        (void) p.factoryPresets->getProgramCategory (i % 64);
        if (i % 10 == 0)
            p.toggleAnimateDisplay();
    }

    host.join();
    running = false;
    audio.join();

    EXPECT_GE (audioBlocks.load(), 50);
    EXPECT_GE (p.getCurrentProgram(), 0);
    EXPECT_LT (p.getCurrentProgram(), 64);
}
