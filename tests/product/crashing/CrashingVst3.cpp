// A VST3 module that crashes the host that loads it: its entry point writes through a null
// pointer. The product tests load it with quillmere-host to see how a host that a plug-in
// crashes ends and what it reports.

#include <cstdint>

namespace
{
    // Read from memory, so that the compiler cannot see that the write goes to address 0.
    int* volatile target = nullptr;
}

extern "C" __attribute__ ((visibility ("default"))) bool ModuleEntry (void*)
{
    *target = 1;
    return true;
}

extern "C" __attribute__ ((visibility ("default"))) void* GetPluginFactory()
{
    *target = 2;
    return nullptr;
}
