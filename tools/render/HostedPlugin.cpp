#include "HostedPlugin.h"

#include "Vst2HostedPlugin.h"
#include "Vst3HostedPlugin.h"

namespace juce
{
// JUCE's step of its message loop; the modal loops that would wrap it are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

std::unique_ptr<HostedPlugin> HostedPlugin::load (Format format, const juce::File& path, juce::String& error)
{
    if (! path.exists())
    {
        error = "No plug-in at " + path.getFullPathName();
        return {};
    }

    if (format == Format::vst2)
        return Vst2HostedPlugin::load (path, error);

    return Vst3HostedPlugin::load (path, error);
}

int HostedPlugin::findParameter (const juce::String& key)
{
    const auto trimmed = key.trim();

    if (trimmed.isEmpty())
        return -1;

    const auto numParameters = getNumParameters();

    if (trimmed.containsOnly ("0123456789"))
    {
        const auto index = trimmed.getIntValue();
        return index < numParameters ? index : -1;
    }

    for (int i = 0; i < numParameters; ++i)
        if (hasParameterId (i, trimmed))
            return i;

    const auto squeezed = trimmed.removeCharacters (" ");

    for (int i = 0; i < numParameters; ++i)
        if (getParameterName (i).removeCharacters (" ").equalsIgnoreCase (squeezed))
            return i;

    return -1;
}

void HostedPlugin::idle()
{
    // A source that never runs dry is cut off, so the turn always ends.
    constexpr int maxMessages = 1000;

    for (int i = 0; i < maxMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
