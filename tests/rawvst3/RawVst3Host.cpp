/*
 * Loads a VST3 bundle's shared module with dlopen and takes the first audio-effect class from its
 * factory. It creates that component and its edit controller, connects them, and brings them to
 * the active, processing state. close undoes each step in reverse order and checks or clears every
 * pointer it touches, so it can follow an open that stopped partway. The constructor calls close
 * as soon as open fails, so a failed instance keeps only its failure text. State passes through
 * in-memory StateStream objects, and process runs one silent stereo block on a thread of its own.
 */
#include "RawVst3Host.h"

#include "ParameterChangeList.h"
#include "StateStream.h"

#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <cstring>
#include <thread>

namespace
{
using namespace Steinberg;

using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (*)();

/** Where a bundle keeps its module on this machine: Contents/<machine>-linux/<bundle name>.so. */
std::string modulePathIn (const std::string& bundlePath)
{
    // uname fills machine.machine with the running architecture, which names the folder under
    // Contents; x86_64 gives Contents/x86_64-linux.
    utsname machine {};
    uname (&machine);

    auto bundle = bundlePath;

    // Trailing slashes are stripped so that find_last_of finds the separator before the bundle
    // name, not one at the very end.
    while (! bundle.empty() && bundle.back() == '/')
        bundle.pop_back();

    // With no slash at all, npos + 1 wraps to 0 and the whole string is the name. Example:
    // "/plugins/Echo.vst3/" becomes "/plugins/Echo.vst3/Contents/x86_64-linux/Echo.so" on x86_64.
    auto name = bundle.substr (bundle.find_last_of ('/') + 1);
    // When there is no ".vst3", rfind gives npos and substr keeps the whole name.
    name = name.substr (0, name.rfind (".vst3"));
    return bundle + "/Contents/" + machine.machine + "-linux/" + name + ".so";
}

// Gives null for a null object or any result other than kResultOk. A successful queryInterface
// adds a reference, which the caller owns and must release.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Clearing the pointer after release means a second close, or a close after a partial open, never
// releases the same object twice.
template <typename Interface>
void releaseAndClear (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}
} // namespace

RawVst3Host::RawVst3Host (const std::string& bundlePath, double sampleRate, int hostBlockSize)
    : rate (sampleRate),
      blockSize (hostBlockSize)
{
    // A failed open may leave the module loaded and some objects created; close releases whatever
    // open reached.
    if (! open (bundlePath))
        close();
}

RawVst3Host::~RawVst3Host()
{
    close();
}

bool RawVst3Host::open (const std::string& bundlePath)
{
    const auto modulePath = modulePathIn (bundlePath);
    // RTLD_NOW resolves every symbol at load, so a missing one fails here. RTLD_LOCAL keeps the
    // plug-in's symbols out of the global namespace.
    library = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        failure = dlerror();
        return false;
    }

    const auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (dlsym (library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (library, "GetPluginFactory"));

    // ModuleEntry must exist and succeed before the factory is used; it is given the library
    // handle.
    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library))
    {
        failure = "no usable ModuleEntry and GetPluginFactory in " + modulePath;
        return false;
    }

    factory = getFactory();

    if (factory == nullptr)
    {
        failure = "GetPluginFactory gave no factory";
        return false;
    }

    // Stops at the first class in the audio-effect category. createInstance writes straight into
    // component, and a failed call leaves it null, so the loop goes on to the next class.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
    {
        failure = "the factory made no audio component";
        return false;
    }

    TUID controllerId {};

    // The controller's class ID comes from the component. Short-circuiting means createInstance
    // runs only with an ID that was obtained, and initialize runs only on a controller that
    // exists.
    if (component->getControllerClassId (controllerId) != kResultOk
        || factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        failure = "the factory made no edit controller";
        return false;
    }

    componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);

    if (componentPoint == nullptr || controllerPoint == nullptr)
    {
        failure = "component and controller cannot be connected";
        return false;
    }

    // Both directions are connected so that messages can pass either way.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // A host hands the controller the component's state once they are connected.
    StateStream initialState;
    component->getState (initialState.get());
    // getState leaves the position at the end of what it wrote; without this rewind,
    // setComponentState would read nothing.
    initialState.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (initialState.get());

    processor = queryFrom<Vst::IAudioProcessor> (component);
    // Fields in ProcessSetup order: mode, sample size, maximum samples per block, sample rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };

    if (processor == nullptr || processor->setupProcessing (setup) != kResultOk)
    {
        failure = "the component does not process 32-bit audio";
        return false;
    }

    // Only bus 0 on each side is switched on, which matches the single stereo input and output bus
    // that process supplies.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    // setActive comes before setProcessing; close turns them off in the opposite order.
    component->setActive (true);
    processor->setProcessing (true);
    return true;
}

void RawVst3Host::close()
{
    // processor is set only after component has been initialized, so component is non-null here.
    if (processor != nullptr)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    // The connection points and the processor are extra references from queryInterface. They are
    // dropped before terminate and before the last releases of controller and component.
    releaseAndClear (componentPoint);
    releaseAndClear (controllerPoint);
    releaseAndClear (processor);

    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();

    releaseAndClear (controller);
    releaseAndClear (component);
    releaseAndClear (factory);

    if (library != nullptr)
    {
        // ModuleExit runs, when the module exports it, before the library is unmapped, pairing the
        // earlier ModuleEntry.
        if (const auto moduleExit = reinterpret_cast<ModuleExitFunction> (dlsym (library, "ModuleExit")))
            moduleExit();

        dlclose (library);
        library = nullptr;
    }
}

// Call this only on an open instance, because controller is used without a check. Indices whose
// getParameterInfo fails are skipped, so the result can be shorter than the count.
std::vector<Vst::ParameterInfo> RawVst3Host::parameters() const
{
    std::vector<Vst::ParameterInfo> infos;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk)
            infos.push_back (info);
    }

    return infos;
}

void RawVst3Host::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    // No change is queued for the next process call, and the component is not told of the value
    // here.
    controller->setParamNormalized (id, value);
}

std::vector<char> RawVst3Host::saveState()
{
    StateStream stream;
    component->getState (stream.get());
    return stream.bytes();
}

void RawVst3Host::restoreState (const std::vector<char>& state)
{
    // Each side gets its own stream at position 0, so the controller reads the state from the
    // start rather than from where the component stopped reading.
    StateStream componentStream (state);
    component->setState (componentStream.get());

    StateStream controllerStream (state);
    controller->setComponentState (controllerStream.get());
}

RawVst3Host::ParameterValues RawVst3Host::process (const ParameterValues& inputChanges)
{
    constexpr int numChannels = 2;
    // Two channels of blockSize zero samples each; the output buffers are a copy and so also start
    // at zero.
    std::vector<std::vector<float>> inputs (numChannels, std::vector<float> (static_cast<size_t> (blockSize)));
    std::vector<std::vector<float>> outputs = inputs;
    float* inputPointers[numChannels] = { inputs[0].data(), inputs[1].data() };
    float* outputPointers[numChannels] = { outputs[0].data(), outputs[1].data() };

    Vst::AudioBusBuffers inputBus;
    inputBus.numChannels = numChannels;
    inputBus.channelBuffers32 = inputPointers;

    Vst::AudioBusBuffers outputBus;
    outputBus.numChannels = numChannels;
    outputBus.channelBuffers32 = outputPointers;

    ParameterChangeList inputList, outputList;

    // Each change becomes one point at sample offset 0. index is an output of each call and is not
    // used afterwards.
    for (const auto& [id, value] : inputChanges)
    {
        int32 index = 0;
        inputList.addParameterData (id, index)->addPoint (0, value, index);
    }

    // A fixed 120 BPM, 4/4 context; the state flags mark only tempo and time signature as valid.
    Vst::ProcessContext context {};
    context.sampleRate = rate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = inputList.get();
    data.outputParameterChanges = outputList.get();
    data.processContext = &context;

    // The block runs on a new thread that is joined at once. process is thus called from a thread
    // other than the one making control calls, yet the call stays synchronous.
    std::thread audioThread ([this, &data] { processor->process (data); });
    audioThread.join();

    // Per parameter, the last point the plug-in wrote into outputList during this block.
    return outputList.lastValues();
}
