/*
 * Moves a mesh from the builder's hand-over into two GL buffer objects and draws it as indexed
 * triangles. A draw binds both buffers, pulls in whatever has been published, then renders with
 * the index count stored at that upload, so a draw with nothing new repeats the last mesh.
 */
#include "GlMesh.h"

using namespace juce::gl;

template <typename Vertex>
GlMesh<Vertex>::GlMesh()
{
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
}

template <typename Vertex>
GlMesh<Vertex>::~GlMesh()
{
    glDeleteBuffers (1, &indexBuffer);
    glDeleteBuffers (1, &vertexBuffer);
}

template <typename Vertex>
bool GlMesh<Vertex>::upload()
{
    auto* buffer = handOver.take();

    if (buffer == nullptr)
        return false;

    // An empty mesh also gives the old storage back.
    const auto hasVertices = ! buffer->vertices.empty() && ! buffer->indices.empty();
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER,
                  hasVertices ? (GLsizeiptr) (buffer->vertices.size() * sizeof (Vertex)) : 0,
                  hasVertices ? buffer->vertices.data() : nullptr,
                  GL_STATIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER,
                  hasVertices ? (GLsizeiptr) (buffer->indices.size() * sizeof (std::uint32_t)) : 0,
                  hasVertices ? buffer->indices.data() : nullptr,
                  GL_STATIC_DRAW);

    // Taken before the memory is freed below, which would make the count zero; by then
    // glBufferData has copied both arrays.
    indexCount = hasVertices ? buffer->getIndexCount() : 0;
    buffer->freeMemory();
    return true;
}

template <typename Vertex>
void GlMesh<Vertex>::draw (const Attributes& attributes)
{
    jassert (attributes.getStride() == (int) sizeof (Vertex));
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    upload();

    if (indexCount <= 0)
        return;

    attributes.enable();
    // The null pointer means byte offset zero in the bound index buffer, not client memory.
    glDrawElements (GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    attributes.disable();
}

template class GlMesh<MeshVertex>;
template class GlMesh<CoarseVertex>;
template class GlMesh<TexturedVertex>;
