#pragma once

#include "editor/AurelithAudioProcessorEditor.h"
#include "processor/AurelithAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace EditorTest
{
/** Delivers pending messages and timer callbacks for about the given time. */
void pumpMessages (int milliseconds);

juce::Component* findChild (juce::Component& parent, const juce::String& name);

template <typename ComponentType>
ComponentType& child (juce::Component& parent, const juce::String& name)
{
    auto* found = dynamic_cast<ComponentType*> (findChild (parent, name));
    EXPECT_NE (found, nullptr) << name;
    if (found == nullptr)
        throw std::runtime_error (("no child " + name).toStdString());
    return *found;
}

float normalisedValue (AurelithAudioProcessor& processor, const juce::String& id);
void setNormalisedValue (AurelithAudioProcessor& processor, const juce::String& id, float value);

/** Sends a mouse entry for the component to the content, as JUCE does for a listener. */
void sendMouseEnter (EditorBase& content, juce::Component& component);

juce::File outputFile (const juce::String& name);

/** A processor and its editor, built as the host builds them. */
struct EditorFixture : public ::testing::Test
{
    void openEditor();
    void closeEditor();
    EditorBase& content() { return editor->getContent(); }

    std::unique_ptr<AurelithAudioProcessor> processor = std::make_unique<AurelithAudioProcessor>();
    std::unique_ptr<AurelithAudioProcessorEditor> editor;
};
} // namespace EditorTest
