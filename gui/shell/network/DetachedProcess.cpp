#include "gui/shell/network/DetachedProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

bool DetachedProcess::start (const juce::StringArray& command)
{
    if (command.isEmpty() || command[0].isEmpty())
        return false;

    // Everything the children use is made before the fork: after it, only calls that are
    // safe in the child of a process with threads.
    std::vector<char*> arguments;

    for (const auto& argument : command)
        arguments.push_back (const_cast<char*> (argument.toRawUTF8()));

    arguments.push_back (nullptr);

    // The program's failure to start comes back through a pipe that a successful exec closes.
    int failure[2];

    if (pipe2 (failure, O_CLOEXEC) != 0)
        return false;

    const auto middle = fork();

    const auto reportFailure = [&failure]
    {
        const char failed = 1;
        [[maybe_unused]] const auto written = write (failure[1], &failed, 1);
    };

    if (middle == 0)
    {
        setsid();
        const auto program = fork();

        if (program == 0)
        {
            if (const auto nowhere = open ("/dev/null", O_RDWR); nowhere >= 0)
                for (const auto stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
                    dup2 (nowhere, stream);

            execvp (arguments[0], arguments.data());
            reportFailure();
            _exit (127);
        }

        if (program < 0)
            reportFailure();

        _exit (0);
    }

    close (failure[1]);
    auto started = middle > 0;

    if (started)
    {
        int status = 0;

        while (waitpid (middle, &status, 0) < 0 && errno == EINTR)
        {
        }

        // End of file: the exec closed the program's copy of the pipe.
        char failed = 0;
        ssize_t count = 0;

        while ((count = read (failure[0], &failed, 1)) < 0 && errno == EINTR)
        {
        }

        started = count == 0;
    }

    close (failure[0]);
    return started;
}
