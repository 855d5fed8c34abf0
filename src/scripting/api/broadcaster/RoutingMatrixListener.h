#pragma once

#include "scripting/api/ScriptBroadcaster.h"
#include "update/SafeChangeBroadcaster.h"

namespace kobu
{
class Processor;
}

namespace kobu::ScriptingObjects
{

/** A source that sends [module id, routing matrix] whenever the channel routing of one of the
    listed modules changes. Every message of one module carries the same script routing-matrix
    object, through which the script reads the new routing.
*/
struct ScriptBroadcaster::RoutingMatrixListener : public ListenerBase
{
    /** Follows the routing matrix of one module (message thread). */
    struct MatrixListener : public SafeChangeListener
    {
        MatrixListener (ScriptBroadcaster& broadcaster, Processor& module);
        ~MatrixListener() override;

        void changeListenerCallback (SafeChangeBroadcaster*) override;
        juce::Array<juce::var> getMessage() const              { return { moduleId, matrix }; }

        juce::WeakReference<ScriptBroadcaster> broadcaster;
        juce::var moduleId;
        juce::var matrix;
        juce::WeakReference<Processor> module;
    };

    explicit RoutingMatrixListener (const juce::var& metadata) : ListenerBase (metadata) {}

    static void attach (ScriptBroadcaster& owner, const juce::var& moduleIds, const juce::var& metadata);

    juce::Identifier getItemTypeId() const override         { return "RoutingMatrix"; }
    juce::Array<juce::var> createChildArray() const override;
    int getNumInitialMessages() const override              { return watchers.size(); }
    juce::Array<juce::var> getInitialMessageArgs (int index) const override;
    juce::Result sendStateToTarget (TargetBase* target) override;

    juce::OwnedArray<MatrixListener> watchers;
};

} // namespace kobu::ScriptingObjects
