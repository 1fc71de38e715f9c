#pragma once

/** Process-wide resources that outlive single processors and go with the last one.

    Any layer registers the function that frees its resource, typically when it builds it;
    the processor base runs every registered function when the last processor instance of the
    process is destroyed, under its instance-registry lock. Each function runs once and is
    then forgotten, so a resource built again afterwards registers again. The list has a lock
    of its own that nothing else is taken under, so registering is safe inside any other lock.
*/
class LastInstanceRelease
{
public:
    using Function = void (*)();

    /** Adds the function unless it is registered already. Any thread. */
    static void add (Function release);

    /** Runs and forgets the registered functions, the newest first. */
    static void runAll();

    /** How many functions wait to run. */
    static int getNumPending();
};
