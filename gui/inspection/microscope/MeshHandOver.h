#pragma once

#include "MeshBuffer.h"

#include <atomic>

/** Hands a mesh from the thread that builds it to the thread that draws it, without either
    waiting: three buffers, of which the builder holds one (the writer), the drawer one (the
    reader), and the third lies in the middle. Each side only ever swaps its own buffer with
    the middle one, by one atomic exchange; the dirty flag tells the reader whether the buffer
    it received is new.

    One builder thread and one reader thread at a time.
*/
template <typename Vertex>
class MeshHandOver
{
public:
    MeshHandOver() = default;
    MeshHandOver (const MeshHandOver&) = delete;
    MeshHandOver& operator= (const MeshHandOver&) = delete;

    /** Builder side: the buffer to fill. */
    MeshBuffer<Vertex>& getWriter() noexcept { return *writer; }

    /** Builder side: makes the writer's contents the newest mesh. The buffer the builder gets
        back in exchange is either one the reader has finished with or an older mesh the reader
        never took; either way its memory is given back now rather than held until the next
        build.
    */
    void publish() noexcept
    {
        writer->dirty = true;
        writer = middle.exchange (writer, std::memory_order_acq_rel);
        writer->freeMemory();
    }

    /** Reader side: the newest published buffer when there is one the reader has not had
        yet, else nullptr. The returned buffer stays the reader's until its next take.
    */
    MeshBuffer<Vertex>* take() noexcept
    {
        reader->dirty = false;
        reader = middle.exchange (reader, std::memory_order_acq_rel);
        return reader->dirty ? reader : nullptr;
    }

private:
    MeshBuffer<Vertex> slots[3];
    MeshBuffer<Vertex>* writer = &slots[0];
    std::atomic<MeshBuffer<Vertex>*> middle { &slots[1] };
    MeshBuffer<Vertex>* reader = &slots[2];
};
