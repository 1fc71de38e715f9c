#pragma once

#include <sys/resource.h>

#include <csignal>

/** While it lives, every write of file content in this process fails, as on a full disk or a
    read-only folder: creating and removing files still works, writing a byte does not. Unlike a
    read-only folder this also holds for root.
*/
class FailingWrites
{
public:
    FailingWrites()
    {
        ::getrlimit (RLIMIT_FSIZE, &previousLimit);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previousLimit;
        limit.rlim_cur = 0;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FailingWrites()
    {
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previousLimit {};
    void (*previousHandler) (int) = SIG_DFL;

    FailingWrites (const FailingWrites&) = delete;
    FailingWrites& operator= (const FailingWrites&) = delete;
};
