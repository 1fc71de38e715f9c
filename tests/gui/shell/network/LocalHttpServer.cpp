#include "LocalHttpServer.h"

#include <csignal>

namespace
{
constexpr int pollMs = 20;
constexpr int maxPolls = 1500; // 30 s: no test waits that long for the server
constexpr size_t maxEndlessBytes = 64 << 20;
} // namespace

LocalHttpServer::LocalHttpServer (Answer answerToGive)
    : juce::Thread ("test http server")
    , answer (std::move (answerToGive))
{
    // A client that hangs up mid-body must fail the write, not end the test process.
    std::signal (SIGPIPE, SIG_IGN);

    listener.createListener (0, "127.0.0.1");
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    listener.close();
    stopThread (10000);
}

juce::URL LocalHttpServer::getUrl (const juce::String& path) const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path);
}

int LocalHttpServer::findClosedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr || threadShouldExit())
            break;

        serve (*client);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& client)
{
    std::string request;
    char buffer[4096];

    for (int polls = 0; polls < maxPolls && request.find ("\r\n\r\n") == std::string::npos && ! threadShouldExit(); ++polls)
    {
        if (client.waitUntilReady (true, pollMs) != 1)
            continue;

        const auto got = client.read (buffer, sizeof (buffer), false);

        if (got <= 0)
            return;

        request.append (buffer, (size_t) got);
    }

    ++requests;

    const auto send = [&client] (const std::string& text)
    { return client.write (text.data(), (int) text.size()) == (int) text.size(); };

    switch (answer.behaviour)
    {
        case Behaviour::answer:
            send ("HTTP/1.1 " + std::to_string (answer.status) + " Answer\r\nContent-Length: " + std::to_string (answer.body.size())
                  + "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n" + answer.body);
            break;

        case Behaviour::silent:
            // Until the client hangs up (readable with nothing to read) or the server stops.
            for (int polls = 0; polls < maxPolls && ! threadShouldExit(); ++polls)
                if (client.waitUntilReady (true, pollMs) != 0 && client.read (buffer, sizeof (buffer), false) <= 0)
                    break;
            break;

        case Behaviour::endless:
        {
            if (! send ("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                break;

            const std::string chunk (4096, 'x');

            for (size_t sent = 0; sent < maxEndlessBytes && ! threadShouldExit(); sent += chunk.size())
                if (client.waitUntilReady (false, 1000) != 1 || ! send (chunk))
                    break;
            break;
        }
    }

    client.close();
}
