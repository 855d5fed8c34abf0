#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/routing/cable_base.h"

#include <utility>

namespace vantra::cable
{

/** The part of the send cable of a network's graph that does not depend on the voice count:
    its binding to the send node, the "Connection" property that lists the ids of the
    connected receive nodes, and the comparison of the send's and the receives' specs.

    Connections are restored from "Connection" through the network's pending callbacks: a
    restore waits until a receive it names exists and ends with the first run that connects or
    disconnects one. A send and a receive prepared with
    different channel counts, sample rates or block sizes show an error on the send node
    (from the next run of pending callbacks until a run finds them in agreement).

    Threads: message thread (the network's building and preparing).
*/
class dynamic
{
public:
    dynamic();
    virtual ~dynamic();

    /** The level of channels 0 and 1 (channel 0 twice for a one-channel cable). */
    virtual std::pair<float, float> getPeakValues() = 0;

    int getNumChannels() const noexcept                     { return numChannels; }
    bool isFrameMode() const noexcept                       { return frameMode; }
    NodeBase* getOwningNode() const                         { return owningNode.get(); }
    const PrepareSpecs& getSourceSpecs() const noexcept     { return sourceSpecs; }
    const PrepareSpecs& getTargetSpecs() const noexcept     { return targetSpecs; }
    bool isCheckPending() const noexcept                    { return checkPending; }

    /** The ids of the connected receive nodes, separated by ";". */
    juce::String getConnectionText() const                  { return connectionProperty.getValue(); }

    /** The path of the receive nodes a send connects to. */
    static const juce::String& getReceivePath();

    /** The mismatch of the send's and the last connected receive's specs (channels, then
        rates, then blocks, the send's value first); no error when either is all zero.
    */
    Error getSpecError() const;

    /** The graph editor's component of a send or receive node (defined with the editors). */
    class editor;

    /** True for specs with at least one channel, a rate and a block. */
    static bool isValid (const PrepareSpecs& s) noexcept;

protected:
    /** The cable this part belongs to. */
    virtual cable_base& getCable() = 0;

    void storeSourceSpecs (const PrepareSpecs& specs);
    void storeTargetSpecs (const PrepareSpecs& specs);

    /** Queues a deferred comparison of the send's and a receive's specs when they differ. */
    void checkSourceAndTargetProcessSpecs();

    /** Adds the receive's node id to "Connection" (or removes it), sorted and without doubles. */
    void updateConnectionList (routing::receive_base& r, bool add);

    /** Binds the cable to the send node and queues the restore of its stored connections. */
    void initialiseConnections (NodeBase* node);

    /** Queues a restore of the connections of a "Connection" text. */
    void restoreConnections (const juce::Identifier& id, const juce::var& value);

    bool frameMode = false;

private:
    bool runDeferredCheck();
    bool runDeferredRestore (const juce::String& text);

    int numChannels = 0;
    juce::WeakReference<NodeBase> owningNode;
    NodePropertyT<juce::String> connectionProperty { "Connection", juce::String() };
    int restoreGeneration = 0;
    PrepareSpecs sourceSpecs;
    PrepareSpecs targetSpecs;
    bool checkPending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic)
    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::cable
