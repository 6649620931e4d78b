#include "../EditorTestSupport.h"
#include "DisplayGLX.h"

#include <BinaryData.h>

#include <cmath>

using namespace EditorTest;

// These tests run where no OpenGL context can be made: with DISPLAY naming no server, and on a
// display without GLX (CMakeLists.txt starts both). The editor goes on the desktop, where the
// display would attach its context, and must open, work and close with the host still alive.
namespace
{
class EditorWithoutOpenGL : public EditorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (displayOffersGLX()) << "run with DISPLAY naming no server, or under scripts/with-xvfb.sh --no-glx";
        processor->uiHeight = 1200; // at full size the content's pixels are the background's
        openEditor();
        editor->setVisible (true);
        editor->addToDesktop (0);
        pumpMessages (100);
    }

    juce::Component& display() { return *findChild (content(), "MainPanel"); }

    juce::Image displayArea() { return editor->createComponentSnapshot (display().getBounds()); }
};

TEST_F (EditorWithoutOpenGL, DisplayAreaShowsTheBackgroundAndHelpIsDrawnOverIt)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (display().getCachedComponentImage(), nullptr) << "an OpenGL surface is attached";

    const auto background = juce::ImageCache::getFromMemory (BinaryData::Aurelith_png, BinaryData::Aurelith_pngSize)
                                .getClippedImage (display().getBounds());
    const auto area = displayArea();
    ASSERT_EQ (area.getBounds(), background.getBounds());

    int differing = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            differing += area.getPixelAt (x, y) == background.getPixelAt (x, y) ? 0 : 1;

    EXPECT_EQ (differing, 0);

    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());
    sendMouseEnter (content(), *findChild (content(), "parDecay"));
    ASSERT_TRUE (content().getHelpPanel()->isVisible());

    const auto withHelp = displayArea();
    const auto helpBounds = content().getHelpPanel()->getBounds();
    EXPECT_NE (withHelp.getPixelAt (helpBounds.getCentreX(), helpBounds.getCentreY()),
               background.getPixelAt (helpBounds.getCentreX(), helpBounds.getCentreY()));
}

TEST_F (EditorWithoutOpenGL, ControlsTimersResizeAndReopeningWork)
{
    auto& decay = child<juce::Slider> (content(), "parDecay");
    decay.setValue (decay.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "parDecay"), 1.0f);

    // Host automation reaches its knob; animating asks the display for frames it cannot draw.
    setNormalisedValue (*processor, "parSpread", 0.25f);
    EditorBase::programMenuCallback (EditorBase::menuAnimated, &content());
    display().repaint();
    auto& spread = child<juce::Slider> (content(), "parSpread");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (spread.getValue() - 0.25) < 1.0e-6; }));

    // The editor's own timer brings the program name after a program change.
    processor->setCurrentProgram (20);
    auto& label = child<juce::Label> (content(), "programName");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return label.getText() == processor->getProgramName (20); }));

    editor->setSize (512, 600);
    EXPECT_EQ (processor->uiHeight, 600);
    EXPECT_EQ (content().getTransform(), juce::AffineTransform::scale (0.5f));
    pumpMessages (50);

    closeEditor();
    EXPECT_EQ (processor->getActiveEditor(), nullptr);

    openEditor();
    editor->setVisible (true);
    editor->addToDesktop (0);
    pumpMessages (100);
    EXPECT_EQ (processor->getActiveEditor(), editor.get());
    EXPECT_EQ (display().getCachedComponentImage(), nullptr);
    EXPECT_EQ (editor->getHeight(), 600);
}
} // namespace
