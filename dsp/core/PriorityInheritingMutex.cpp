#include "dsp/core/PriorityInheritingMutex.h"

PriorityInheritingMutex::PriorityInheritingMutex() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);

    // Where the system offers no inheritance the mutex is a plain one.
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init (&mutex, &attributes);
    pthread_mutexattr_destroy (&attributes);
}

PriorityInheritingMutex::~PriorityInheritingMutex() { pthread_mutex_destroy (&mutex); }
