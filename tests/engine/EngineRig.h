/*
 * Test rig shared by the engine tests. EngineRig owns a ReverbEngineOwner, five atomic parameter
 * values it can bind to the owner by id, and the engine, which it configures with fixed settings
 * and prepares when given a positive sample rate. render feeds buffers through process in blocks
 * and interleaves the result; impulse and noise build inputs.
 */
#pragma once

#include "engine/ReverbEngine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <vector>

/* GoogleTest uses this overload to print a StereoPair in an assertion failure. */
inline void PrintTo (const StereoPair& p, std::ostream* os)
{
    *os << "{" << p.left() << ", " << p.right() << "}";
}

/** An engine with its owner, the five parameter values it reads back bound, and a complete
    set of moderate settings, as the processor's first program load would leave it. */
struct EngineRig
{
    ReverbEngineOwner owner;
    /* The values the engine reads back through the bound pointers; configure passes the same
       values to the setters, so both start in agreement. */
    std::atomic<float> decay { 2.5f }, aurDelay { 12.0f }, highDamp { 0.35f }, lowDamp { 0.2f }, spread { 0.6f };
    std::unique_ptr<ReverbEngine> engine;

    /* A sample rate of zero or less skips prepare, so a caller can change settings and prepare
       afterwards. */
    explicit EngineRig (double sampleRate = 44100.0, bool bindParameters = true)
    {
        if (bindParameters)
        {
            owner.bindParameter ("parDecay", &decay);
            owner.bindParameter ("parAurDelay", &aurDelay);
            owner.bindParameter ("parHighDamp", &highDamp);
            owner.bindParameter ("parLowDamp", &lowDamp);
            owner.bindParameter ("parSpread", &spread);
        }

        /* The parameters are bound before the engine is built from the owner. */
        engine = std::make_unique<ReverbEngine> (owner);
        configure();

        if (sampleRate > 0.0)
            engine->prepare (sampleRate);
    }

    void configure()
    {
        auto& e = *engine;
        e.setHighCut (11000.0);
        e.setDecay (decay.load());
        e.setEchoDelayMs (180.0);
        e.setEchoFeedback (0.35);
        e.setEchoBounce (1.0);
        e.setMono (false);
        e.setLRCross (false);
        e.setEchoGain (0.3);
        e.setLowCut (90.0);
        e.setSpread (spread.load());
        e.setPitch (0.0);
        e.setInputDelay (aurDelay.load());
        e.setLowDamp (lowDamp.load());
        e.setHighDamp (highDamp.load());
        e.setDryGain (1.0);
        e.setWetGain (0.8);
    }

    /** Applies setter changes to the lines without rendering audio. */
    void settle() { engine->process (nullptr, nullptr, 0); }

    /** Renders stereo input through the engine in blocks; returns interleaved output. */
    std::vector<float> render (const std::vector<float>& left, const std::vector<float>& right, int blockSize = 256)
    {
        std::vector<float> out (left.size() * 2);
        /* Copies are made because the engine writes its output over its input. */
        std::vector<float> l (left), r (right);

        for (size_t start = 0; start < left.size(); start += static_cast<size_t> (blockSize))
        {
            /* The last block may be shorter: 1000 samples in blocks of 256 go as 256, 256, 256 and
               232. right must be at least as long as left. */
            const auto n = std::min (static_cast<size_t> (blockSize), left.size() - start);
            const float* in[] = { l.data() + start, r.data() + start };
            float* o[] = { l.data() + start, r.data() + start };
            engine->process (in, o, static_cast<int> (n));
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            /* Frame i goes to index 2i for left and 2i + 1 for right. */
            out[2 * i] = l[i];
            out[2 * i + 1] = r[i];
        }

        return out;
    }
};

inline std::vector<float> impulse (size_t length, float height = 1.0f)
{
    /* length must be at least 1, as element 0 is written. */
    std::vector<float> v (length, 0.0f);
    v[0] = height;
    return v;
}

inline std::vector<float> noise (size_t length, unsigned seed)
{
    std::vector<float> v (length);

    for (auto& s : v)
    {
        /* A linear congruential step, wrapping modulo 2^32; the same seed always yields the same
           sequence. */
        seed = seed * 1664525u + 1013904223u;
        /* The top 24 bits, minus 2^23 and divided by 2^24, give values in [-0.5, 0.5). */
        s = static_cast<float> (static_cast<int> (seed >> 8) - (1 << 23)) / static_cast<float> (1 << 24);
    }

    return v;
}
