#include "processor/AurelithAudioProcessor.h"

#include "editor/AurelithAudioProcessorEditor.h"
#include "processor/NormalisedFloatParameter.h"
#include "processor/ParameterForwarding.h"
#include "processor/ParameterRanges.h"
#include "processor/ParameterTable.h"
#include "processor/SwitchParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The parameters whose raw values the engine reads back by ID.
constexpr const char* engineReadIds[] = { "parDecay", "parAurDelay", "parHighDamp", "parLowDamp", "parSpread" };

// A program XML is one element; deeper text could only exhaust the parser's recursion.
constexpr int maxTagsInState = 256;

/** Reads an integer attribute as JUCE's getIntAttribute does (leading digits, 0 when none),
    but saturating instead of overflowing. */
int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    auto text = element.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    const bool negative = *text == '-';

    if (negative)
        ++text;

    const auto largest = static_cast<long long> (std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    long long magnitude = 0;

    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
        magnitude = std::min (magnitude * 10 + (c - '0'), largest);

    return static_cast<int> (negative ? -magnitude : magnitude);
}

/** Whether the text of a binary XML blob is safe for JUCE's reader: it steps over a multi-byte
    character by its lead byte alone, so a malformed one would take it past the text, and deep
    nesting would exhaust its recursion. */
bool isSafeStateText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (textLength <= 0)
        return true;

    const auto* text = bytes + 8;
    const auto length = std::min (sizeInBytes - 8, textLength);
    return std::count (text, text + length, '<') <= maxTagsInState
        && juce::CharPointer_UTF8::isValidString (text, length);
}
} // namespace

AurelithAudioProcessor::AurelithAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      stateTagName (juce::String ("Aurelith 4").replaceCharacter (' ', '_')),
      reverbEngine (std::make_unique<ReverbEngine> (*this)),
      parameters (*this, nullptr)
{
    createParameters();

    for (auto* id : engineReadIds)
        bindParameter (id, parameters.getRawParameterValue (id));

    beatSyncValue = parameters.getRawParameterValue ("parBeats");
    echoDelayBeatsValue = parameters.getRawParameterValue ("parEchoDelayBPM");

    parameters.state = juce::ValueTree (juce::Identifier (stateTagName));

    factoryPresets = std::make_unique<FactoryPresetBank>();

    currentProgram = 0;
    loadProgramFromXml (factoryPresets->copyProgram (0).get());

    selfReference = this;
}

AurelithAudioProcessor::~AurelithAudioProcessor() = default;

//==============================================================================
void AurelithAudioProcessor::createParameters()
{
    for (const auto& row : parameterTable)
    {
        switch (row.kind)
        {
            case ParameterKind::floating:
                if (row.label != nullptr)
                    addFloatParameter (row.id, row.name, ParameterRanges::makeRange (row), row.defaultValue, row.label);
                else
                    addFloatParameter (row.id, row.name, ParameterRanges::makeRange (row), row.defaultValue);
                break;

            case ParameterKind::toggle:
                addToTree (std::make_unique<SwitchParameter> (juce::ParameterID { row.id, 0 }, row.name,
                                                               isSwitchOn (row.defaultValue)),
                           row.listened);
                break;

            case ParameterKind::integer:
                addToTree (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { row.id, 0 }, row.name,
                                                                       static_cast<int> (row.start),
                                                                       static_cast<int> (row.end),
                                                                       static_cast<int> (row.defaultValue)),
                           row.listened);
                break;
        }
    }
}

void AurelithAudioProcessor::addFloatParameter (juce::String parameterID, juce::String name,
                                                juce::NormalisableRange<float> range, float defaultValue,
                                                juce::String label)
{
    addToTree (std::make_unique<NormalisedFloatParameter> (juce::ParameterID { parameterID, 0 }, name, range, defaultValue,
                                                           juce::AudioParameterFloatAttributes().withLabel (label)),
               true);
}

void AurelithAudioProcessor::addFloatParameter (juce::String parameterID, juce::String name,
                                                juce::NormalisableRange<float> range, float defaultValue)
{
    addToTree (std::make_unique<NormalisedFloatParameter> (juce::ParameterID { parameterID, 0 }, name, range, defaultValue),
               true);
}

void AurelithAudioProcessor::addToTree (std::unique_ptr<juce::RangedAudioParameter> parameter, bool listened)
{
    const auto id = parameter->paramID;
    parameters.createAndAddParameter (std::move (parameter));

    if (listened)
        parameters.addParameterListener (id, this);
}

//==============================================================================
void AurelithAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    forwardParameterChange (*reverbEngine, *this, parameterID, newValue);
}

bool AurelithAudioProcessor::isBeatSyncOn() const noexcept
{
    return beatSyncValue->load (std::memory_order_relaxed) > 0.5f;
}

float AurelithAudioProcessor::getParameterLabelAndValue (juce::String parameterID, juce::String& label)
{
    auto* parameter = parameters.getParameter (parameterID);

    if (parameter == nullptr)
        return -1.0f;

    label = parameter->getLabel();
    return parameters.getRawParameterValue (parameterID)->load();
}

float AurelithAudioProcessor::getDenormalisedParameterValue (juce::String parameterID)
{
    auto* parameter = parameters.getParameter (parameterID);

    if (parameter == nullptr)
        return -1.0f;

    return parameter->getNormalisableRange().convertFrom0to1 (parameter->getValue());
}

bool AurelithAudioProcessor::toggleAnimateDisplay()
{
    auto* parameter = parameters.getParameter ("parAnimate");
    const auto newValue = 1.0f - parameter->getValue();
    parameter->setValueNotifyingHost (newValue);

    const auto on = isSwitchOn (newValue);
    animateDisplay = on;
    return on;
}

//==============================================================================
const juce::String AurelithAudioProcessor::getName() const
{
    return "Aurelith 4";
}

void AurelithAudioProcessor::prepareToPlay (double sampleRate, int)
{
    reverbEngine->prepare (sampleRate);
    setLatencySamples (0);
}

void AurelithAudioProcessor::releaseResources() {}

void AurelithAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    republishParametersIfRestored();

    const auto numIn = getTotalNumInputChannels();
    const auto numOut = getTotalNumOutputChannels();

    // Only the beat-synced echo uses the tempo, so the host is asked for it only then: a host's
    // position call is not free (a VST 2.4 host answers it through a callback), and this runs
    // every block.
    if (isBeatSyncOn())
    {
        auto tempo = 120.0;

        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                if (const auto bpm = position->getBpm())
                    tempo = *bpm;

        // An unusable tempo (not finite, or not above 0) never counts as a change.
        if (std::isfinite (tempo) && tempo > 0.0 && tempo != lastHostBpm.load())
        {
            lastHostBpm = tempo;
            reverbEngine->setEchoDelayBeats (static_cast<double> (echoDelayBeatsValue->load (std::memory_order_relaxed)));
        }
    }

    if (numIn != numOut || numIn < 1 || buffer.getNumChannels() < std::min (numIn, 2))
    {
        buffer.clear();
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = numIn == 1 ? left : buffer.getWritePointer (1);
    const float* inputs[] = { left, right };
    float* outputs[] = { left, right };

    reverbEngine->process (inputs, outputs, buffer.getNumSamples());
    needsEngineReset = true;
}

void AurelithAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    republishParametersIfRestored();

    if (getTotalNumInputChannels() != getTotalNumOutputChannels())
    {
        buffer.clear();
        return;
    }

    if (needsEngineReset.exchange (false))
        reverbEngine->reset();
}

double AurelithAudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

bool AurelithAudioProcessor::acceptsMidi() const   { return true; }
bool AurelithAudioProcessor::producesMidi() const  { return false; }
bool AurelithAudioProcessor::isMidiEffect() const  { return false; }

juce::AudioProcessorEditor* AurelithAudioProcessor::createEditor()
{
    return new AurelithAudioProcessorEditor (*this);
}

bool AurelithAudioProcessor::hasEditor() const
{
    return true;
}

bool AurelithAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();
    const auto mainIn = layouts.getMainInputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    return mainIn == mainOut;
}

//==============================================================================
int AurelithAudioProcessor::getNumPrograms()
{
    return factoryPresets->getNumPresets();
}

int AurelithAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void AurelithAudioProcessor::setCurrentProgram (int index)
{
    // A host may ask for a program that the bank does not have; the current one then stays.
    if (index < 0 || index >= getNumPrograms() || index == currentProgram.load())
        return;

    currentProgram = index;
    loadProgramFromXml (factoryPresets->copyProgram (index).get());
}

const juce::String AurelithAudioProcessor::getProgramName (int index)
{
    return factoryPresets->getProgramName (index);
}

void AurelithAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    setProgramNameSafe (newName);
    factoryPresets->setProgramName (index, newName);
}

juce::String AurelithAudioProcessor::getProgramNameSafe() const
{
    const juce::ScopedLock sl (programNameLock);
    return programName;
}

void AurelithAudioProcessor::setProgramNameSafe (const juce::String& newName)
{
    const juce::ScopedLock sl (programNameLock);
    programName = newName;
}

//==============================================================================
void AurelithAudioProcessor::applyStoredValue (juce::RangedAudioParameter& parameter, const juce::XmlElement& element)
{
    const auto current = parameter.getValue();
    auto stored = element.getDoubleAttribute (parameter.paramID, static_cast<double> (current));

    // A value that is not a number keeps the current one; normalised values lie in 0 to 1.
    if (! std::isfinite (stored))
        stored = static_cast<double> (current);

    parameter.setValueNotifyingHost (static_cast<float> (std::clamp (stored, 0.0, 1.0)));
}

void AurelithAudioProcessor::loadProgramFromXml (const juce::XmlElement* element)
{
    if (element == nullptr || element->getNumAttributes() == 0)
        return;

    // Kept as given: the editor keeps its own size within its limits when it applies it.
    uiHeight = readIntAttribute (*element, "uiHeight", 0);

    // An index outside the bank names no factory program: fall back to program 0, so hosts never
    // see an index they cannot list, but leave program 0's name alone.
    const auto storedIndex = readIntAttribute (*element, "currentProgram", 0);
    const bool indexInBank = storedIndex >= 0 && storedIndex < getNumPrograms();
    currentProgram = indexInBank ? storedIndex : 0;

    const auto name = element->getStringAttribute ("programName");
    setProgramNameSafe (name);

    if (indexInBank)
        changeProgramName (storedIndex, name);

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            applyStoredValue (*ranged, *element);

    stateChanged = true;
}

void AurelithAudioProcessor::writeStateToXml (juce::XmlElement& element)
{
    element.setTagName (stateTagName);
    element.setAttribute ("uiHeight", uiHeight.load());
    element.setAttribute ("animateDisplay", animateDisplay.load() ? 1 : 0);
    element.setAttribute ("currentProgram", currentProgram.load());
    element.setAttribute ("programName", getProgramNameSafe());

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            element.setAttribute (ranged->paramID, static_cast<double> (ranged->getValue()));
}

void AurelithAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement element (stateTagName);
    writeStateToXml (element);
    copyXmlToBinary (element, destData);
    stateChanged = true;
}

void AurelithAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || ! isSafeStateText (data, sizeInBytes))
        return;

    const auto element = getXmlFromBinary (data, sizeInBytes);

    if (element == nullptr)
        return;

    for (auto* id : { "parDryToggle", "parAnimate" })
        if (auto* parameter = parameters.getParameter (id))
            applyStoredValue (*parameter, *element);

    loadProgramFromXml (element.get());
    resizeEditorToStoredHeight();

    // JUCE's VST3 client ignores our notifications while a state is being set, and flushes the
    // values queued before it (a host's program change, say) at the next process call, where
    // they would overwrite the restored state in the host. Other clients notify the host at once.
    if (wrapperType == wrapperType_VST3)
        republishAfterRestore = true;
}

void AurelithAudioProcessor::republishParametersIfRestored()
{
    // A plain load first: the read-modify-write is paid only in the block after a restore.
    if (! republishAfterRestore.load (std::memory_order_relaxed) || ! republishAfterRestore.exchange (false))
        return;

    // The notification of setValueNotifyingHost without its write: a value that a host sets
    // meanwhile is not lost, and the engine's forwarding, which hears only of changed values,
    // is not touched.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void AurelithAudioProcessor::resizeEditorToStoredHeight()
{
    auto resize = [] (AurelithAudioProcessor& p)
    {
        if (auto* editor = dynamic_cast<AurelithAudioProcessorEditor*> (p.getActiveEditor()))
            editor->setHeightFromState (p.uiHeight.load());
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        resize (*this);
        return;
    }

    // Components are resized on the message thread only, and the processor may be gone by then.
    juce::MessageManager::callAsync ([weak = selfReference, resize]
    {
        if (auto* p = weak.get())
            resize (*p);
    });
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AurelithAudioProcessor();
}
