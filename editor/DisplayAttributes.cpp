/*
 * Looks up the position and textureCoordIn attributes in a linked program, leaving a pointer null
 * when the attribute is absent or not active.
 */
#include "editor/DisplayAttributes.h"

using namespace juce::gl;

namespace
{
std::unique_ptr<juce::OpenGLShaderProgram::Attribute> findAttribute (juce::OpenGLShaderProgram& program, const char* name)
{
    // A negative location means the name is not an active attribute; this needs the program's
    // context to be current.
    if (glGetAttribLocation (program.getProgramID(), name) < 0)
        return nullptr;

    return std::make_unique<juce::OpenGLShaderProgram::Attribute> (program, name);
}
} // namespace

DisplayAttributes::DisplayAttributes (juce::OpenGLShaderProgram& program)
    : position (findAttribute (program, "position")),
      textureCoordIn (findAttribute (program, "textureCoordIn"))
{
}
