#pragma once

#include "core/effects/RoutableProcessor.h"
#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingObjects
{

/** The script object "RoutingMatrix": the channel routing of a module whose output channels
    can be routed (RoutableProcessor).

    A script connects source channels to destination channels ("addConnection",
    "removeConnection"), sends them to a second destination ("addSendConnection",
    "removeSendConnection"), resets the routing ("clear"), reads the sources' peak levels and,
    for a module that allows it, changes the number of source channels. The constants
    "NumInputs" and "NumOutputs" are the channel counts when the handle was made (-1 without a
    matrix).

    In a stereo-pair matrix (two allowed connections) removing one of the last two connections
    or sends brings back the one of the source's parity (0 to 0 or 1 to 1), so that a stereo
    matrix keeps its pair: `removeConnection (0, 0)` then leaves it as it was.

    Writers take the write side of the matrix's lock (not again on a thread that holds it);
    "getSourceGainValue" never waits and gives 0 while another thread writes. No method raises
    a script error: a bad channel gives false, a module without a matrix the neutral result.
*/
class ScriptRoutingMatrix : public ConstScriptingObject
{
public:
    ScriptRoutingMatrix (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptRoutingMatrix() override;

    juce::Identifier getObjectName() const override;
    juce::String getDisplayName() const override;

    bool objectDeleted() const override                             { return module.get() == nullptr; }
    bool objectExists() const override                              { return module.get() != nullptr; }

    //==============================================================================
    bool addConnection (int source, int destination);
    bool removeConnection (int source, int destination);
    bool addSendConnection (int source, int destination);
    bool removeSendConnection (int source, int destination);
    void clear();
    double getSourceGainValue (int channel) const;
    void setNumChannels (int numSourceChannels);
    int getNumSourceChannels() const;
    int getNumDestinationChannels() const;

    /** Single channels give an int (-1 for none) or an array of ints; arrays map element-wise. */
    juce::var getSourceChannelsForDestination (const juce::var& destination) const;
    juce::var getDestinationChannelForSource (const juce::var& source) const;

private:
    RoutableProcessor::MatrixData* getMatrix() const noexcept;

    /** Runs the change under the write side of the lock (unless this thread holds it), then
        refreshes the connected channels.
    */
    template <typename Change>
    bool write (Change&& change);

    juce::WeakReference<Processor> module;

    JUCE_DECLARE_NON_COPYABLE (ScriptRoutingMatrix)
};

} // namespace kobu::ScriptingObjects
