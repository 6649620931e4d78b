#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

/** The display program's uniforms; an entry is null when the program has no active uniform of that name. */
struct DisplayUniforms
{
    explicit DisplayUniforms (juce::OpenGLShaderProgram& program);

    /** The values the picture is drawn with, taken from the raw parameter values. */
    struct Values
    {
        float ticker = 0.0f;
        float decaySpread[2] {};
        float filters[2] {};
        float dampingLH[2] {};
        float delay = 0.0f;
    };

    /** A parameter that the tree does not hold takes a fixed fallback. */
    static Values computeValues (const juce::AudioProcessorValueTreeState& parameters, double animationTime);

    /** Sets every uniform that the program has. */
    void apply (const Values& values) const;

    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> clipped;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> ticker;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> decaySpread;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> filters;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> dampingLH;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> delay;
};
