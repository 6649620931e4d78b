#pragma once

#include <cstddef>
#include <cstdint>

/** The VST 2.4 interface as a host sees it, kept as this host's own data: the opcode numbers,
    flags and struct layouts of the interface itself, not those of any header the plug-in was
    built with, so a plug-in built over wrong numbers or layouts fails against it as it would in
    a real host. Only what this host uses is declared; layouts are those of 64-bit builds. */
namespace vst24
{
static_assert (sizeof (void*) == 8, "the layouts below are those of 64-bit builds");

using IntPtr = std::intptr_t;

struct Effect;

using HostCallback = IntPtr (*) (Effect*, int32_t opcode, int32_t index, IntPtr value, void* ptr, float opt);
using Dispatcher = IntPtr (*) (Effect*, int32_t opcode, int32_t index, IntPtr value, void* ptr, float opt);
using ProcessFunction = void (*) (Effect*, float** inputs, float** outputs, int32_t sampleFrames);
using SetParameterFunction = void (*) (Effect*, int32_t index, float value);
using GetParameterFunction = float (*) (Effect*, int32_t index);
using EntryPoint = Effect* (*) (HostCallback);

constexpr int32_t effectMagic = 0x56737450;   // 'VstP'
constexpr int32_t interfaceVersion = 2400;

// What the plug-in answers through its dispatcher.
enum EffectOpcode : int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effCanDo = 51,
    effGetTailSize = 52,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

// What the plug-in asks the host; the interface numbers them 0 to 49.
enum HostOpcode : int32_t
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38
};

constexpr int32_t numHostOpcodes = 50;

enum EffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9
};

enum ProcessLevel : int32_t
{
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2
};

constexpr int32_t kVstLangEnglish = 1;
constexpr int32_t kPlugCategEffect = 1;
constexpr int32_t kSpeakerArrStereo = 1;

enum TimeInfoFlags : int32_t
{
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

constexpr int32_t kVstSmpte25fps = 1;   // a SMPTE frame rate

enum PinFlags : int32_t
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,   // the first pin of a stereo pair
    kVstPinUseSpeaker = 1 << 2
};

struct Effect
{
    int32_t magic;
    Dispatcher dispatcher;
    void* process;   // the accumulating process of old versions
    SetParameterFunction setParameter;
    GetParameterFunction getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    IntPtr resvd1;
    IntPtr resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;   // the host's
    int32_t uniqueID;
    int32_t version;
    ProcessFunction processReplacing;
    void* processDoubleReplacing;
    char future[56];
};

struct TimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

struct PinProperties
{
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// The editor's bounds, as the plug-in hands them out.
struct Rect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

static_assert (offsetof (Effect, flags) == 56 && offsetof (Effect, initialDelay) == 80);
static_assert (offsetof (Effect, uniqueID) == 112 && offsetof (Effect, processReplacing) == 120);
static_assert (sizeof (Effect) == 192);
static_assert (offsetof (TimeInfo, timeSigNumerator) == 64 && offsetof (TimeInfo, flags) == 84);
static_assert (sizeof (TimeInfo) == 88);
static_assert (offsetof (PinProperties, flags) == 64 && offsetof (PinProperties, shortLabel) == 72);
static_assert (sizeof (PinProperties) == 128);
static_assert (sizeof (Rect) == 8);
} // namespace vst24
