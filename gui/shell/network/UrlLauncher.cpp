#include "gui/shell/network/UrlLauncher.h"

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

    return url.launchInDefaultBrowser();
}

UrlLauncher::ScopedOpener::ScopedOpener (Opener opener)
    : previous (std::exchange (currentOpener(), std::move (opener)))
{
}

UrlLauncher::ScopedOpener::~ScopedOpener()
{
    currentOpener() = std::move (previous);
}
