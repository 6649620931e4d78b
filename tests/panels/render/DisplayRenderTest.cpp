#include "editor/MainPanel.h"
#include "processor/AurelithAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace juce::gl;

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int panelWidth = 976;
constexpr int panelHeight = 402;

void pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

// Mean brightness (0 to 765) of a block of pixels given in fractions of the picture.
double meanBrightness (const juce::Image& image, float left, float top, float right, float bottom)
{
    const auto x0 = juce::roundToInt (left * (float) image.getWidth());
    const auto x1 = juce::roundToInt (right * (float) image.getWidth());
    const auto y0 = juce::roundToInt (top * (float) image.getHeight());
    const auto y1 = juce::roundToInt (bottom * (float) image.getHeight());
    double sum = 0.0;

    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }

    return sum / ((x1 - x0) * (y1 - y0));
}

// Replaces the picture left by an earlier run: a FileOutputStream appends to an existing file.
bool savePng (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (AURELITH_PANELS_TEST_OUTPUT).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The display's own test shaders: the real vertex text, and a fragment text that cannot compile.
const char* const realVertexShader =
#include "resources/display.vert"
    ;

const char* const brokenFragmentShader = "void main() { gl_FragColor = vec4(undeclared, 1.0); }";

struct PanelWithBrokenShader : public MainPanel
{
    explicit PanelWithBrokenShader (AurelithAudioProcessor& p) : MainPanel (p, realVertexShader, brokenFragmentShader) {}
};

// Notes, on the render thread, whether the display's set-up left a context current there.
struct PanelWatchingItsSetUp : public MainPanel
{
    using MainPanel::MainPanel;

    void newOpenGLContextCreated() override
    {
        MainPanel::newOpenGLContextCreated();
        contextLeftCurrent = juce::OpenGLHelpers::isContextActive();
        setUpDone = true;
    }

    std::atomic<bool> setUpDone { false }, contextLeftCurrent { false };
};

struct DisplayRender : public ::testing::Test
{
    void SetUp() override
    {
        processor.animateDisplay = false;

        // A picture with every mask but the ones a case moves fully open.
        setRawValue ("parDecay", 120.0f);
        setRawValue ("parLowCut", 0.0f);
        setRawValue ("parHighCut", 23000.0f);
        setRawValue ("parSpread", 0.5f);
        setRawValue ("parLowDamp", 0.0f);
        setRawValue ("parHighDamp", 0.0f);
        setRawValue ("parAurDelay", 0.0f);
    }

    void TearDown() override { closePanel(); }

    void setRawValue (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    template <typename PanelType = MainPanel>
    void openPanel()
    {
        panel = std::make_unique<PanelType> (processor);
        panel->setBounds (24, 24, panelWidth, panelHeight);
        window.setBounds (40, 40, panelWidth + 48, panelHeight + 48);
        window.addAndMakeVisible (*panel);
        window.addToDesktop (0);
        window.setVisible (true);
        pumpMessagesFor (300);
    }

    // As in the editor: the panel goes while its window still stands.
    void closePanel()
    {
        panel.reset();
        window.removeFromDesktop();
    }

    /** Renders one frame of the panel into an offscreen buffer on the GL thread and reads it back;
        an invalid image when the context never ran the request. */
    juce::Image renderFrame()
    {
        auto* context = juce::OpenGLContext::getContextAttachedTo (*panel);
        EXPECT_NE (context, nullptr);
        if (context == nullptr)
            return {};

        struct Result
        {
            juce::Image image { juce::Image::ARGB, panelWidth, panelHeight, true };
            std::atomic<bool> done { false };
            bool rendered = false;
        };

        auto result = std::make_shared<Result>();
        auto* target = panel.get();

        context->executeOnGLThread ([result, target] (juce::OpenGLContext& glContext) {
            juce::OpenGLFrameBuffer frameBuffer;

            if (frameBuffer.initialise (glContext, panelWidth, panelHeight) && frameBuffer.makeCurrentRenderingTarget())
            {
                glViewport (0, 0, panelWidth, panelHeight);
                glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
                glClear (GL_COLOR_BUFFER_BIT);
                target->renderOpenGL();

                juce::HeapBlock<juce::PixelARGB> pixels (panelWidth * panelHeight);
                if (frameBuffer.readPixels (pixels, { 0, 0, panelWidth, panelHeight }))
                {
                    const juce::Image::BitmapData data (result->image, juce::Image::BitmapData::writeOnly);

                    // OpenGL's rows run from the bottom up.
                    for (int y = 0; y < panelHeight; ++y)
                        for (int x = 0; x < panelWidth; ++x)
                        {
                            const auto& p = pixels[(panelHeight - 1 - y) * panelWidth + x];
                            data.setPixelColour (x, y, juce::Colour (p.getRed(), p.getGreen(), p.getBlue(), p.getAlpha()));
                        }

                    result->rendered = true;
                }

                frameBuffer.releaseAsRenderingTarget();
            }

            result->done = true;
        }, false);

        pumpMessagesUntil ([result] { return result->done.load(); }, 60000);
        EXPECT_TRUE (result->done.load()) << "the render thread never ran";
        EXPECT_TRUE (result->rendered) << "no offscreen buffer";
        return result->done.load() && result->rendered ? result->image : juce::Image();
    }

    AurelithAudioProcessor processor;
    juce::Component window;
    std::unique_ptr<MainPanel> panel;
};

TEST_F (DisplayRender, DrawsThePictureAndSavesAFrame)
{
    processor.animateDisplay = true;
    setRawValue ("parDecay", 4.0f);
    setRawValue ("parHighCut", 20000.0f);
    setRawValue ("parLowDamp", 0.5f);
    setRawValue ("parHighDamp", 0.5f);
    openPanel();
    pumpMessagesFor (300);

    EXPECT_TRUE (panel->isTimerRunning()) << "the context was created and started the timer";

    const auto frame = renderFrame();
    ASSERT_TRUE (frame.isValid());
    ASSERT_TRUE (savePng (frame, "display.png"));

    // Every pixel is drawn, and opaque.
    for (const auto point : { juce::Point<int> (0, 0), { panelWidth - 1, panelHeight - 1 }, { panelWidth / 2, panelHeight / 2 } })
        EXPECT_EQ (frame.getPixelAt (point.x, point.y).getAlpha(), 255);

    // The comb of early reflections lights the middle band at the left; the far right is tint only.
    const auto body = meanBrightness (frame, 0.0f, 0.4f, 0.25f, 0.6f);
    const auto tail = meanBrightness (frame, 0.85f, 0.4f, 1.0f, 0.6f);
    EXPECT_GT (body, tail + 20.0);

    // While animating, the picture moves from one frame to the next.
    pumpMessagesFor (100);
    const auto later = renderFrame();
    ASSERT_TRUE (later.isValid());
    int changed = 0;
    for (int y = 0; y < panelHeight; y += 8)
        for (int x = 0; x < panelWidth; x += 8)
            changed += frame.getPixelAt (x, y) != later.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 100);
}

TEST_F (DisplayRender, AHighCutDarkensTheTopRows)
{
    openPanel();

    setRawValue ("parHighCut", 23000.0f);
    const auto open = renderFrame();
    setRawValue ("parHighCut", 1000.0f);
    const auto cut = renderFrame();
    ASSERT_TRUE (open.isValid() && cut.isValid());

    // 1000 Hz: the top is dark down to 1 - (1000 / 23000)^0.25 - 0.3 = 0.24 of the height.
    EXPECT_GT (meanBrightness (open, 0.0f, 0.0f, 1.0f, 0.2f), meanBrightness (cut, 0.0f, 0.0f, 1.0f, 0.2f) + 5.0);
    EXPECT_NEAR (meanBrightness (open, 0.0f, 0.6f, 1.0f, 1.0f), meanBrightness (cut, 0.0f, 0.6f, 1.0f, 1.0f), 0.5)
        << "the bottom is untouched";

    setRawValue ("parLowCut", 1000.0f);
    const auto bothCut = renderFrame();
    ASSERT_TRUE (bothCut.isValid());
    EXPECT_GT (meanBrightness (cut, 0.0f, 0.8f, 1.0f, 1.0f), meanBrightness (bothCut, 0.0f, 0.8f, 1.0f, 1.0f) + 5.0)
        << "a low cut darkens the bottom rows";
}

TEST_F (DisplayRender, ALongerDecayWidensTheLitBody)
{
    openPanel();

    setRawValue ("parDecay", 0.1f);
    const auto shortDecay = renderFrame();
    setRawValue ("parDecay", 120.0f);
    const auto longDecay = renderFrame();
    ASSERT_TRUE (shortDecay.isValid() && longDecay.isValid());

    // Decay 0.1 s fades the body out at 0.13 of the width; 120 s lets it reach past the right edge.
    EXPECT_GT (meanBrightness (longDecay, 0.3f, 0.3f, 1.0f, 0.7f), meanBrightness (shortDecay, 0.3f, 0.3f, 1.0f, 0.7f) + 5.0);

    setRawValue ("parAurDelay", 1000.0f);
    const auto delayed = renderFrame();
    ASSERT_TRUE (delayed.isValid());
    EXPECT_LT (meanBrightness (delayed, 0.0f, 0.3f, 0.45f, 0.7f), meanBrightness (longDecay, 0.0f, 0.3f, 0.45f, 0.7f) - 5.0)
        << "an input delay of 1000 ms moves the body's left edge to the middle";
}

TEST_F (DisplayRender, AFrozenClockRedrawsTheSamePicture)
{
    openPanel();

    const auto first = renderFrame();
    pumpMessagesFor (100);
    const auto second = renderFrame();
    ASSERT_TRUE (first.isValid() && second.isValid());

    for (int y = 0; y < panelHeight; y += 4)
        for (int x = 0; x < panelWidth; x += 4)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (DisplayRender, ContinuesFromTheSameTimeAfterTheContextIsClosedAndCreatedAgain)
{
    processor.animateDisplay = true;
    openPanel();
    pumpMessagesFor (300);
    processor.animateDisplay = false;
    const auto before = renderFrame();

    // Hiding the panel closes its context; showing it creates a new one and builds the program again.
    panel->setVisible (false);
    pumpMessagesFor (200);
    panel->setVisible (true);
    pumpMessagesFor (300);

    const auto after = renderFrame();
    ASSERT_TRUE (before.isValid() && after.isValid());
    EXPECT_GT (meanBrightness (after, 0.0f, 0.4f, 0.25f, 0.6f), 30.0);

    for (int y = 0; y < panelHeight; y += 4)
        for (int x = 0; x < panelWidth; x += 4)
            ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y)) << x << ", " << y;
}

// Every instance's display shares JUCE's one render thread. A context left current there after its
// set-up is destroyed under it when that editor closes, and the thread's next switch to another
// instance's context then reads the freed one and crashes.
TEST_F (DisplayRender, SetUpLeavesNoContextCurrentOnTheRenderThread)
{
    openPanel<PanelWatchingItsSetUp>();
    const auto& watched = static_cast<const PanelWatchingItsSetUp&> (*panel);
    pumpMessagesUntil ([&watched] { return watched.setUpDone.load(); }, 60000);

    ASSERT_TRUE (watched.setUpDone.load()) << "the context was never created";
    EXPECT_FALSE (watched.contextLeftCurrent.load());
}

TEST_F (DisplayRender, AFailedShaderBuildDrawsNothing)
{
    openPanel<PanelWithBrokenShader>();

    const auto frame = renderFrame();
    ASSERT_TRUE (frame.isValid());
    for (int y = 0; y < panelHeight; y += 4)
        for (int x = 0; x < panelWidth; x += 4)
            ASSERT_EQ (frame.getPixelAt (x, y), juce::Colour (0x00000000)) << x << ", " << y;

    // The help panel still shows over the empty display.
    panel->infoPanel.showHelp ("MainPanel");
    panel->infoPanel.setVisible (true);
    pumpMessagesFor (100);
    EXPECT_TRUE (panel->infoPanel.isShowing());
}

} // namespace
