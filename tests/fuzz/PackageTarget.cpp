#include "FuzzTarget.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "gui/shell/package/PackageArchive.h"

#include <algorithm>
#include <map>

namespace
{
/** Every path below the folder with what it is: a link, a folder, or a file's size and CRC. */
std::map<juce::String, juce::String> listing (const juce::File& folder)
{
    std::map<juce::String, juce::String> tree;

    for (const auto& child : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto& file = child.getFile();
        auto& entry = tree[file.getRelativePathFrom (folder)];

        if (file.isSymbolicLink())
        {
            entry = "<link>";
        }
        else if (file.isDirectory())
        {
            entry = "<dir>";
        }
        else
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            entry = juce::String (bytes.getSize()) + " " + juce::String::toHexString ((int) PackageArchive::updateCrc32 (0, bytes.getData(), bytes.getSize()));
        }
    }

    return tree;
}

/** What lies below one of the folders, by path relative to it. */
std::map<juce::String, juce::String> below (const std::map<juce::String, juce::String>& tree, const juce::String& folder)
{
    std::map<juce::String, juce::String> part;

    for (const auto& [path, what] : tree)
        if (path.startsWith (folder + "/"))
            part[path.substring (folder.length() + 1)] = what;

    return part;
}

/** The first path that one tree holds and the other does not, or holds as something else,
    leaving out the paths that start with one of the prefixes.
*/
juce::String changedOutside (const std::map<juce::String, juce::String>& before,
                             const std::map<juce::String, juce::String>& after,
                             const juce::StringArray& prefixes)
{
    for (const auto* tree : { &before, &after })
    {
        const auto& otherTree = tree == &before ? after : before;

        for (const auto& [path, what] : *tree)
        {
            const auto& entryPath = path; // a structured binding cannot be captured in C++17

            if (std::any_of (prefixes.begin(), prefixes.end(), [&entryPath] (const juce::String& prefix)
                             { return entryPath.startsWith (prefix); }))
                continue;

            const auto other = otherTree.find (path);

            if (other == otherTree.end() || other->second != what)
                return path;
        }
    }

    return {};
}

/** A package as a user would import it, over live data of the product's kind. Whatever the
    package holds, nothing outside the maker folder and its ".old" sibling changes, the
    scratch folder goes, a refused package leaves the live folder as it was, and an accepted
    one holds "global.conf" and stays within the limits.
*/
class PackageTarget : public FuzzTarget
{
public:
    juce::String run (const std::uint8_t* data, size_t size) override
    {
        const auto live = LocalDataPackage::getMakerFolder();
        const auto appData = live.getParentDirectory();
        const auto home = appData.getParentDirectory();
        const auto name = live.getFileName();
        LocalDataPackage package (live);

        for (const auto* suffix : { "", ".old", ".temp", ".replaced", ".discarded" })
            appData.getChildFile (name + suffix).deleteRecursively (false);

        live.getChildFile ("presets").createDirectory();
        live.getChildFile ("global.conf").replaceWithText ("<settings/>");
        live.getChildFile ("presets").getChildFile ("First.xml").replaceWithText ("<preset/>");

        // JUCE deletes a file that is to be replaced by no bytes at all.
        const auto input = home.getChildFile ("input.zip");

        if (! (size == 0 ? input.deleteFile() && input.create().wasOk() : input.replaceWithData (data, size)))
            return "cannot write the input";

        const auto before = listing (home);
        const auto result = package.importFrom (input);
        const auto after = listing (home);
        const auto liveKey = ".config/" + name, previousKey = ".config/" + name + ".old";

        if (const auto changed = changedOutside (before, after, { liveKey + "/", previousKey }); changed.isNotEmpty())
            return "outside the maker folder, " + changed + " changed";

        for (const auto* suffix : { ".temp", ".replaced", ".discarded" })
            if (appData.getChildFile (name + suffix).exists())
                return "the folder " + name + suffix + " was left behind";

        if (! result.succeeded())
        {
            if (below (after, liveKey) != below (before, liveKey))
                return "a refused package changed the live folder";

            if (result.outcome == LocalDataPackage::Outcome::unzipFailed && result.detail.isEmpty())
                return "a package was refused without a reason";

            return {};
        }

        if (below (after, previousKey) != below (before, liveKey))
            return "the previous live folder is not in .old";

        const auto imported = below (after, liveKey);
        juce::int64 bytes = 0;
        size_t files = 0;

        for (const auto& [path, what] : imported)
        {
            if (what == "<link>")
                return "the import made a link: " + path;

            if (what != "<dir>")
            {
                ++files;
                bytes += what.upToFirstOccurrenceOf (" ", false, false).getLargeIntValue();
            }
        }

        if (imported.count ("global.conf") == 0 || imported.at ("global.conf") == "<dir>")
            return "an accepted package has no global.conf";

        if (files > (size_t) LocalDataPackage::maxEntries || bytes > LocalDataPackage::maxUnpackedBytes)
            return "an accepted package holds " + juce::String (files) + " files of " + juce::String (bytes) + " bytes";

        return {};
    }
};
} // namespace

std::unique_ptr<FuzzTarget> createPackageTarget()
{
    return std::make_unique<PackageTarget>();
}
