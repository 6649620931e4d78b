#pragma once

#include "GuardedPage.h"
#include "Vst24.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

/** A bare VST 2.4 host: loads a plug-in file with dlopen, creates one instance through
    VSTPluginMain with its own host callback and talks to it only through the interface's
    numbers (Vst24.h). It answers the plug-in's calls as a real host does; the time info it hands
    out is exactly one VstTimeInfo long and ends where a guard page begins. */
class RawVst2Host
{
public:
    using Channels = std::vector<std::vector<float>>;

    /** Loads the plug-in and opens one instance, resumed at this rate and block size. */
    RawVst2Host (const std::string& pluginPath, double sampleRate, int blockSize);
    ~RawVst2Host();

    RawVst2Host (const RawVst2Host&) = delete;
    RawVst2Host& operator= (const RawVst2Host&) = delete;

    /** The instance, or null when loading failed (error() says why). */
    vst24::Effect* effect() const noexcept   { return instance; }
    const std::string& error() const noexcept  { return failure; }

    vst24::IntPtr dispatch (int32_t opcode, int32_t index = 0, vst24::IntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);
    void setParameter (int32_t index, float normalisedValue);
    float getParameter (int32_t index);

    /** The state that the host saves with its project: the chunk of the whole bank. */
    std::string getChunk();

    /** Runs the input (one vector per channel) through processReplacing in blocks of the host's
        size, the last one shorter, and returns the output; the time info's position advances. */
    Channels render (const Channels& input);

    /** What the host answers to audioMasterGetTime; change it between blocks as a host would. */
    vst24::TimeInfo& timeInfo() noexcept  { return time; }

    /** How often the plug-in called the host with this opcode. */
    int callsWith (int32_t opcode) const;
    /** Calls with a number that the interface does not have. */
    int callsWithUnknownOpcodes() const noexcept  { return unknownCalls.load(); }

private:
    static vst24::IntPtr hostCallback (vst24::Effect*, int32_t opcode, int32_t index, vst24::IntPtr value,
                                       void* ptr, float opt);
    vst24::IntPtr answer (int32_t opcode, vst24::IntPtr value, void* ptr);
    void close();

    const double rate;
    const int blockSize;
    void* library = nullptr;
    vst24::Effect* instance = nullptr;
    std::string failure;

    GuardedPage timePage;
    vst24::TimeInfo& time;
    std::atomic<bool> processing { false };
    std::array<std::atomic<int>, vst24::numHostOpcodes> calls {};
    std::atomic<int> unknownCalls { 0 };
};
