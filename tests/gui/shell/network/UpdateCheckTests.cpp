#include <gtest/gtest.h>

#include "gui/shell/network/UpdateCheck.h"

TEST (UpdateCheck, RequestGoesOnlyToAPlainHttpAddress)
{
    struct Case
    {
        const char* address;
        const char* request; // empty: refused
    };

    const Case cases[] = {
        { "https://updates.quendrel-labs.example", "https://updates.quendrel-labs.example/api/version.php?p=QVN%20Corvanta%20KVO" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080/api/version.php?p=QVN%20Corvanta%20KVO" },
        { "HTTPS://Example.com/base//", "https://Example.com/base/api/version.php?p=QVN%20Corvanta%20KVO" },
        { "http://host/a-b_c.d~e/", "http://host/a-b_c.d~e/api/version.php?p=QVN%20Corvanta%20KVO" },
        { "ftp://host", "" },
        { "file:///etc/passwd", "" },
        { "https://", "" },
        { "https://:80", "" },
        { "https://user@host", "" },
        { "https://user:pass@host", "" },
        { "https://host?x=1", "" },
        { "https://host/path?x=1", "" },
        { "https://host/#fragment", "" },
        { "https://host/a b", "" },
        { "https://host/%2e%2e", "" },
        { "https://host:0", "" },
        { "https://host:65536", "" },
        { "https://host:", "" },
        { "https://ho st", "" },
        { "https://host\\evil", "" },
        { "https://h\xc3\xb6st", "" },
        { " https://host", "" },
        { "https:host", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        const auto url = UpdateCheck::makeRequestUrl (juce::String::fromUTF8 (c.address), "QVN Corvanta KVO");
        EXPECT_EQ (url.toString (true), c.request);
        EXPECT_EQ (url.isEmpty(), juce::String (c.request).isEmpty());
    }
}

TEST (UpdateCheck, VersionTexts)
{
    for (const auto* good : { "1.0.5", "2", "0", "10.20.30.40", "12345678901234567890123456789012" })
        EXPECT_TRUE (UpdateCheck::isVersionText (good)) << good;

    for (const auto* bad : { "", ".", "1.", ".1", "1..2", "1.0.6\n", " 1.0", "1.0b", "Unknown", "v1", "-1", "1,0", "123456789012345678901234567890123" })
        EXPECT_FALSE (UpdateCheck::isVersionText (bad)) << bad;
}

TEST (UpdateCheck, ComparesOnlyThePartsOfTheLatest)
{
    struct Case
    {
        const char* latest;
        int order;
    };

    const Case cases[] = {
        { "1.0.6", 1 },
        { "1.0.5", 0 },
        { "1.0.4", -1 },
        { "2", 1 },
        { "0", -1 },
        { "1.0", 0 },
        { "1", 0 },
        { "1.0.5.1", 1 },
        { "1.0.5.0", 0 },
        { "1.00.05", 0 },
        { "1.0.10", 1 },
        { "1.0.05", 0 },
        { "", 0 },
        { "99999999999999999999999999999", 1 },
        { "1.0.00000000000000000000000009", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateCheck::compareVersions (c.latest, "1.0.5"), c.order) << c.latest;

    // A part without leading digits counts as 0.
    EXPECT_EQ (UpdateCheck::compareVersions ("1.x.6", "1.0.5"), 1);
    EXPECT_EQ (UpdateCheck::compareVersions ("1.0.5b", "1.0.5"), 0);
}
