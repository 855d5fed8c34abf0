#include "PluginBinaryReport.h"

#include <dlfcn.h>

namespace quillmere::host
{

std::optional<int> PluginBinaryReport::ask (const juce::File& bundle, const char* functionName, juce::String& text)
{
    using Report = int (*) (char*, int);
    text = {};

    // A VST3 bundle keeps its binary in Contents/<architecture>-linux/, an LV2 bundle at its top.
    for (const auto& binary : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
    {
        auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

        if (handle == nullptr)
            continue;

        const auto report = reinterpret_cast<Report> (dlsym (handle, functionName));
        std::optional<int> answer;

        if (report != nullptr)
        {
            char buffer[1024] = {};
            answer = report (buffer, (int) sizeof (buffer));
            text = juce::String::fromUTF8 (buffer);
        }

        dlclose (handle);

        if (answer.has_value())
            return answer;
    }

    return std::nullopt;
}

} // namespace quillmere::host
