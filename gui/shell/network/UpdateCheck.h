#pragma once

#include "gui/shell/network/AsyncUrl.h"

#include <juce_core/juce_core.h>

/** The rules of the version service: where the request goes, which replies count as a
    version, and how a version compares with the built-in one.

    The service's address comes from the product settings file, and its replies from the
    network: both are outside text, so an address that could carry anything but a plain
    host and path is refused, and a reply that is not a short dotted number is not stored.
*/
namespace UpdateCheck
{
/** The address used when the settings name none; it is written there. */
inline constexpr const char* defaultServiceAddress = "https://updates.quendrel-labs.example";
inline constexpr const char* versionPath = "/api/version.php";
inline constexpr const char* productParameter = "p";
inline constexpr int maxVersionLength = 32;

/** The request for the product's newest version: address + versionPath, parameter p = the
    product name. Empty when the address is not http or https with a host, or carries a user,
    a password, a query, a fragment or characters outside a plain host and path.
*/
juce::URL makeRequestUrl (const juce::String& serviceAddress, const juce::String& productName);

/** 1 to maxVersionLength characters of digits and dots, no empty part ("1.0.5", "2"). */
bool isVersionText (const juce::String& text);

/** Positive when latest is newer than current, negative when older, 0 when equal. Only the
    parts that latest has are compared, a missing part of current counting as 0: "1.0" equals
    "1.0.5" and "1.0.5.1" is newer. Parts compare as whole numbers of any length.
*/
int compareVersions (const juce::String& latest, const juce::String& current);

/** What went wrong with a check, in words that follow "Can't check update, ". */
inline constexpr const char* unusableAddressText = "the update server's address in the settings is not usable";
inline constexpr const char* unreadableAnswerText = "the update server's answer is not a version number";

/** A failed request to the version service, in words; status is the answer's HTTP status. */
juce::String describeFailure (AsyncUrl::Failure, int status);
} // namespace UpdateCheck
