// A host loads the built plug-in's library, asks it for its entry point, and unloads it, twice,
// as a host does that scans plug-ins and then opens one: both loads give the same library (it
// stays mapped once loaded) whose entry point answers, and nothing of the first load is freed
// or run again under the second. Built with AddressSanitizer (KOBU_ENABLE_ASAN) the plug-in and
// this test report any use of freed or unmapped memory that such a reload makes (the
// AddressSanitizer leg builds both and runs this test).

#include "support/SourceTree.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quillmere::test
{

namespace libraryReload
{
    juce::File findLibrary (const juce::File& bundle)
    {
        const auto libraries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
        return libraries.isEmpty() ? juce::File() : libraries.getFirst();
    }

    /** The LV2 descriptor's first field, as lv2/core/lv2.h lays it out. */
    struct Lv2DescriptorStart
    {
        const char* uri;
    };

    using Lv2Entry = const Lv2DescriptorStart* (*) (std::uint32_t);
    using Vst3ModuleEntry = bool (*) (void*);
    using Vst3ModuleExit = bool (*)();
    using Vst3Factory = void* (*)();
} // namespace libraryReload

TEST (PluginLibraryReload, TheLv2LibraryLoadsAndUnloadsTwiceAndDescribesThePluginEachTime)
{
    using namespace libraryReload;
    const auto library = findLibrary (juce::File (QUILLMERE_LV2_BUNDLE));
    ASSERT_TRUE (library.existsAsFile());
    const auto path = library.getFullPathName().toStdString();
    void* first = nullptr;

    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE ("load " + std::to_string (load + 1));
        auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        if (load == 0)
            first = handle;
        else
            EXPECT_EQ (handle, first) << "the library stays loaded between hosts";

        auto entry = reinterpret_cast<Lv2Entry> (dlsym (handle, "lv2_descriptor"));
        ASSERT_NE (entry, nullptr) << dlerror();

        const auto* descriptor = entry (0);
        ASSERT_NE (descriptor, nullptr);
        EXPECT_STREQ (descriptor->uri, QUILLMERE_LV2_URI);
        EXPECT_EQ (entry (1), nullptr) << "the library holds one plug-in";

        EXPECT_EQ (dlclose (handle), 0);
    }
}

TEST (PluginLibraryReload, TheVst3ModuleEntersAndExitsTwiceAndGivesItsFactoryEachTime)
{
    using namespace libraryReload;
    const auto library = findLibrary (juce::File (QUILLMERE_VST3_BUNDLE));
    ASSERT_TRUE (library.existsAsFile());
    const auto path = library.getFullPathName().toStdString();
    void* first = nullptr;

    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE ("load " + std::to_string (load + 1));
        auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        if (load == 0)
            first = handle;
        else
            EXPECT_EQ (handle, first) << "the library stays loaded between hosts";

        auto enter = reinterpret_cast<Vst3ModuleEntry> (dlsym (handle, "ModuleEntry"));
        auto exit = reinterpret_cast<Vst3ModuleExit> (dlsym (handle, "ModuleExit"));
        auto factory = reinterpret_cast<Vst3Factory> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (enter, nullptr);
        ASSERT_NE (exit, nullptr);
        ASSERT_NE (factory, nullptr);

        // As the format's hosts do: enter the module with its handle, take the factory, exit.
        EXPECT_TRUE (enter (handle));
        EXPECT_NE (factory(), nullptr);
        EXPECT_TRUE (exit());

        EXPECT_EQ (dlclose (handle), 0);
    }
}

} // namespace quillmere::test
