#include <gtest/gtest.h>

#include "common/Watchdog.h"
#include "gui/inspection/microscope/MeshHandOver.h"

#include <thread>

namespace
{
using HandOver = MeshHandOver<MeshVertex>;

/** Fills the writer with a mesh that carries its generation in every vertex and index count. */
void publishGeneration (HandOver& handOver, int generation)
{
    auto& writer = handOver.getWriter();
    writer.clear();

    for (int i = 0; i < 4 * generation; ++i)
        writer.vertices.push_back ({ (float) generation, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f });

    for (int i = 0; i < 3 * generation; ++i)
        writer.indices.push_back ((std::uint32_t) (i % (4 * generation)));

    handOver.publish();
}

/** The generation a buffer holds, or -1 when its vertices and indices disagree. */
int generationOf (const MeshBuffer<MeshVertex>& buffer)
{
    const auto generation = buffer.vertices.empty() ? 0 : (int) buffer.vertices.front().x;

    if (buffer.vertices.size() != (size_t) (4 * generation) || buffer.getIndexCount() != 3 * generation)
        return -1;

    for (const auto& v : buffer.vertices)
        if ((int) v.x != generation)
            return -1;

    return generation;
}
} // namespace

TEST (MeshHandOver, TheReaderGetsTheNewestMeshOnce)
{
    HandOver handOver;
    EXPECT_EQ (handOver.take(), nullptr); // nothing built yet

    publishGeneration (handOver, 1);
    auto* taken = handOver.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (generationOf (*taken), 1);
    EXPECT_EQ (handOver.take(), nullptr); // the same mesh is not handed over twice

    // Two builds before the reader looks: it gets the newer.
    publishGeneration (handOver, 2);
    publishGeneration (handOver, 3);
    taken = handOver.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (generationOf (*taken), 3);
    EXPECT_EQ (handOver.take(), nullptr);

    // An empty mesh is a mesh too: the reader is told to draw nothing.
    publishGeneration (handOver, 0);
    taken = handOver.take();
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->getIndexCount(), 0);

    // The builder never keeps a whole mesh it no longer needs.
    publishGeneration (handOver, 5);
    publishGeneration (handOver, 6);
    EXPECT_EQ (handOver.getWriter().vertices.capacity(), 0u);
}

TEST (MeshHandOver, BuildsRacingDrawsHandOverWholeMeshesInOrder)
{
    // The builder publishes generations 1..n as fast as it can while the reader takes; every
    // mesh the reader gets must be whole (vertices and index count of one generation), newer
    // than the one before, and the last one must arrive.
    constexpr int generations = 3000;
    const Watchdog watchdog;
    HandOver handOver;
    std::atomic<bool> built { false };

    std::thread builder ([&]
                         {
                             for (int g = 1; g <= generations; ++g)
                                 publishGeneration (handOver, g);
                             built = true; });

    auto last = 0, taken = 0, broken = 0, outOfOrder = 0;

    for (;;)
    {
        // Read before taking: once the builder is done, this take sees its last mesh.
        const auto done = built.load();

        if (auto* buffer = handOver.take())
        {
            const auto generation = generationOf (*buffer);
            broken += generation < 0 ? 1 : 0;
            outOfOrder += generation <= last ? 1 : 0;
            last = std::max (last, generation);
            ++taken;
            buffer->freeMemory();
        }

        if (done)
            break;
    }

    builder.join();
    EXPECT_EQ (broken, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (last, generations);
    EXPECT_GT (taken, 1);
}
