#pragma once

#include "editor/AurelithAudioProcessorEditor.h"
#include "processor/AurelithAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// On the desktop the editor's display attaches an OpenGL context. Mesa's software driver and
// Xlib under it lock and run threads in ways ThreadSanitizer misreads (double locks, inverted
// lock orders inside libX11), so those tests run in the other trees only.
#if defined(__SANITIZE_THREAD__)
 #define AURELITH_SKIP_DESKTOP_UNDER_TSAN() GTEST_SKIP() << "OpenGL on the desktop is not checked under ThreadSanitizer"
#else
 #define AURELITH_SKIP_DESKTOP_UNDER_TSAN() (void) 0
#endif

namespace juce
{
/** Colours in failure messages as ARGB hex rather than bytes. */
inline void PrintTo (const Colour& colour, std::ostream* os) { *os << colour.toDisplayString (true); }
} // namespace juce

namespace EditorTest
{
/** Delivers pending messages and timer callbacks for about the given time. */
void pumpMessages (int milliseconds);

/** Delivers pending messages until done() holds or the time is up; returns done(). For steps
    that wait on a timer, so that a slow machine (a sanitizer build under load) is not a failure. */
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds = 5000);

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
