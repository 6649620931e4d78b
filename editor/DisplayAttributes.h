#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** The display program's vertex attributes; an entry is null when the program lacks it. */
struct DisplayAttributes
{
    explicit DisplayAttributes (juce::OpenGLShaderProgram& program);

    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> position;
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> textureCoordIn;
};
