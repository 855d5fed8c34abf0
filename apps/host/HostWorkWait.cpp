#include "HostWorkWait.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>

// JUCE's own message pump. It is public inside JUCE's library but not declared in a header;
// the modal dispatch loop that would wrap it is switched off in this build.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace quillmere::host
{

namespace
{
    /** The answer of the bundle's loaded binary: 1 while its instance works, 0 when it is done,
        -1 when it has no instance or no binary of the bundle answers.
    */
    int askForHostWork (const juce::File& bundle)
    {
        using Question = int (*)();

        // A VST3 bundle keeps its binary in Contents/<architecture>-linux/, an LV2 bundle at its top.
        for (const auto& binary : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
        {
            // Only a binary that the plug-in's hosting has loaded: RTLD_NOLOAD finds it and never
            // loads one.
            auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

            if (handle == nullptr)
                continue;

            const auto question = reinterpret_cast<Question> (dlsym (handle, "kobu_plugin_host_work_pending"));
            const auto answer = question != nullptr ? question() : -1;
            dlclose (handle);

            if (answer >= 0)
                return answer;
        }

        return -1;
    }
}

juce::Result HostWorkWait::wait (const juce::File& bundle, const std::function<void()>& deliver, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        // Done: what it reported last reaches a host that takes reports with its blocks now.
        if (askForHostWork (bundle) != 1)
        {
            if (deliver != nullptr)
                deliver();

            return juce::Result::ok();
        }

        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMilliseconds)
            return juce::Result::fail ("the plug-in did not finish what the settings started within "
                                       + juce::String (timeoutMilliseconds / 1000) + " s");

        if (deliver != nullptr)
            deliver();

        juce::Thread::sleep (1);
    }
}

} // namespace quillmere::host
