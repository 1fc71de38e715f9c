#pragma once

#include "Attributes.h"
#include "MeshHandOver.h"

/** One of the microscope's meshes on the GPU: a vertex and an index buffer object, filled from
    the newest buffer that a builder has published through the mesh's hand-over.

    The builder (any one thread) fills getWriter() and calls publish(); the GL thread's draw
    uploads what was published since its last draw, once, and frees the CPU copy. The number
    of indices drawn is always that of the buffer last uploaded, so a later build can never
    make a draw read past the index buffer. Construction, upload, draw and destruction run on
    the GL thread with the context current.
*/
template <typename Vertex>
class GlMesh
{
public:
    GlMesh();
    ~GlMesh();

    GlMesh (const GlMesh&) = delete;
    GlMesh& operator= (const GlMesh&) = delete;

    /** Builder side. */
    MeshBuffer<Vertex>& getWriter() noexcept { return handOver.getWriter(); }
    void publish() noexcept { handOver.publish(); }

    /** Takes the newest published buffer into the GL buffers; an empty one leaves nothing to
        draw. False when nothing new was published since the last upload.
    */
    bool upload();

    /** Uploads what is new, then draws the triangles with the attribute set. */
    void draw (const Attributes&);

    /** Indices the next draw renders: those of the last upload. */
    int getIndexCount() const noexcept { return indexCount; }

private:
    MeshHandOver<Vertex> handOver;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    int indexCount = 0;
};

extern template class GlMesh<MeshVertex>;
extern template class GlMesh<CoarseVertex>;
extern template class GlMesh<TexturedVertex>;
