#include "gui/shell/package/LocalDataPackage.h"

#include "common/TemporaryHome.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int fileCount = 500;

/** A maker folder of 500 settings and preset files of a few kilobytes, in folders of 50. */
void fillMakerFolder (const juce::File& folder)
{
    const juce::String text = juce::String::repeatedString ("<preset name=\"x\" value=\"0.5\"/>\n", 100);

    folder.getChildFile ("global.conf").create();
    folder.getChildFile ("global.conf").replaceWithText ("<settings/>");

    for (int i = 1; i < fileCount; ++i)
    {
        const auto file = folder.getChildFile ("plugin " + juce::String (i / 50)).getChildFile (juce::String (i) + ".xml");
        file.create();
        file.replaceWithText (text);
    }
}

/** A home of its own with a filled maker folder, and the package file beside it. */
struct LocalDataSetUp
{
    LocalDataSetUp() { fillMakerFolder (LocalDataPackage::getMakerFolder()); }

    const TemporaryHome home;
    LocalDataPackage package { LocalDataPackage::getMakerFolder() };
    const juce::File zip { home.getFolder().getChildFile ("package.zip") };
};

void exportFiles (benchmark::State& state)
{
    LocalDataSetUp setUp;

    for (auto _ : state)
        if (! setUp.package.exportTo (setUp.zip).succeeded())
            state.SkipWithError ("export failed");

    state.SetItemsProcessed (state.iterations() * fileCount);
    state.SetBytesProcessed (state.iterations() * setUp.zip.getSize());
}

void importFiles (benchmark::State& state)
{
    LocalDataSetUp setUp;
    setUp.package.exportTo (setUp.zip);

    // Each import also merges the live folder into ".old" and verifies every copy.
    for (auto _ : state)
        if (! setUp.package.importFrom (setUp.zip).succeeded())
            state.SkipWithError ("import failed");

    state.SetItemsProcessed (state.iterations() * fileCount);
    state.SetBytesProcessed (state.iterations() * setUp.zip.getSize());
}
} // namespace

BENCHMARK (exportFiles)->Name ("LocalData/export500Files")->Unit (benchmark::kMillisecond);
BENCHMARK (importFiles)->Name ("LocalData/import500Files")->Unit (benchmark::kMillisecond);
