/*
 * Checks that numbers are written and read with a decimal point whatever locale the process runs
 * under. The first test fixes the rules of the two low-level helpers, one for writing and one for
 * reading. The fixture then switches the process to a comma locale, building one in a temporary
 * folder when none is installed, and the last test repeats the checks through whole parameters.
 * The locale and LOCPATH are process-wide state, so the fixture sets them before a test and
 * restores them afterwards.
 */
#include "framework/parameters/FrequencyParameter.h"
#include "framework/parameters/NumberText.h"
#include "framework/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

TEST (NumberText, WritesAndReadsLikeTheCLocale)
{
    struct WriteCase
    {
        double x;
        int decimals;
        const char* text;
    };

    // Ties go to the even digit, so 0.25 gives 0.2 and 2.5 gives 2. The minus of -0.004 is kept
    // here, unlike in formatDistance. A negative decimal count falls back to six digits.
    const WriteCase writes[] = {
        { 12.5, 1, "12.5" },
        { 0.25, 1, "0.2" },
        { -0.004, 2, "-0.00" },
        { 1e20, 0, "100000000000000000000" },
        { 2.5, 0, "2" },
        { 1.0, 3, "1.000" },
        { 3.14159, -1, "3.141590" },
    };

    for (const auto& c : writes)
        EXPECT_EQ (detail::formatFixed (c.x, c.decimals), c.text) << c.x;

    struct ReadCase
    {
        const char* text;
        bool reads;
        double value;
    };

    // Reading skips leading blanks and stops at the first character that does not fit, so "12,5"
    // gives 12. Underflow counts as a valid 0, while overflow, infinities and NaN are refused.
    const ReadCase reads[] = {
        { "12.5", true, 12.5 },
        { " \t-7", true, -7.0 },
        { "+3e2x", true, 300.0 },
        { "1e-400", true, 0.0 },
        { "12,5", true, 12.0 },
        { ".5", true, 0.5 },
        { "nan", false, 0.0 },
        { "-inf", false, 0.0 },
        { "1e400", false, 0.0 },
        { "x1", false, 0.0 },
        { "", false, 0.0 },
    };

    for (const auto& c : reads)
    {
        double value = 0.0;
        EXPECT_EQ (detail::readNumber (c.text, value), c.reads) << c.text;
        EXPECT_EQ (value, c.value) << c.text;
    }
}

// A host running with a comma locale must change no text. No comma locale is installed on a
// bare build machine, so the test builds one from the system's locale sources when it can.
class CommaLocale : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // This call only probes for an installed locale. The "C" locale is put back at once, and
        // folder stays null, which tells SetUp that LOCPATH is not needed.
        if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr)
        {
            available = true;
            std::setlocale (LC_NUMERIC, "C");
            return;
        }

        folder = std::make_unique<juce::TemporaryFile>();
        const auto dir = folder->getFile();
        dir.createDirectory();

        juce::ChildProcess localedef;

        // If localedef cannot be started, available stays false and the tests are skipped.
        if (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", dir.getChildFile ("de_DE.UTF-8").getFullPathName() }))
        {
            localedef.waitForProcessToFinish (20000);
            setenv ("LOCPATH", dir.getFullPathName().toRawUTF8(), 1);
            available = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
            std::setlocale (LC_NUMERIC, "C");
            unsetenv ("LOCPATH");
        }
    }

    static void TearDownTestSuite()
    {
        // The folder may hold the compiled locale, and TemporaryFile alone does not remove a
        // directory with contents.
        if (folder != nullptr)
            folder->getFile().deleteRecursively();

        folder.reset();
    }

    void SetUp() override
    {
        if (! available)
            GTEST_SKIP() << "no comma locale could be made";

        // LOCPATH has to be set again before setlocale, since the suite setup cleared it after its
        // trial.
        if (folder != nullptr)
            setenv ("LOCPATH", folder->getFile().getFullPathName().toRawUTF8(), 1);

        ASSERT_NE (std::setlocale (LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    }

    void TearDown() override
    {
        std::setlocale (LC_NUMERIC, "C");
        unsetenv ("LOCPATH");
    }

    static inline bool available = false;
    static inline std::unique_ptr<juce::TemporaryFile> folder;
};

TEST_F (CommaLocale, ParameterTextsStayWithThePoint)
{
    char printed[32];
    // Proves that the C library now prints a comma. Without this check the expectations below
    // could pass under a plain "C" locale.
    std::snprintf (printed, sizeof (printed), "%.1f", 12.5);
    ASSERT_STREQ (printed, "12,5") << "the locale is not in effect";

    Parameter p ("Gain", {}, "dB", -24.0, 24.0, 12.5, 1);
    EXPECT_EQ (p.getCurrentValueText(), "12.5");
    EXPECT_EQ (p.getCurrentValueTextWithUnit(), "12.5 dB");

    struct Case
    {
        const char* text;
        double value;
    };

    // A parameter accepts the comma as a decimal sign, so "12,5" reads as 12.5 where readNumber
    // stops at 12. A trailing unit is ignored.
    for (const auto& c : { Case { "12.5", 12.5 }, Case { "12,5", 12.5 }, Case { "-3.25 dB", -3.25 } })
    {
        double value = 0.0;
        EXPECT_TRUE (p.getValueForText (c.text, value)) << c.text;
        EXPECT_EQ (value, c.value) << c.text;
    }

    double value = 0.0;
    EXPECT_FALSE (p.getValueForText ("nan", value));

    FrequencyParameter hz ("Freq", {}, 20.0, 35000.0, 12345.0);
    EXPECT_EQ (hz.getTextWithUnitForValue (17000.0), "17.0 kHz");
    EXPECT_TRUE (hz.getValueForText ("17.5k", value));
    EXPECT_EQ (value, 17500.0);
}
