/*
 * A minimal VST 2.4 host for tests. It opens a plug-in library with dlopen, gets the effect from
 * VSTPluginMain and sends it the start-up sequence: open, sample rate, block size, mains on, start
 * process. close reverses that sequence and then unloads the library. The effect's user field
 * points back to the host, so the static callback reaches this instance's answer method, which
 * counts each opcode and hands out time info placed at the end of a guarded page.
 */
#include "RawVst2Host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* hostName = "Aurelith raw host";

// hostName is shorter than 63 characters, so strncpy copies its terminator and pads the rest with
// zeros.
vst24::IntPtr copyName (void* destination)
{
    // The interface gives the host 64 bytes to write into.
    std::strncpy (static_cast<char*> (destination), hostName, 63);
    return 1;
}
} // namespace

RawVst2Host::RawVst2Host (const std::string& pluginPath, double sampleRate, int hostBlockSize)
    : rate (sampleRate),
      blockSize (hostBlockSize),
      time (timePage.placeAtEnd<vst24::TimeInfo>())
{
    time.sampleRate = rate;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    // Only tempo and time signature are flagged as valid, even though render also advances the
    // positions.
    time.flags = vst24::kVstTempoValid | vst24::kVstTimeSigValid;

    // RTLD_NOW resolves every symbol at load time, so a missing one fails here. RTLD_LOCAL keeps
    // the plug-in's symbols out of the global scope.
    library = dlopen (pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        failure = dlerror();
        return;
    }

    const auto entry = reinterpret_cast<vst24::EntryPoint> (dlsym (library, "VSTPluginMain"));

    if (entry == nullptr)
    {
        failure = "no VSTPluginMain in " + pluginPath;
        return;
    }

    // The plug-in may call back before this returns; hostCallback answers those early calls
    // without an instance.
    instance = entry (&hostCallback);

    if (instance == nullptr || instance->magic != vst24::effectMagic)
    {
        failure = "VSTPluginMain gave no effect";
        // Cleared so that close does not send opcodes to a bad effect.
        instance = nullptr;
        return;
    }

    // From here on, callbacks reach answer for this host.
    instance->user = this;
    dispatch (vst24::effOpen);
    dispatch (vst24::effSetSampleRate, 0, 0, nullptr, static_cast<float> (rate));
    dispatch (vst24::effSetBlockSize, 0, blockSize);
    dispatch (vst24::effMainsChanged, 0, 1);
    dispatch (vst24::effStartProcess);
}

RawVst2Host::~RawVst2Host()
{
    close();
}

void RawVst2Host::close()
{
    if (instance != nullptr)
    {
        dispatch (vst24::effStopProcess);
        dispatch (vst24::effMainsChanged, 0, 0);
        dispatch (vst24::effClose);
        instance = nullptr;
    }

    if (library != nullptr)
    {
        dlclose (library);
        library = nullptr;
    }
}

vst24::IntPtr RawVst2Host::dispatch (int32_t opcode, int32_t index, vst24::IntPtr value, void* ptr, float opt)
{
    // Callers must first check that an effect was loaded; instance is used here without a check.
    return instance->dispatcher (instance, opcode, index, value, ptr, opt);
}

void RawVst2Host::setParameter (int32_t index, float normalisedValue)
{
    instance->setParameter (instance, index, normalisedValue);
}

float RawVst2Host::getParameter (int32_t index)
{
    return instance->getParameter (instance, index);
}

std::string RawVst2Host::getChunk()
{
    // The plug-in keeps the chunk and hands the host its address.
    void* data = nullptr;
    const auto size = dispatch (vst24::effGetChunk, 0, 0, &data);
    // Copied so the string outlives the plug-in's buffer. A null pointer or a size of 0 gives an
    // empty string.
    return data != nullptr && size > 0 ? std::string (static_cast<const char*> (data), static_cast<size_t> (size)) : std::string {};
}

// Splits the input into blocks of blockSize, the last one shorter. For example, 4096 samples at
// 512 make eight blocks. Input channels beyond those given are fed silence. The output has the
// plug-in's own channel count and the input's length.
RawVst2Host::Channels RawVst2Host::render (const Channels& input)
{
    const auto numIn = static_cast<size_t> (instance->numInputs);
    const auto numOut = static_cast<size_t> (instance->numOutputs);
    const auto numSamples = input.empty() ? size_t { 0 } : input.front().size();
    const auto block = static_cast<size_t> (blockSize);

    Channels output (numOut, std::vector<float> (numSamples));
    Channels inBlock (numIn, std::vector<float> (block));
    Channels outBlock (numOut, std::vector<float> (block));
    std::vector<float*> inPointers, outPointers;

    for (auto& channel : inBlock)
        inPointers.push_back (channel.data());
    for (auto& channel : outBlock)
        outPointers.push_back (channel.data());

    for (size_t start = 0; start < numSamples; start += block)
    {
        const auto length = std::min (block, numSamples - start);

        for (size_t channel = 0; channel < numIn; ++channel)
        {
            // Cleared on every block, so missing channels and the tail of a short final block read
            // as zeros.
            std::fill (inBlock[channel].begin(), inBlock[channel].end(), 0.0f);

            if (channel < input.size())
                std::copy_n (input[channel].begin() + static_cast<std::ptrdiff_t> (start), length, inBlock[channel].begin());
        }

        // While this is set, answer reports the realtime process level.
        processing = true;
        instance->processReplacing (instance, inPointers.data(), outPointers.data(), static_cast<int32_t> (length));
        processing = false;

        for (size_t channel = 0; channel < numOut; ++channel)
            std::copy_n (outBlock[channel].begin(), length, output[channel].begin() + static_cast<std::ptrdiff_t> (start));

        time.samplePos += static_cast<double> (length);
        // The beat position advances with the sample count: 512 samples at 48 kHz and 120 bpm add
        // 512 / 48000 * 2, about 0.0213 beats.
        time.ppqPos += static_cast<double> (length) / rate * time.tempo / 60.0;
    }

    return output;
}

int RawVst2Host::callsWith (int32_t opcode) const
{
    // Out-of-range opcodes give 0 here; answer tallies them in unknownCalls instead.
    return opcode >= 0 && opcode < vst24::numHostOpcodes ? calls[static_cast<size_t> (opcode)].load() : 0;
}

vst24::IntPtr RawVst2Host::hostCallback (vst24::Effect* effect, int32_t opcode, int32_t, vst24::IntPtr value,
                                         void* ptr, float)
{
    // user is set only after VSTPluginMain returns, so earlier calls fall through to the
    // version-only answer below.
    if (effect != nullptr && effect->user != nullptr)
        return static_cast<RawVst2Host*> (effect->user)->answer (opcode, value, ptr);

    // Before VSTPluginMain returns, the host has no instance to speak for: the interface version
    // is all that can be asked then.
    return opcode == vst24::audioMasterVersion ? vst24::interfaceVersion : 0;
}

vst24::IntPtr RawVst2Host::answer (int32_t opcode, vst24::IntPtr, void* ptr)
{
    if (opcode >= 0 && opcode < vst24::numHostOpcodes)
        ++calls[static_cast<size_t> (opcode)];
    else
        ++unknownCalls;

    switch (opcode)
    {
        case vst24::audioMasterVersion:                 return vst24::interfaceVersion;
        // The plug-in reads the time info in place, at the end of the guarded page.
        case vst24::audioMasterGetTime:                 return reinterpret_cast<vst24::IntPtr> (&time);
        case vst24::audioMasterWantMidi:                return 1;
        // The sample rate is truncated to a whole number, for example 48000.0 becomes 48000.
        case vst24::audioMasterGetSampleRate:           return static_cast<vst24::IntPtr> (rate);
        case vst24::audioMasterGetBlockSize:            return blockSize;
        case vst24::audioMasterGetLanguage:             return vst24::kVstLangEnglish;
        case vst24::audioMasterGetVendorVersion:        return 1;
        case vst24::audioMasterGetVendorString:
        case vst24::audioMasterGetProductString:        return ptr != nullptr ? copyName (ptr) : 0;
        case vst24::audioMasterGetCurrentProcessLevel:
            return processing ? vst24::kVstProcessLevelRealtime : vst24::kVstProcessLevelUser;
        case vst24::audioMasterCanDo:
            // sendVstTimeInfo is the only capability the host admits to.
            return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
        default:                                        return 0;
    }
}
