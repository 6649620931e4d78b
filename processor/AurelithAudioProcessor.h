#pragma once

#include "engine/ReverbEngine.h"
#include "engine/ReverbEngineOwner.h"
#include "processor/FactoryPresetBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The plug-in as the host sees it: buses, the 21 parameters and their forwarding to the reverb
    engine, the audio callbacks with tempo sync and bypass, the factory programs and the state. */
class AurelithAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public ReverbEngineOwner
{
public:
    AurelithAudioProcessor();
    ~AurelithAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The parameter's current value in its own units and its label; -1 for an unknown ID. */
    float getParameterLabelAndValue (juce::String parameterID, juce::String& label);

    /** The parameter's range applied to its normalised value, unsnapped; -1 for an unknown ID. */
    float getDenormalisedParameterValue (juce::String parameterID);

    /** Flips parAnimate, notifying the host; returns the new state. */
    bool toggleAnimateDisplay();

    /** Applies a program XML: editor height, current program and name, then every parameter it
        carries. Null or attribute-less elements change nothing. */
    void loadProgramFromXml (const juce::XmlElement* element);

    /** Turns element into the program XML of the present state. */
    void writeStateToXml (juce::XmlElement& element);

    /** The current program's name; any thread. */
    juce::String getProgramNameSafe() const;

    /** The beat-synced echo is in force. */
    bool isBeatSyncOn() const noexcept;

    const juce::String stateTagName;
    std::unique_ptr<ReverbEngine> reverbEngine;
    std::unique_ptr<FactoryPresetBank> factoryPresets;
    juce::AudioProcessorValueTreeState parameters;

    // Shared with the editor's timer and the host's threads.
    std::atomic<bool> stateChanged { false };
    std::atomic<bool> animateDisplay { true };
    std::atomic<int> uiHeight { 0 };
    std::atomic<int> currentProgram { 0 };

private:
    void addFloatParameter (juce::String parameterID, juce::String name, juce::NormalisableRange<float> range,
                            float defaultValue, juce::String label);
    void addFloatParameter (juce::String parameterID, juce::String name, juce::NormalisableRange<float> range,
                            float defaultValue);
    void addToTree (std::unique_ptr<juce::RangedAudioParameter> parameter, bool listened);
    void applyStoredValue (juce::RangedAudioParameter& parameter, const juce::XmlElement& element);
    void createParameters();
    void setProgramNameSafe (const juce::String& newName);
    void resizeEditorToStoredHeight();
    /** Once after a state restore, tells the host every parameter's present value again; called
        at the start of each block. */
    void republishParametersIfRestored();

    std::atomic<bool> needsEngineReset { true };
    std::atomic<bool> republishAfterRestore { false };
    std::atomic<float>* beatSyncValue = nullptr;
    std::atomic<float>* echoDelayBeatsValue = nullptr;

    juce::String programName;
    mutable juce::CriticalSection programNameLock;

    // Made once, so that host threads can hand a resize to the message thread safely.
    juce::WeakReference<AurelithAudioProcessor> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AurelithAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AurelithAudioProcessor)
};
