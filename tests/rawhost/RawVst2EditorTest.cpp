#include "RawVst2Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The editor's size as the plug-in reports it, or 0 x 0 when it reports none. */
std::pair<int, int> editorSize (RawVst2Host& host)
{
    vst24::Rect* rect = nullptr;

    if (host.dispatch (vst24::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return { 0, 0 };

    return { rect->right - rect->left, rect->bottom - rect->top };
}

/** A host's idle time with the editor open: the plug-in's messages and timers run in it. */
void idle (RawVst2Host& host, int times)
{
    for (int i = 0; i < times; ++i)
    {
        host.dispatch (vst24::effEditIdle);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

// A host on a machine with no X server (DISPLAY names one that does not exist) opens the editor
// without a parent window, plays, automates, changes program, closes and opens it again. Opening
// it used to take the host down inside the display's OpenGL set-up.
TEST (RawVst2EditorTest, OpensWorksAndClosesWithoutAnXDisplay)
{
    setenv ("DISPLAY", ":987", 1); // before the plug-in is loaded, so its windowing finds no server

    RawVst2Host host (AURELITH_VST2_PATH, sampleRate, blockSize);
    ASSERT_NE (host.effect(), nullptr) << host.error();
    ASSERT_NE (host.effect()->flags & vst24::effFlagsHasEditor, 0);

    const RawVst2Host::Channels input (2, std::vector<float> (8 * blockSize, 0.25f));

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        EXPECT_EQ (host.dispatch (vst24::effEditOpen, 0, 0, nullptr), 1);
        idle (host, 10);
        EXPECT_EQ (editorSize (host), std::make_pair (436, 511));

        host.setParameter (1, 0.9f);
        host.dispatch (vst24::effSetProgram, 0, 20 + opening);
        for (const auto& channel : host.render (input))
            for (auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample));

        idle (host, 20);
        EXPECT_EQ (host.dispatch (vst24::effGetProgram), 20 + opening);
        host.dispatch (vst24::effEditClose);
        idle (host, 2);
    }
}
} // namespace
