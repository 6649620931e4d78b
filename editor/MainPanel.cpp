#include "editor/MainPanel.h"

#include "editor/DisplayAttributes.h"
#include "editor/DisplayQuad.h"
#include "editor/DisplayUniforms.h"
#include "editor/OpenGLProbe.h"
#include "processor/AurelithAudioProcessor.h"

using namespace juce::gl;

namespace
{
constexpr int timerIntervalMs = 50;
constexpr juce::uint32 maxAnimationStepMs = 50;

const char* const displayVertexShader =
#include "resources/display.vert"
    ;

const char* const displayFragmentShader =
#include "resources/display.frag"
    ;
} // namespace

MainPanel::MainPanel (AurelithAudioProcessor& p)
    : MainPanel (p, displayVertexShader, displayFragmentShader)
{
}

MainPanel::MainPanel (AurelithAudioProcessor& p, const char* vertexText, const char* fragmentText)
    : processor (p),
      vertexShaderText (vertexText),
      fragmentShaderText (fragmentText),
      lastRenderTime (juce::Time::getMillisecondCounter())
{
    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);

    addAndMakeVisible (infoPanel);
    infoPanel.setBounds (24, 24, 928, 354);
    infoPanel.setVisible (false);
    infoPanel.setInterceptsMouseClicks (false, false);
    infoPanel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xc0000020));

    openGLContext.setRenderer (this);

    // Without a display or a context to draw with, the panel stays a bare component: the
    // editor's background shows through it and the rest of the editor works as ever.
    if (OpenGLProbe::canCreateContext())
        openGLContext.attachTo (*this);

    openGLContext.setContinuousRepainting (false);
}

MainPanel::~MainPanel()
{
    openGLContext.detach();
}

void MainPanel::newOpenGLContextCreated()
{
    buildDisplayShader();
    openGLContext.setSwapInterval (0);
    startTimer (timerIntervalMs);

    // JUCE 7.0.5 leaves a context it has just created current on its render thread, which every
    // instance's display shares, whenever that frame gives up waiting for the message thread. When
    // this editor then closes, the message thread destroys the context while the render thread
    // still holds it as current, and the thread's next context switch (for another instance's
    // display) reads the freed context inside Mesa's GLX and crashes. Releasing it here leaves
    // nothing current on the render thread between frames; JUCE makes it current again before
    // drawing.
    juce::OpenGLContext::deactivateCurrentContext();
}

void MainPanel::buildDisplayShader()
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (openGLContext);

    if (! program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShaderText))
        || ! program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShaderText))
        || ! program->link())
        return;

    auto* linked = shaders.add (program.release());
    linked->use();

    quad = std::make_unique<DisplayQuad>();
    attributes = std::make_unique<DisplayAttributes> (*linked);
    uniforms = std::make_unique<DisplayUniforms> (*linked);
}

double MainPanel::advanceAnimationTime (double animationTime, juce::uint32& lastRenderTime,
                                        juce::uint32 now, bool animating) noexcept
{
    // Unsigned arithmetic keeps the step right when the millisecond counter wraps around.
    const auto elapsed = now - lastRenderTime;
    lastRenderTime = now;

    if (! animating)
        return animationTime;

    return animationTime + static_cast<double> (std::min (elapsed, maxAnimationStepMs)) * static_cast<double> (0.001f);
}

void MainPanel::renderOpenGL()
{
    animationTime = advanceAnimationTime (animationTime, lastRenderTime, juce::Time::getMillisecondCounter(),
                                          isAnimating());

    if (shaders.isEmpty())
        return;

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    shaders.getFirst()->use();

    if (uniforms != nullptr)
        uniforms->apply (DisplayUniforms::computeValues (processor.parameters, animationTime));

    if (quad != nullptr && attributes != nullptr)
        quad->draw (*attributes);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MainPanel::openGLContextClosing()
{
    shaders.clear();
    quad.reset();
    attributes.reset();
    uniforms.reset();
}

void MainPanel::timerCallback()
{
    if (isAnimating())
        repaint();
}

bool MainPanel::isAnimating() const noexcept
{
    return static_cast<bool> (processor.animateDisplay);
}
