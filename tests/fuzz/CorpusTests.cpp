#include "FuzzTarget.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

// The inputs each fuzz target starts from, and every input that ever failed one, replayed
// through the target as an ordinary test.
class FuzzCorpus : public testing::TestWithParam<const char*>
{
protected:
    TemporaryHome home;
};

TEST_P (FuzzCorpus, EveryCheckedInInputPasses)
{
    auto target = FuzzTarget::create (GetParam());
    ASSERT_NE (target, nullptr);

    const juce::File source (QVN_FUZZ_SOURCE_DIR);
    int count = 0;

    for (const auto* folder : { "corpus", "failures" })
    {
        auto files = source.getChildFile (folder).getChildFile (GetParam()).findChildFiles (juce::File::findFiles, false);
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock input;
            ASSERT_TRUE (file.loadFileAsData (input));
            EXPECT_EQ (target->run (static_cast<const std::uint8_t*> (input.getData()), input.getSize()), juce::String())
                << folder << "/" << GetParam() << "/" << file.getFileName();
            ++count;
        }
    }

    EXPECT_GT (count, 0);
}

INSTANTIATE_TEST_SUITE_P (Targets, FuzzCorpus, testing::Values ("state", "settings", "code", "package"), [] (const auto& target)
                          { return std::string (target.param); });
