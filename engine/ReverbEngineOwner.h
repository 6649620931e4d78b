#pragma once

#include <array>
#include <atomic>
#include <string_view>

/** What the reverb engine needs of whoever owns it: the host tempo last applied to the
    beat-synced echo, and the raw values of a few parameters looked up by ID. The plug-in's
    processor binds its parameter tree's values here; tests bind their own atomics. */
class ReverbEngineOwner
{
public:
    ReverbEngineOwner() = default;
    ReverbEngineOwner (const ReverbEngineOwner&) = delete;
    ReverbEngineOwner& operator= (const ReverbEngineOwner&) = delete;

    /** Makes getRawParameterValue (id) return value; a null value unbinds the ID. The ID is kept
        as a view, so it must outlive this object (a string literal does).
        Bind before the engine runs: the table itself is not guarded against concurrent changes. */
    void bindParameter (std::string_view id, std::atomic<float>* value);

    /** The bound value for the ID, or nullptr when none is bound. */
    std::atomic<float>* getRawParameterValue (std::string_view id) const noexcept;

    /** Host tempo in beats per minute last applied to the beat-synced echo; 1 until the first. */
    std::atomic<double> lastHostBpm { 1.0 };

private:
    struct Binding
    {
        std::string_view id;
        std::atomic<float>* value = nullptr;
    };

    static constexpr size_t maxBindings = 32;
    std::array<Binding, maxBindings> bindings {};
    size_t numBindings = 0;
};
