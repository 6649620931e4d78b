#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <map>
#include <string>
#include <vector>

/** A bare VST3 host: loads a plug-in's module with dlopen, creates its audio component and edit
    controller through the module's factory, connects them and drives them only through the
    interfaces of the VST3 SDK, with no JUCE on the host side, so that it sees what a real host
    sees. Control calls (state, edit controller) come from the test's thread, as from a host's UI
    thread; each block is processed on an audio thread of its own. */
class RawVst3Host
{
public:
    using ParameterValues = std::map<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>;

    /** Loads the module inside the bundle and opens one instance, active and processing at this
        rate and block size. */
    RawVst3Host (const std::string& bundlePath, double sampleRate, int blockSize);
    ~RawVst3Host();

    RawVst3Host (const RawVst3Host&) = delete;
    RawVst3Host& operator= (const RawVst3Host&) = delete;

    /** Whether the instance is open; error() says why not. */
    bool isOpen() const noexcept               { return processor != nullptr; }
    const std::string& error() const noexcept  { return failure; }

    /** The edit controller's parameters, in its order. */
    std::vector<Steinberg::Vst::ParameterInfo> parameters() const;

    /** A control moved on the host's side: it reaches the edit controller only, as the
        interface has a host do outside of processing. */
    void setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

    /** The component's state, as a host saves it into a project. */
    std::vector<char> saveState();

    /** Restores a saved state as a host loads a project: the component, then the controller. */
    void restoreState (const std::vector<char>& state);

    /** Processes one block of silence with these input parameter changes and returns the
        changes the plug-in reports back: each parameter's last value. */
    ParameterValues process (const ParameterValues& inputChanges = {});

private:
    bool open (const std::string& bundlePath);
    void close();

    const double rate;
    const int blockSize;
    void* library = nullptr;
    std::string failure;

    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};
