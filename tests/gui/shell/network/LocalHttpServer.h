#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

/** An HTTP server of the test's own on 127.0.0.1, on a port the system picks. It serves one
    connection at a time, always with the same answer, and stops by itself: every wait is
    bounded, and it ends with the object.
*/
class LocalHttpServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        answer, // the status line, the headers and the body, then the connection closes
        silent, // takes the request and says nothing until the client or the server goes
        endless // a 200 answer whose body does not end while the client reads
    };

    struct Answer
    {
        Behaviour behaviour = Behaviour::answer;
        int status = 200;
        std::string body;
        std::string extraHeaders; // each ending in "\r\n"
    };

    explicit LocalHttpServer (Answer);
    ~LocalHttpServer() override;

    juce::URL getUrl (const juce::String& path = "/api/version.php") const;

    /** Requests whose header arrived so far. */
    int getRequestCount() const noexcept { return requests; }

    /** A port on 127.0.0.1 where nothing listens: connections to it are refused. */
    static int findClosedPort();

private:
    void run() override;
    void serve (juce::StreamingSocket&);

    const Answer answer;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
};
