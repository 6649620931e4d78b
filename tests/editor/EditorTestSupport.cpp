/*
 * Helpers for the editor tests: a message pump that drives JUCE's queue by hand, so timers and
 * async updates run inside a test; lookups of named children; parameter access in normalised
 * units; a built mouse entry; and the fixture's editor lifetime. openEditor must run before
 * content() is used.
 */
#include "EditorTestSupport.h"

namespace juce
{
// Declared by hand so the pump can call JUCE's own dispatcher directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace EditorTest
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The do-while dispatches at least once, even for zero milliseconds.
    do
    {
        // With true, the call returns false when nothing is pending, and the 1 ms sleep keeps the
        // wait from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);

    // Checked once more, so a condition that became true during the last pump still reports
    // success.
    return done();
}

juce::Component* findChild (juce::Component& parent, const juce::String& name)
{
    // Only direct children are searched, and the first child with the name wins.
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;

    return nullptr;
}

float normalisedValue (AurelithAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getParameter (id)->getValue();
}

void setNormalisedValue (AurelithAudioProcessor& processor, const juce::String& id, float value)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (value);
}

void sendMouseEnter (EditorBase& content, juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &component, &component, now, {}, now, 0, false);
    content.mouseEnter (event);
}

juce::File outputFile (const juce::String& name)
{
    return juce::File (AURELITH_EDITOR_TEST_OUTPUT).getChildFile (name);
}

void EditorFixture::openEditor()
{
    // The cast yields null if the processor builds some other editor type, which fails the
    // assertion.
    editor.reset (dynamic_cast<AurelithAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
}

void EditorFixture::closeEditor()
{
    editor.reset();
}
} // namespace EditorTest
