#pragma once

#include "nodegraph/network/DspNetwork.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

namespace vantra
{

/** Keeps the modulation a network's root parameters take from their hosting module in step
    with the network tree.

    A root parameter whose "ExternalModulation" names a mode gets a target slot (the first 16
    parameters); modulation is active once such a parameter has a "Connection". The record is
    rebuilt whenever "ExternalModulation", "ModulationBlockSize" or a connection below the
    root "Parameters" changes; the network is prepared again when modulation switches on or
    off (or the block size changes), and the module's targets get the new record.

    Every listener is synchronous and runs on the thread that edits the tree. The rebuild
    holds the write side of the holder's network lock once the network has been prepared.
*/
class DspNetwork::DynamicParameterModulationProperties
{
public:
    explicit DynamicParameterModulationProperties (DspNetwork& network);
    ~DynamicParameterModulationProperties();

    /** Attaches the listeners, then refreshes the connections and the ids once. */
    void init();

    /** Rebuilds the record and hands it to the module (see the class comment). */
    void refreshConnections();

    /** Makes sure the root node has "Parameters" when the module offers targets. */
    void refreshIdAndColours();

    /** While suspended, refreshes and re-preparing do nothing. */
    void setRefreshSuspended (bool shouldBeSuspended) noexcept  { refreshSuspended = shouldBeSuspended; }

    const modulation::ParameterProperties& getProperties() const noexcept { return properties; }

    /** The block size the network is prepared with for a host block size: the modulation
        block size when it is set and smaller, while modulation is active and the hosting
        module offers it (Holder::offersModulationTargets(): its modules then run the network
        in slices of that size); otherwise the host's block size.
    */
    int getBlockSizeToUse (int hostBlockSize) const noexcept;

    /** What the module's target learns about a root parameter: its value, range and text
        converter (the defaults for an index without a parameter).
    */
    modulation::ParameterInitData createInitData (int parameterIndex) const;

private:
    void rebuild (bool onlyWhenActiveChanges);
    void prepareAgain();

    bool refreshSuspended = false;
    bool attaching = false;
    DspNetwork& network;
    modulation::ParameterProperties properties;

    kobu::valuetree::RecursivePropertyListener propertyListener;
    kobu::valuetree::PropertyListener blockSizeListener;
    kobu::valuetree::ChildListener connectionListener;

    JUCE_DECLARE_NON_COPYABLE (DynamicParameterModulationProperties)
};

} // namespace vantra
