#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>

// The first frames of impulse responses, stored as little-endian float32 pairs, so that no
// later change (speed work included) alters the sound unnoticed. UPDATE_GOLDEN=1 rewrites them.
namespace
{
    struct GoldenCase
    {
        const char* name;
        const char* fileName;
        double sampleRate;
        size_t frames;
        int blockSize;
        void (*configure) (EngineRig&);
        double laterSpreads[2];
    };

    // Spread changes made after this many frames and twice as many, while the audio runs.
    constexpr size_t laterSpreadFrames = 1024;

    // Bounce, a rising pitch, a short echo and pre-delay.
    void bounceAndPitchUp (EngineRig& rig)
    {
        rig.spread = 0.25f;
        rig.engine->setSpread (0.25);
        rig.engine->setPitch (0.3);
        rig.engine->setEchoDelayMs (40.0);
        rig.engine->setInputDelay (3.0);
        rig.aurDelay = 3.0f;
    }

    // Cross-over, mono, no echo, the shortest pre-delay, a falling pitch; long enough for the
    // lines' half-second jump to the first later spread and the start of the pending second.
    void crossMonoAndPitchDown (EngineRig& rig)
    {
        rig.engine->setLRCross (true);
        rig.engine->setMono (true);
        rig.engine->setEchoBounce (0.0);
        rig.engine->setEchoDelayMs (0.0);
        rig.engine->setPitch (-0.4);
        rig.engine->setInputDelay (0.0);
        rig.aurDelay = 0.0f;
        rig.highDamp = 0.8f;
        rig.engine->setHighDamp (0.8);
    }

    const GoldenCase goldenCases[] = {
        { "BounceAndPitchUp", "impulse_response_44100.f32", 44100.0, 6000, 192, bounceAndPitchUp, { -1.0, -1.0 } },
        { "CrossMonoAndPitchDown", "impulse_response_48000_cross_mono.f32", 48000.0, 25600, 512, crossMonoAndPitchDown, { 0.9, 0.1 } },
    };

    std::vector<float> renderGolden (const GoldenCase& c, bool wideLoop)
    {
        EngineRig rig (0.0);
        rig.engine->setWideBlockLoopAllowed (wideLoop);
        c.configure (rig);
        rig.engine->prepare (c.sampleRate);

        // Left at frame 0, right at frame 7.
        std::vector<float> left (c.frames, 0.0f), right (c.frames, 0.0f);

        for (size_t i = 0; i < c.frames; ++i)
        {
            left[i] = i == 0 ? 0.9f : 0.0f;
            right[i] = i == 7 ? -0.6f : 0.0f;
        }

        std::vector<float> out;
        size_t start = 0;

        for (int change = 0; change <= 2; ++change)
        {
            const auto end = change < 2 ? std::min (c.frames, laterSpreadFrames * static_cast<size_t> (change + 1)) : c.frames;
            const std::vector<float> l (left.begin() + static_cast<std::ptrdiff_t> (start), left.begin() + static_cast<std::ptrdiff_t> (end));
            const std::vector<float> r (right.begin() + static_cast<std::ptrdiff_t> (start), right.begin() + static_cast<std::ptrdiff_t> (end));
            const auto part = rig.render (l, r, c.blockSize);
            out.insert (out.end(), part.begin(), part.end());
            start = end;

            if (change < 2 && c.laterSpreads[change] >= 0.0)
            {
                rig.spread = static_cast<float> (c.laterSpreads[change]);
                rig.engine->setSpread (c.laterSpreads[change]);
            }
        }

        return out;
    }

    // Each case runs on the AVX2 block loop (where the machine has AVX2) and on the baseline loop.
    class ReverbEngineGolden : public ::testing::TestWithParam<std::tuple<GoldenCase, bool>> {};
}

TEST_P (ReverbEngineGolden, ImpulseResponseMatchesTheStoredOneBitForBit)
{
    const auto& [c, wideLoop] = GetParam();
    const auto goldenPath = std::string (AURELITH_TEST_DATA_DIR) + "/engine/" + c.fileName;
    const auto rendered = renderGolden (c, wideLoop);

    if (const char* update = std::getenv ("UPDATE_GOLDEN"); update != nullptr && std::string (update) == "1")
    {
        std::ofstream out (goldenPath, std::ios::binary);
        out.write (reinterpret_cast<const char*> (rendered.data()), static_cast<std::streamsize> (rendered.size() * sizeof (float)));
        ASSERT_TRUE (out.good()) << goldenPath;
        GTEST_SKIP() << "rewrote " << goldenPath;
    }

    std::ifstream in (goldenPath, std::ios::binary);
    ASSERT_TRUE (in.good()) << "missing " << goldenPath << " (UPDATE_GOLDEN=1 creates it)";
    std::vector<float> stored (rendered.size());
    in.read (reinterpret_cast<char*> (stored.data()), static_cast<std::streamsize> (stored.size() * sizeof (float)));
    ASSERT_EQ (static_cast<size_t> (in.gcount()), stored.size() * sizeof (float));

    size_t mismatches = 0, first = stored.size();

    for (size_t i = 0; i < stored.size(); ++i)
    {
        if (stored[i] != rendered[i])
        {
            ++mismatches;
            first = std::min (first, i);
        }
    }

    EXPECT_EQ (mismatches, 0u) << "first at frame " << first / 2 << " channel " << first % 2
                               << ": stored " << stored[first] << ", rendered " << rendered[first];

    // The response must carry the network, not only the dry impulse.
    size_t nonZeroTail = 0;

    for (size_t i = 200; i < rendered.size(); ++i)
        nonZeroTail += rendered[i] != 0.0f ? 1 : 0;

    EXPECT_GT (nonZeroTail, rendered.size() / 2);
}

INSTANTIATE_TEST_SUITE_P (Settings, ReverbEngineGolden, ::testing::Combine (::testing::ValuesIn (goldenCases), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<GoldenCase, bool>>& param)
                          {
                              return std::string (std::get<0> (param.param).name) + (std::get<1> (param.param) ? "WideLoop" : "BaselineLoop");
                          });
