#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quillmere::host
{

/** Lets a plug-in finish what the host's settings started before the host reads its copy of the
    parameters or saves the plug-in's state.

    A choice of a slot's effect gives the slot's knobs the effect's start values, which the
    plug-in reports to the host a moment after the host's call (the VST3 from the plug-in's own
    message thread, the LV2 with its next block), as a DAW shows them when they come. A plug-in
    built on Kobu exports kobu_plugin_host_work_pending() for hosts of ours: it says whether its
    newest instance still applies the host's values or has changes that it has not passed to
    the host. The host asks the bundle's binaries that are loaded already (it loads nothing),
    running its message loop and calling deliver() in between (the LV2's hand-over, a block),
    until the plug-in says it is done; a plug-in without the function is done at once.
*/
struct HostWorkWait
{
    /** Waits as the class says; fails with a message when the plug-in is not done within the
        time-out.
    */
    static juce::Result wait (const juce::File& bundle, const std::function<void()>& deliver, int timeoutMilliseconds = 10000);
};

} // namespace quillmere::host
