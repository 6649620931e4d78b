#pragma once

#include "engine/ReverbEngine.h"
#include "tools/render/RenderOptions.h"

#include <array>
#include <atomic>

/** The rendered settings as the plug-in's parameters would hold them: bound to the engine's owner
    so the engine can read them back by ID, and forwarded to the engine's setters converted as the
    plug-in converts them (decibels to gain, percent to a factor, switches on from 0.5). */
class EngineSettings
{
public:
    /** Binds the values to owner and sets its tempo; no engine may read them after this object is gone. */
    EngineSettings (const RenderOptions& options, ReverbEngineOwner& owner);

    EngineSettings (const EngineSettings&) = delete;
    EngineSettings& operator= (const EngineSettings&) = delete;

    /** Calls every setter once, in the order in which a program load applies the parameters. */
    void forwardTo (ReverbEngine& engine) const;

    /** -100 dB or less is silence. */
    static double decibelsToGain (float decibels) noexcept;

private:
    float raw (const char* parameterId) const noexcept;

    std::array<std::atomic<float>, RenderOptions::numSettings> values {};
};
