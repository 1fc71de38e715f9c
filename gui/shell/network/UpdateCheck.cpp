/*
 * Builds the request for the newest version, judges the form of the reply and compares two
 * versions. An address goes through makeRequestUrl, which puts the URL together from checked
 * pieces or returns an empty one. isVersionText accepts or refuses a reply, and compareVersions
 * splits both texts into parts and weighs them from the left. The functions keep no state between
 * calls.
 */
#include "gui/shell/network/UpdateCheck.h"

namespace UpdateCheck
{
namespace
{
    bool isPathCharacter (juce::juce_wchar c) noexcept
    {
        // The bound is needed because isLetterOrDigit also accepts letters beyond ASCII. With '?',
        // '#', '@' and '%' left out, a path can bring no query, fragment or escape.
        return c < 128 && (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/');
    }

    /** host[:port], the host of letters, digits, '-' and '.', the port 1 to 65535. */
    bool isPlainAuthority (const juce::String& authority)
    {
        const auto host = authority.upToFirstOccurrenceOf (":", false, false);

        if (host.isEmpty() || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-."))
            return false;

        if (! authority.containsChar (':'))
            return true;

        const auto port = authority.fromFirstOccurrenceOf (":", false, false);

        // At most five digits keep getIntValue from overflowing. Subtracting 1 shifts the range: 0
        // becomes -1 and fails, 65535 becomes 65534 and passes, 65536 becomes 65535 and fails.
        return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789")
               && juce::isPositiveAndBelow (port.getIntValue() - 1, 65535);
    }

    /** A part without its leading zeros: parts of digits then compare by length, then by text. */
    juce::String withoutLeadingZeros (const juce::String& part)
    {
        const auto digits = part.trimCharactersAtStart ("0");
        // A part of zeros alone, or an empty one, becomes "0", so "000" equals "0".
        return digits.isEmpty() ? juce::String ("0") : digits;
    }

    juce::StringArray splitVersion (const juce::String& text)
    {
        juce::StringArray parts;
        parts.addTokens (text, ".", {});

        if (text.isEmpty())
            parts.clear();

        return parts;
    }

    /** The leading digits of a part; "0" when it has none. */
    juce::String leadingDigits (const juce::String& part)
    {
        return withoutLeadingZeros (part.initialSectionContainingOnly ("0123456789"));
    }
} // namespace

juce::URL makeRequestUrl (const juce::String& serviceAddress, const juce::String& productName)
{
    const auto scheme = serviceAddress.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    // Without "://" the whole address lands in scheme: "example.org" fails here, a bare "http"
    // fails below on its empty authority.
    if (scheme != "http" && scheme != "https")
        return {};

    const auto rest = serviceAddress.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false);
    auto path = rest.substring (authority.length());

    if (! isPlainAuthority (authority))
        return {};

    for (auto c : path)
        if (! isPathCharacter (c))
            return {};

    // versionPath brings its own slash: "/app//" becomes "/app", and a path of "/" becomes empty.
    while (path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);

    return juce::URL (scheme + "://" + authority + path + versionPath).withParameter (productParameter, productName);
}

bool isVersionText (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxVersionLength || ! text.containsOnly ("0123456789."))
        return false;

    return ! text.startsWithChar ('.') && ! text.endsWithChar ('.') && ! text.contains ("..");
}

int compareVersions (const juce::String& latest, const juce::String& current)
{
    const auto latestParts = splitVersion (latest);
    const auto currentParts = splitVersion (current);

    for (int i = 0; i < latestParts.size(); ++i)
    {
        const auto l = leadingDigits (latestParts[i]);
        const auto c = leadingDigits (i < currentParts.size() ? currentParts[i] : juce::String());

        // With the zeros stripped, the longer number is the larger, so "10" beats "9", which a
        // plain text comparison would get wrong. No integer is formed, so a long part cannot
        // overflow.
        if (l.length() != c.length())
            return l.length() > c.length() ? 1 : -1;

        if (const auto order = l.compare (c); order != 0)
            return order > 0 ? 1 : -1;
    }

    return 0;
}

juce::String describeFailure (AsyncUrl::Failure failure, int status)
{
    switch (failure)
    {
        case AsyncUrl::Failure::timedOut:
            return "the update server did not answer within " + juce::String (AsyncUrl::timeoutMs / 1000) + " seconds";
        case AsyncUrl::Failure::errorStatus:
            return "the update server answered " + juce::String (status);
        case AsyncUrl::Failure::emptyAnswer:
            return "the update server's answer was empty";
        case AsyncUrl::Failure::noConnection:
        case AsyncUrl::Failure::none:
            break;
    }

    return "could not reach the update server";
}
} // namespace UpdateCheck
