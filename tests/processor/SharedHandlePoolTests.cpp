#include "processor/SharedHandle.h"

#include <gtest/gtest.h>

namespace
{
using Pool = SharedHandlePool<int>;

/** Objects that count their deletions. */
struct Objects
{
    std::shared_ptr<int> make()
    {
        return { new int (0), [this] (int* p)
                 {
                     ++deleted;
                     delete p;
                 } };
    }

    int deleted = 0;
};

/** Takes a handle for a new object, keeps a copy of the object and drops the handle, then the
    copy: the handle is left holding the last reference. False when no handle was free. */
bool handOutAndDrop (Pool& pool, Objects& objects)
{
    const auto object = objects.make();
    SharedHandle<int>::Ptr handle (pool.take (object));

    if (handle == nullptr)
        return false;

    auto copy = handle->object;
    handle = nullptr;
    return true;
}
} // namespace

// Nobody empties the queue: take never lets go of an object. Once the queue is full, handles
// that still hold their last object stay out of use until every handle does, and take gives
// none; a release frees what waited and the pool hands out again.
TEST (SharedHandlePool, TakeNeverFreesAndFallsBackWhenTheQueueIsFull)
{
    Pool pool;
    Objects objects;
    int handedOut = 0;

    while (handOutAndDrop (pool, objects))
    {
        ++handedOut;
        ASSERT_EQ (objects.deleted, 0) << "after " << handedOut;
        ASSERT_LT (handedOut, 100);
    }

    // Every queue slot and every handle holds an object; the refused take's object is the
    // caller's own, and only it went.
    EXPECT_EQ (handedOut, 2 * Pool::poolSize);
    EXPECT_EQ (pool.getNumRetired(), Pool::poolSize);
    EXPECT_EQ (objects.deleted, 1);

    pool.releaseRetired();
    EXPECT_EQ (objects.deleted, 1 + Pool::poolSize);
    EXPECT_EQ (pool.getNumRetired(), 0);

    EXPECT_TRUE (handOutAndDrop (pool, objects));
    EXPECT_EQ (objects.deleted, 1 + Pool::poolSize);

    pool.releaseRetired();
    EXPECT_EQ (objects.deleted, 1 + 2 * Pool::poolSize);
}

// A handle someone holds keeps its object, whatever take does with the others.
TEST (SharedHandlePool, HeldHandlesKeepTheirObjects)
{
    Pool pool;
    Objects objects;
    const auto first = objects.make();
    SharedHandle<int>::Ptr held (pool.take (first));
    ASSERT_NE (held, nullptr);

    for (int i = 0; i < 3 * Pool::poolSize; ++i)
    {
        handOutAndDrop (pool, objects);
        pool.releaseRetired();
    }

    EXPECT_EQ (held->object, first);
}
