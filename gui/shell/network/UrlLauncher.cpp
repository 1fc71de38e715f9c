#include "gui/shell/network/UrlLauncher.h"

#include "gui/shell/network/DetachedProcess.h"

#include <utility>

namespace
{
UrlLauncher::Opener& currentOpener()
{
    static UrlLauncher::Opener opener;
    return opener;
}
} // namespace

bool UrlLauncher::open (const juce::URL& url)
{
    if (const auto& opener = currentOpener())
        return opener (url);

    // JUCE's own launch leaves its shell for the host to reap; the address is one argument.
    return DetachedProcess::start ({ "xdg-open", url.toString (true) });
}

UrlLauncher::ScopedOpener::ScopedOpener (Opener opener)
    : previous (std::exchange (currentOpener(), std::move (opener)))
{
}

UrlLauncher::ScopedOpener::~ScopedOpener()
{
    currentOpener() = std::move (previous);
}
