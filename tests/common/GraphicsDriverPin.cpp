#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

// Mesa loads its GL driver with the first OpenGL context and unloads it when JUCE closes its
// display at shut-down. The driver's globals go with it, and LeakSanitizer, which looks after
// that, takes every block they held for a leak of an unknown module. Once the tests have run,
// each loaded driver stays loaded until the process ends, so that its globals are still read.
namespace
{
class KeepGraphicsDriversLoaded : public ::testing::Environment
{
public:
    void TearDown() override
    {
        std::vector<std::string> drivers;
        dl_iterate_phdr (
            [] (dl_phdr_info* info, size_t, void* found)
            {
                if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "/dri/") != nullptr)
                    static_cast<std::vector<std::string>*> (found)->emplace_back (info->dlpi_name);

                return 0;
            },
            &drivers);

        for (const auto& driver : drivers)
            dlopen (driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
};

[[maybe_unused]] ::testing::Environment* const keepDrivers =
    ::testing::AddGlobalTestEnvironment (new KeepGraphicsDriversLoaded);
} // namespace
