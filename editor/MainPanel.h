#pragma once

#include "editor/InfoPanel.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>

class AurelithAudioProcessor;
struct DisplayAttributes;
struct DisplayQuad;
struct DisplayUniforms;

/** The animated display: an OpenGL picture of the reverb drawn from the current parameter
    values, with the help panel painted over it. */
class MainPanel : public juce::Component,
                  public juce::OpenGLRenderer,
                  public juce::Timer
{
public:
    explicit MainPanel (AurelithAudioProcessor& p);
    ~MainPanel() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;

    /** Advances the animation clock by the time since lastRenderTime, at most 50 ms, and only
        while animating; lastRenderTime always moves on to now. */
    static double advanceAnimationTime (double animationTime, juce::uint32& lastRenderTime,
                                        juce::uint32 now, bool animating) noexcept;

private:
    void buildDisplayShader();
    bool isAnimating() const noexcept;

    AurelithAudioProcessor& processor;
    const char* const vertexShaderText;
    const char* const fragmentShaderText;
    juce::uint32 lastRenderTime;
    double animationTime = 0.0;

public:
    InfoPanel infoPanel;

protected:
    /** A panel that builds its program from other shader texts; the texts must outlive it. */
    MainPanel (AurelithAudioProcessor& p, const char* vertexText, const char* fragmentText);

private:
    juce::OpenGLContext openGLContext;
    juce::OwnedArray<juce::OpenGLShaderProgram> shaders;
    std::unique_ptr<DisplayQuad> quad;
    std::unique_ptr<DisplayAttributes> attributes;
    std::unique_ptr<DisplayUniforms> uniforms;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
