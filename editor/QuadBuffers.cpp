/*
 * Builds the display's full-viewport quad on the CPU and uploads it to the current context as two
 * static buffers, which the destructor deletes. fillQuadGeometry fills the arrays, and each upload
 * takes its size from the array's count times its element size.
 */
#include "editor/QuadBuffers.h"

using namespace juce::gl;

void fillQuadGeometry (juce::Array<QuadVertex>& vertices, juce::Array<juce::uint32>& indices)
{
    vertices.add (QuadVertex { { -1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f } });
    vertices.add (QuadVertex { { 1.0f, 1.0f, 1.0f }, { 1.0f, 0.0f } });
    vertices.add (QuadVertex { { 1.0f, -1.0f, 1.0f }, { 1.0f, 1.0f } });
    vertices.add (QuadVertex { { -1.0f, -1.0f, 1.0f }, { 0.0f, 1.0f } });

    // Two triangles, 0-1-2 and 2-3-0, share the diagonal from vertex 0 to vertex 2 and together
    // cover the quad.
    for (auto index : { 0u, 1u, 2u, 2u, 3u, 0u })
        indices.add (index);
}

QuadBuffers::QuadBuffers()
{
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);

    juce::Array<QuadVertex> vertices;
    juce::Array<juce::uint32> indices;
    fillQuadGeometry (vertices, indices);

    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (sizeof (QuadVertex) * static_cast<size_t> (vertices.size())),
                  vertices.getRawDataPointer(), GL_STATIC_DRAW);

    // Taken from the array rather than fixed, so it stays equal to the six indices uploaded below.
    numIndices = indices.size();

    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr> (sizeof (juce::uint32) * static_cast<size_t> (indices.size())),
                  indices.getRawDataPointer(), GL_STATIC_DRAW);
}

QuadBuffers::~QuadBuffers()
{
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
}
