#include <cstring>
#include <dlfcn.h>
#include <link.h>

// Mesa loads its GL driver with the first OpenGL context and unloads it when the display that
// made the context closes: at shut-down, or inside a test when a plug-in that drew with GL goes.
// The driver's globals go with it, and LeakSanitizer, which looks after that, takes every block
// they held for a leak of an unknown module. A display test program keeps every graphics driver
// loaded until the process ends: its dlclose passes over them.
namespace
{
bool isGraphicsDriver (void* handle)
{
    link_map* module = nullptr;

    return dlinfo (handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr && module->l_name != nullptr
           && std::strstr (module->l_name, "/dri/") != nullptr;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int dlclose (void* handle)
{
    using Close = int (*) (void*);
    static const auto next = reinterpret_cast<Close> (dlsym (RTLD_NEXT, "dlclose"));

    if (isGraphicsDriver (handle))
        return 0;

    return next (handle);
}
