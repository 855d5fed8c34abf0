/*
 * Looks up an exported C function by name in those binaries of a bundle that the process has
 * already loaded, and calls it. Both public methods share one search and differ in the function
 * type they cast to and in what counts as an answer.
 */
#include "PluginBinaryReport.h"

#include <dlfcn.h>

namespace quillmere::host
{

std::optional<int> PluginBinaryReport::findAnswer (const juce::File& bundle, const char* functionName,
                                                   const std::function<std::optional<int> (void* function)>& answer)
{
    // A VST3 bundle keeps its binary in Contents/<architecture>-linux/, an LV2 bundle at its top.
    for (const auto& binary : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
    {
        auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

        if (handle == nullptr)
            continue;

        std::optional<int> result;

        if (auto* function = dlsym (handle, functionName))
            result = answer (function);

        // A successful dlopen adds a reference even with RTLD_NOLOAD; this gives it back, after
        // the function has run.
        dlclose (handle);

        if (result.has_value())
            return result;
    }

    return std::nullopt;
}

std::optional<int> PluginBinaryReport::ask (const juce::File& bundle, const char* functionName, juce::String& text)
{
    using Report = int (*) (char*, int);
    text = {};

    return findAnswer (bundle, functionName, [&text] (void* function) -> std::optional<int>
    {
        // Zeroed, so a function that writes nothing yields an empty text.
        char buffer[1024] = {};
        const auto answer = reinterpret_cast<Report> (function) (buffer, (int) sizeof (buffer));
        text = juce::String::fromUTF8 (buffer);
        return answer;
    });
}

std::optional<int> PluginBinaryReport::askNumber (const juce::File& bundle, const char* functionName)
{
    using Question = int (*)();

    return findAnswer (bundle, functionName, [] (void* function) -> std::optional<int>
    {
        const auto answer = reinterpret_cast<Question> (function)();
        // A negative number counts as no answer, so the search goes on to the next binary.
        return answer >= 0 ? std::optional<int> (answer) : std::nullopt;
    });
}

} // namespace quillmere::host
