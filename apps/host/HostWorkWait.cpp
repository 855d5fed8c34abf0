#include "HostWorkWait.h"
#include "PluginBinaryReport.h"

#include <juce_events/juce_events.h>

// JUCE's own message pump. It is public inside JUCE's library but not declared in a header;
// the modal dispatch loop that would wrap it is switched off in this build.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace quillmere::host
{

juce::Result HostWorkWait::wait (const juce::File& bundle, const std::function<void()>& deliver, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        // Done: what it reported last reaches a host that takes reports with its blocks now.
        // 1 while its instance works, 0 when it is done; nothing without an instance.
        if (PluginBinaryReport::askNumber (bundle, "kobu_plugin_host_work_pending").value_or (-1) != 1)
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
