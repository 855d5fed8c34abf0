#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu::ScriptingApi
{
class Content;
}

namespace kobu::ScriptingObjects
{

/** A source that sends [width, height] whenever the script's interface is resized, and the
    current size when it is attached.
*/
struct ScriptBroadcaster::InterfaceSizeListener : public ListenerBase
{
    InterfaceSizeListener (ScriptBroadcaster& owner, ScriptingApi::Content* content, const juce::var& metadata);
    ~InterfaceSizeListener() override;

    static void attach (ScriptBroadcaster& owner, const juce::var& metadata);

    /** Stores the size and sends it asynchronously. */
    static void onInterfaceResize (InterfaceSizeListener& source, int width, int height);

    juce::Identifier getItemTypeId() const override         { return "InterfaceSizeListener"; }
    juce::Array<juce::var> createChildArray() const override { return lastArguments; }
    int getNumInitialMessages() const override              { return 1; }
    juce::Array<juce::var> getInitialMessageArgs (int) const override;
    juce::Result sendStateToTarget (TargetBase* target) override { return target->callSync (lastArguments); }

    juce::Array<juce::var> lastArguments;
    ScriptBroadcaster* broadcaster = nullptr;
    juce::WeakReference<ScriptingApi::Content> content;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InterfaceSizeListener)
};

} // namespace kobu::ScriptingObjects
