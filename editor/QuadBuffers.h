#pragma once

#include <juce_opengl/juce_opengl.h>

/** One vertex of the display's quad: clip-space position, then texture coordinates. */
struct QuadVertex
{
    float position[3];
    float textureCoord[2];
};

static_assert (sizeof (QuadVertex) == 20, "the vertex buffer's stride is 20 bytes");

/** Appends the full-viewport quad: four vertices, top-left at texture (0, 0), and six indices. */
void fillQuadGeometry (juce::Array<QuadVertex>& vertices, juce::Array<juce::uint32>& indices);

/** A vertex buffer and an index buffer holding the quad; the context must be current. */
struct QuadBuffers
{
    QuadBuffers();
    ~QuadBuffers();

    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int numIndices = 0;

    JUCE_DECLARE_NON_COPYABLE (QuadBuffers)
};
