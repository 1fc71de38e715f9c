/*
 * Checks the conversion between times in seconds and their text, in both directions, and the text
 * form of a set of markers. Reading is lenient and gives 0 or the part read so far for malformed
 * text, while writing rounds to whole milliseconds first. Both directions limit times to 1.0e7
 * seconds either way, so a stored time reads back unchanged once it has been rounded.
 */
#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

TEST (TimeText, ReadsHoursMinutesSecondsAndThousandths)
{
    struct Case
    {
        const char* text;
        double seconds;
    };

    // Fields count from the left as hours, minutes, seconds and thousandths, and missing ones are
    // 0: "1:2" is 3600 + 2 x 60 = 3720. A field may exceed its usual range, so 1000 thousandths
    // add a full second. Numbers too long for an integer end at the limit instead of wrapping.
    const Case cases[] = {
        { "0:00:01.5", 1.005 }, // the last field counts thousandths whatever its digits
        { "0:00:01.1000", 2.0 },
        { "1:02:03.250", 3723.25 },
        { "1:2", 3720.0 },
        { "", 0.0 },
        { "no digits", 0.0 },
        { "2:x:05.000", 7200.0 }, // reading stops at the first field that does not read
        { "  0:01:00.000", 60.0 },
        { "-0:00:01.250", -1.25 }, // the sign is the whole time's
        { "-1:30:00.000", -5400.0 },
        { "99999999:00:00.000", 1.0e7 },
        { "-99999999:00:00.000", -1.0e7 },
        { "0:00:99999999999999999999999.000", 1.0e7 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (TimeText::parse (c.text), c.seconds) << '"' << c.text << '"';
}

TEST (TimeText, WritesRoundedWholeMillisecondsInEachForm)
{
    struct Case
    {
        double seconds;
        const char* stored;
        const char* minutesMillis;
        const char* minutes;
    };

    // Rounding comes before the split into fields, so a carry reaches the higher ones: 59.9996
    // becomes 60000 ms and then one minute. A negative time that rounds to 0 loses its sign,
    // infinity goes to the limit (2777 x 3600 + 46 x 60 + 40 = 1.0e7) and NaN is written as 0.
    const Case cases[] = {
        { -1.25, "-0:00:01.250", "-00:01.250", "-00:01" },
        { 3723.25, "1:02:03.250", "62:03.250", "62:03" },
        { 1.9996, "0:00:02.000", "00:02.000", "00:02" }, // never "0:00:01.1000"
        { 59.9996, "0:01:00.000", "01:00.000", "01:00" },
        { 0.0004, "0:00:00.000", "00:00.000", "00:00" },
        { -0.0004, "0:00:00.000", "00:00.000", "00:00" },
        { 1.0e9, "2777:46:40.000", "166666:40.000", "166666:40" },
        { -std::numeric_limits<double>::infinity(), "-2777:46:40.000", "-166666:40.000", "-166666:40" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00:00.000", "00:00.000", "00:00" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (TimeText::format (c.seconds), c.stored) << c.seconds;
        EXPECT_EQ (TimeText::formatMinutesSecondsMillis (c.seconds), c.minutesMillis) << c.seconds;
        EXPECT_EQ (TimeText::formatMinutesSeconds (c.seconds), c.minutes) << c.seconds;
    }

    // The stored form reads back as the rounded time.
    for (const auto seconds : { -1.25, 0.001, 3723.25, 5.0e6, -5.0e6 })
        EXPECT_DOUBLE_EQ (TimeText::parse (TimeText::format (seconds)), seconds);
}

TEST (TimeText, MarkersAreAscendingUniqueAndBlankSeparated)
{
    // The input has a repeated time, a double blank, a trailing blank and no order; the set drops
    // the repeat and sorts the rest.
    const auto markers = TimeText::parseMarkers ("0:00:30.000  0:00:10.000 0:00:30.000 -0:00:01.000 ");
    EXPECT_EQ (markers, (MarkerSet { -1.0, 10.0, 30.0 }));
    EXPECT_EQ (TimeText::formatMarkers (markers), "-0:00:01.000 0:00:10.000 0:00:30.000");
    EXPECT_TRUE (TimeText::parseMarkers ("").empty());
    EXPECT_TRUE (TimeText::parseMarkers ("   ").empty());
    EXPECT_EQ (TimeText::formatMarkers ({}), "");

    // Only the earliest of too many times are kept; the count read says how many there were.
    MarkerSet many;

    for (int i = 150; --i >= 0;)
        many.insert (i * 2.0);

    int numRead = 0;
    // The appended 0:00:00.000 repeats a time already present and is not counted, so the count
    // stays at 150. maxMarkers must stay below 150 for this test, or nothing is cut and std::next
    // could run past the end.
    const auto kept = TimeText::parseMarkers (TimeText::formatMarkers (many) + " 0:00:00.000", numRead);
    EXPECT_EQ (numRead, 150);
    ASSERT_EQ ((int) kept.size(), TimeText::maxMarkers);
    EXPECT_EQ (kept, MarkerSet (many.begin(), std::next (many.begin(), TimeText::maxMarkers)));
}
