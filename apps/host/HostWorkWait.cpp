#include "HostWorkWait.h"
#include "PluginBinaryReport.h"

#include "../common/MessagePump.h"

namespace quillmere::host
{

juce::Result HostWorkWait::wait (const juce::File& bundle, const std::function<void()>& deliver, int timeoutMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        kobu::tool::MessagePump::dispatchPendingMessages();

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
