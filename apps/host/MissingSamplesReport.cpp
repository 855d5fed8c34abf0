#include "MissingSamplesReport.h"

#include <dlfcn.h>

namespace quillmere::host
{

bool MissingSamplesReport::ask (const juce::File& bundle, juce::String& text)
{
    using Report = int (*) (char*, int);

    // A VST3 bundle keeps its binary in Contents/<architecture>-linux/, an LV2 bundle at its top.
    for (const auto& binary : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
    {
        // Only a binary that the plug-in's hosting has loaded: RTLD_NOLOAD finds it (by the
        // file, whatever path it was loaded by) and never loads one.
        auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

        if (handle == nullptr)
            continue;

        const auto report = reinterpret_cast<Report> (dlsym (handle, "kobu_plugin_missing_samples"));
        char buffer[1024] = {};
        const auto answer = report != nullptr ? report (buffer, (int) sizeof (buffer)) : -1;
        dlclose (handle);

        if (answer == 1)
        {
            text = juce::String::fromUTF8 (buffer);
            return true;
        }

        if (answer == 0)
            return false;
    }

    return false;
}

} // namespace quillmere::host
