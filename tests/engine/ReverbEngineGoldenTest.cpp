#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// The first frames of an impulse response, stored as little-endian float32 pairs, so that no
// later change (speed work included) alters the sound unnoticed. UPDATE_GOLDEN=1 rewrites it.
namespace
{
    const std::string goldenPath = std::string (AURELITH_TEST_DATA_DIR) + "/engine/impulse_response_44100.f32";
    constexpr size_t goldenFrames = 6000;

    std::vector<float> renderGoldenImpulse()
    {
        EngineRig rig (0.0);
        rig.spread = 0.25f;
        rig.engine->setSpread (0.25);
        rig.engine->setPitch (0.3);
        rig.engine->setEchoDelayMs (40.0);
        rig.engine->setInputDelay (3.0);
        rig.aurDelay = 3.0f;
        rig.engine->prepare (44100.0);

        auto left = impulse (goldenFrames, 0.9f), right = impulse (goldenFrames, -0.6f);
        right[0] = 0.0f;
        right[7] = -0.6f;
        return rig.render (left, right, 192);
    }
}

TEST (ReverbEngineGolden, ImpulseResponseMatchesTheStoredOneBitForBit)
{
    const auto rendered = renderGoldenImpulse();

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
