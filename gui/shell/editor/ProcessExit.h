#pragma once

/** What the editors do when a host ends its process with an editor open.

    A host may call exit() with an editor open, from its own code or through Xlib's default
    error handler. exit() runs the process's exit handlers, newest first, and they destroy the
    static objects of JUCE and of every library, while the plug-in's message thread may still
    run the editors' ticks and a thread of ours may still be loading a library (whose
    constructors register handlers that exit() then runs under the loader's feet).

    The exit begins for the editors when the process's main thread, having opened an editor,
    calls exit(): its thread-exit functions, among them one of ours, run before any exit handler. On any other
    thread it begins in an exit handler registered when the first editor opened, before the
    statics that existed by then go. Then, once:
      - the guards run (each waits for work that must not overlap the exit handlers);
      - hasBegun() turns true: the editors' clocks and ticks stop;
      - the plug-in's message thread, when another thread than the exiting one runs it, is
        held for good in a message of its own: nothing queued for it runs any more.

    A watched thread other than the main thread runs the guards when it ends, as it may be
    ending the process: a guard must be harmless at a thread's end.
*/
namespace ProcessExit
{
using Guard = void (*)();

/** Call on the thread that opens an editor: watches this thread and the process. */
void watch();

/** Adds a guard, once however often it is added; a few at most. */
void addGuard (Guard guard);

/** Whether the process has begun to exit. */
bool hasBegun() noexcept;
} // namespace ProcessExit
