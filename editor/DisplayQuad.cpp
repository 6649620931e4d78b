/*
 * Draws each vertex/index buffer pair the quad owns, which is one pair as constructed. For each
 * pair it binds both buffers, points the position and texture-coordinate attributes into the
 * interleaved QuadVertex data, draws indexed triangles, and disables the attribute arrays again.
 * Attributes that the program lacks are skipped.
 */
#include "editor/DisplayQuad.h"

#include "editor/DisplayAttributes.h"

using namespace juce::gl;

namespace
{
// Both attributes are interleaved in one QuadVertex, so they share one stride.
constexpr GLsizei vertexStride = sizeof (QuadVertex);
// Byte offset of the texture coordinate within a vertex, passed as a pointer because a buffer is
// bound.
const void* const textureCoordOffset = reinterpret_cast<const void*> (offsetof (QuadVertex, textureCoord));
} // namespace

DisplayQuad::DisplayQuad()
{
    buffers.add (new QuadBuffers());
}

DisplayQuad::~DisplayQuad() = default;

void DisplayQuad::draw (DisplayAttributes& attributes)
{
    for (auto* pair : buffers)
    {
        glBindBuffer (GL_ARRAY_BUFFER, pair->vertexBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, pair->indexBuffer);

        if (attributes.position != nullptr)
        {
            const auto location = attributes.position->attributeID;
            // Three floats at offset 0 of each vertex; the null pointer is an offset into the
            // bound array buffer.
            glVertexAttribPointer (location, 3, GL_FLOAT, GL_FALSE, vertexStride, nullptr);
            glEnableVertexAttribArray (location);
        }

        if (attributes.textureCoordIn != nullptr)
        {
            const auto location = attributes.textureCoordIn->attributeID;
            glVertexAttribPointer (location, 2, GL_FLOAT, GL_FALSE, vertexStride, textureCoordOffset);
            glEnableVertexAttribArray (location);
        }

        // Indices come from the bound element buffer, starting at offset 0.
        glDrawElements (GL_TRIANGLES, pair->numIndices, GL_UNSIGNED_INT, nullptr);

        // Disabling the arrays after each draw keeps them from staying enabled for other drawing
        // in the same context.
        if (attributes.position != nullptr)
            glDisableVertexAttribArray (attributes.position->attributeID);

        if (attributes.textureCoordIn != nullptr)
            glDisableVertexAttribArray (attributes.textureCoordIn->attributeID);
    }
}
