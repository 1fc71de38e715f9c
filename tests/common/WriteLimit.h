#pragma once

#include <sys/resource.h>

#include <csignal>

/** While it lives, no file of this process grows past the limit: a write that would take it
    further fails, as on a full disk. A runaway unpack cannot fill the disk, and one that
    writes more than it should fails for that instead of for the reason a test expects.
*/
class WriteLimit
{
public:
    explicit WriteLimit (rlim_t maxFileBytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previousLimit);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previousLimit;
        limit.rlim_cur = maxFileBytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~WriteLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previousLimit {};
    void (*previousHandler) (int) = SIG_DFL;

    WriteLimit (const WriteLimit&) = delete;
    WriteLimit& operator= (const WriteLimit&) = delete;
};
