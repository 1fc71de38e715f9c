#pragma once

#include <cstdint>
#include <vector>

/** A vertex of the lit meshes (groove strip, disc body, spindle, room box): position and
    normal, metres.
*/
struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
};

/** A vertex of the disc model: position, then the disc values the heat map colours by
    (excursion, width, velocity, land).
*/
struct CoarseVertex
{
    float x, y, z;
    float excursion, width, velocity, land;
};

/** A vertex of the label: position, normal and texture coordinates. */
struct TexturedVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

static_assert (sizeof (MeshVertex) == 24 && sizeof (CoarseVertex) == 28 && sizeof (TexturedVertex) == 32,
               "the attribute sets read tightly packed floats");

/** One mesh's vertices and triangle indices on the CPU side, as a builder leaves them.

    The arrays are standard vectors so that a reservation that cannot be met is reported to the
    builder (as an exception it catches) rather than leaving a null block behind. The index
    count that a draw may use is the size of this buffer's own index array: it travels with the
    vertices it belongs to.
*/
template <typename Vertex>
struct MeshBuffer
{
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    bool dirty = false; // published and not yet handed to the reader; only its holder touches it

    int getIndexCount() const noexcept { return (int) indices.size(); }

    void clear() noexcept
    {
        vertices.clear();
        indices.clear();
    }

    /** Empties both arrays and gives their memory back. */
    void freeMemory() noexcept
    {
        std::vector<Vertex>().swap (vertices);
        std::vector<std::uint32_t>().swap (indices);
    }
};
