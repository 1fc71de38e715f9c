#pragma once

#include "HostedPlugin.h"

#include <atomic>
#include <cmath>
#include <thread>

/** The host's audio thread: blocks of a steady tone, one after another, until it stops. */
class HostAudioThread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit HostAudioThread (HostedPlugin& pluginToRun)
        : plugin (pluginToRun)
    {
        plugin.prepare (sampleRate, blockSize);
        thread = std::thread ([this]
                              { run(); });
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const noexcept { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::int64 frame = 0;

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++frame)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * (double) frame + c));

            plugin.process (buffer);
            ++blocks;

            // Paced a little like a device, so the message thread gets its share of the machine.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    HostedPlugin& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
