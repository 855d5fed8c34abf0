// A host loads the built plug-in's library, asks it for its entry point, and unloads it, twice,
// as a host does that scans plug-ins and then opens one: both loads give the same library (it
// stays mapped once loaded) whose entry point answers, and nothing of the first load is freed
// or run again under the second. Then hosts make instances as DAWs do, through the formats' own
// interfaces: instantiate, activate, run blocks with notes on an audio thread of their own,
// deactivate and delete, several times, one instance at a time and two at once, with the
// product's samples in place, the library unloaded after its last instance. Built with
// AddressSanitizer (KOBU_ENABLE_ASAN) the plug-in and this test report any memory freed twice,
// used after it was freed or left behind that such a host's teardown makes (the AddressSanitizer
// leg builds both and runs this test).

#include "Lv2DirectHost.h"
#include "Vst3DirectHost.h"
#include "support/SourceTree.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

    /** Puts the demo set's monolith where the instances of this process look for their samples
        (the test's home), once.
    */
    void installSamples()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                                .getChildFile (QUILLMERE_COMPANY_NAME).getChildFile (QUILLMERE_PRODUCT_NAME).getChildFile ("Samples");
        const juce::File monolith (QUILLMERE_DEMOSET_MONOLITH);
        ASSERT_TRUE (monolith.existsAsFile()) << monolith.getFullPathName();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        const auto target = folder.getChildFile (monolith.getFileName());
        ASSERT_TRUE (target.existsAsFile() || monolith.copyFileTo (target)) << target.getFullPathName();
    }

    /** Runs blocks of the instances on a thread of their own, as a host's audio thread does:
        a note on each, held, let go, and blocks of its release. True when some block sounded.
    */
    template <typename Instance, typename SendNote>
    bool runOnAnAudioThread (const std::vector<Instance*>& instances, SendNote&& sendNote)
    {
        bool sounded = false;

        std::thread audio ([&]
        {
            for (int block = 0; block < 48; ++block)
            {
                for (size_t i = 0; i < instances.size(); ++i)
                {
                    if (block == 2)
                        sendNote (*instances[i], 60 + 4 * (int) i, true);
                    else if (block == 24)
                        sendNote (*instances[i], 60 + 4 * (int) i, false);

                    instances[i]->run();

                    for (auto sample : instances[i]->getLeftOutput())
                        sounded = sounded || std::abs (sample) > 1.0e-4f;
                }
            }
        });

        audio.join();
        return sounded;
    }

    /** A round of a host: one instance made, run and deleted, then two at once, deleted in the
        order they were made in even rounds and the other way in odd ones.
    */
    template <typename Instance, typename MakeInstance, typename SendNote>
    void hostOneThenTwo (int round, MakeInstance&& makeInstance, SendNote&& sendNote)
    {
        {
            auto instance = makeInstance();
            ASSERT_TRUE (instance->isValid());
            EXPECT_TRUE (runOnAnAudioThread<Instance> ({ instance.get() }, sendNote)) << "the instance sounds";
        }

        auto first = makeInstance();
        auto second = makeInstance();
        ASSERT_TRUE (first->isValid() && second->isValid());
        EXPECT_TRUE (runOnAnAudioThread<Instance> ({ first.get(), second.get() }, sendNote)) << "the instances sound";

        if (round % 2 == 0)
            first.reset();

        second.reset();
        first.reset();
    }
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

TEST (PluginLibraryReload, Lv2InstancesAreMadeRunAndDeletedAsAHostDoesOneAtATimeAndTwoAtOnce)
{
    using namespace libraryReload;
    installSamples();

    // Each instance loads the library and unloads it when it goes, as LV2 hosts do.
    const juce::File bundle (QUILLMERE_LV2_BUNDLE);
    const auto makeInstance = [&] { return std::make_unique<Lv2DirectHost> (bundle, QUILLMERE_LV2_URI); };
    const auto sendNote = [] (Lv2DirectHost& h, int note, bool on)
    {
        h.sendMidi ({ (uint8_t) (on ? 0x90 : 0x80), (uint8_t) note, (uint8_t) (on ? 100 : 0) });
    };

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        hostOneThenTwo<Lv2DirectHost> (round, makeInstance, sendNote);
    }
}

TEST (PluginLibraryReload, Vst3InstancesAreMadeRunAndDeletedAsAHostDoesOneAtATimeAndTwoAtOnce)
{
    using namespace libraryReload;
    installSamples();

    const auto library = findLibrary (juce::File (QUILLMERE_VST3_BUNDLE));
    ASSERT_TRUE (library.existsAsFile());
    const auto sendNote = [] (Vst3DirectHost& h, int note, bool on) { h.sendNote (note, on ? 0.8f : 0.0f); };

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));

        // The module is entered for the instances of a round and exited after them.
        Vst3Module module (library);
        ASSERT_NE (module.getFactory(), nullptr);
        hostOneThenTwo<Vst3DirectHost> (round, [&] { return std::make_unique<Vst3DirectHost> (module); }, sendNote);
    }
}

} // namespace quillmere::test
