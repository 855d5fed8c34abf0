#pragma once

#include "nodegraph/network/DspNetwork.h"

#include <functional>

namespace kobu { class ModulatorChainList; }
namespace vantra::routing { class GlobalRoutingManager; }

namespace vantra
{

/** The module that owns networks: it makes them by id, keeps them (counted, in creation
    order), marks one as the active network and owns the one lock that separates editing its
    networks from processing them.

    getOrCreate() builds a network whose id has a stored tree from that tree: the module's
    embedded network (getEmbeddedNetwork()), else "<id>.xml" in its network folder
    (getNetworkFolder()); without one it builds an empty "container.chain" of that id. A
    stored tree is checked first (NetworkFile): a damaged or hostile one gives an error that
    names it and changes nothing, the networks and the active one stay as they were.

    The module also gives networks its complex data, its main controller, the runtime targets
    of its script processor and the modulation targets it offers root parameters.

    Threads: networks are made and switched on the thread that edits them; processing holds
    the read side of the network lock, switching, preparing and clearing the write side.
*/
class DspNetwork::Holder
{
public:
    Holder();
    virtual ~Holder();

    //==============================================================================
    /** The network of that id, made active; built (from a stored tree when there is one)
        when the holder has none yet. Null, with the error in result, when a stored tree is
        damaged.
    */
    DspNetwork* getOrCreate (const juce::String& id, juce::Result* result = nullptr);

    /** Builds a network from a network file (XML or binary) and makes it active; a network
        of the same id is replaced. Null, with the error in result, for a damaged file (the
        holder keeps what it had).
    */
    DspNetwork* loadNetworkFile (const juce::File& file, juce::Result* result = nullptr);

    /** Builds a network from a tree that passed NetworkFile::validate() and makes it active;
        a network of the same id is replaced.
    */
    DspNetwork* addNetwork (const juce::ValueTree& networkTree);

    /** Makes the network (or none) the active one, under the write side of the lock, and
        lets the module follow it there (activeNetworkChanged()).
    */
    void setActiveNetwork (DspNetwork* network);

    DspNetwork* getActiveNetwork() const noexcept                   { return activeNetwork.get(); }

    int getNumNetworks() const noexcept                             { return networks.size(); }
    DspNetwork* getNetwork (int index) const noexcept               { return networks[index].get(); }

    /** Takes every network and the active one out under the write side of the lock and
        releases them after it, the last first.
    */
    void clearAllNetworks();

    /** A network's root parameters were added or removed (on the thread that changed its
        tree): when it is the active network, the module follows as it does when a network
        becomes active (activeNetworkChanged()).
    */
    void rootParametersChanged (DspNetwork& network)
    {
        if (getActiveNetwork() == &network)
            activeNetworkChanged();
    }

    /** Passes a runtime-target change to every node of the active network, in its order. */
    void sendRuntimeTargetChange (bool shouldAdd);

    //==============================================================================
    /** True for the module kinds whose networks are polyphonic. */
    virtual bool isPolyphonic() const                               { return false; }

    /** The module's stored network of that id, or an invalid tree (none by default). */
    virtual juce::ValueTree getEmbeddedNetwork (const juce::String& id) { juce::ignoreUnused (id); return {}; }

    /** The folder of the module's network files ("DspNetworks"), or none. */
    virtual juce::File getNetworkFolder() const                     { return {}; }

    /** Adds the module's own node families to a new network (after the built-in ones). */
    virtual void addExtraFactories (DspNetwork& network)            { juce::ignoreUnused (network); }

    /** The complex data that the nodes of the module's networks use when their data slot
        names an index (DspNetwork::getDataHolder()): by default the module itself when it
        holds complex data (a brel::ExternalDataHolder, as every script module that hosts
        networks is), otherwise none. Asked once for each network, when it is made.
    */
    virtual brel::ExternalDataHolder* getNetworkDataHolder();

    virtual kobu::MainController* getMainController() const         { return nullptr; }

    /** The routing manager whose global cables and signal slots the networks' global routing
        nodes use: the main controller's (made when the first node asks for it), none without
        a main controller. A holder without one (a tool's) may offer a manager of its own,
        which must live as long as the holder.
    */
    virtual routing::GlobalRoutingManager* getGlobalRoutingManager();

    /** Registers a compiled node with the script processor's runtime targets (or takes
        it off again). A holder without a script processor does nothing.
    */
    virtual void connectToRuntimeTargets (OpaqueNode& node, bool shouldAdd)
    {
        juce::ignoreUnused (node, shouldAdd);
    }

    /** The names of the script functions that a node's "Callback" property may name: the
        inline functions of one argument of the holder's compiled script (none without one, or
        while it does not compile). The holder of a script module answers them.
    */
    virtual juce::StringArray getNodeCallbackNames()                { return {}; }

    /** A script asked one of the module's networks for a node that could not be made (the
        message names the factory path): a module with a console writes it there as an error
        of the module. Nothing by default.
    */
    virtual void reportNodeCreationFailure (const juce::String& message) { juce::ignoreUnused (message); }

    /** True when the module offers modulation targets to the root parameters. */
    virtual bool offersModulationTargets() const                    { return false; }

    /** Hands the modulation properties over to the module's targets. */
    virtual void updateModulationProperties (const modulation::ParameterProperties& properties,
                                             const std::function<modulation::ParameterInitData (int)>& getInitData)
    {
        juce::ignoreUnused (properties, getInitData);
    }

    /** A root parameter that a modulation slot of the module drives has a new value (in the
        parameter's range): the module's target of the slot starts from it. Nothing by default.
    */
    virtual void setModulationStartValue (int slot, const juce::NormalisableRange<double>& range, double value)
    {
        juce::ignoreUnused (slot, range, value);
    }

    /** The module's modulation chains, indexed by chain number (a control of the network drives
        one through its constant value), or none for a module without chains (the default).
    */
    virtual kobu::ModulatorChainList* getModulationChainList()      { return nullptr; }

    /** The block size the module processes with (0 before it is prepared). */
    virtual int getHostBlockSize() const                            { return 0; }

    /** The voice handler of a module that plays voices through its networks: every network
        prepares its nodes with it (PrepareSpecs::voiceHandler), so that nodes which end voices
        reach the module's voice resetter, and a polyphonic network also names the rendered
        voice through it (PrepareSpecs::voiceIndex), so that each voice has its own state. Null (the default) for a module without voices; set
        it before the networks are prepared, and keep it alive as long as the holder.
    */
    void setVoiceHandler (brel::Types::PolyHandler* handler) noexcept { voiceHandler = handler; }
    brel::Types::PolyHandler* getVoiceHandler() const noexcept       { return voiceHandler; }

    /** The voice resetter through which the networks end voices (held weakly): the module
        itself, or a voice killer of its gain chain. It is linked into the voice handler at once
        when there is one; a module links it again when a voice starts in a network.
    */
    void setVoiceResetter (brel::Types::VoiceResetter* resetter) noexcept
    {
        voiceResetter = resetter;

        if (voiceHandler != nullptr)
            voiceHandler->setVoiceResetter (resetter);
    }

    brel::Types::VoiceResetter* getVoiceResetter() const noexcept    { return voiceResetter.get(); }

    /** Processing holds the read side; edits of what it reads hold the write side. */
    kobu::ReadWriteSpinLock& getNetworkLock() noexcept              { return networkLock; }

protected:
    /** Called by setActiveNetwork() while it holds the write side of the lock, once the
        network is the active one, and by rootParametersChanged() when the active network's
        root parameters change: a module whose attributes are the active network's root
        parameters makes room for them in its dispatch source there, so that a change of any
        of them reaches those who follow it. Nothing by default.
    */
    virtual void activeNetworkChanged()                             {}

private:
    DspNetwork* findNetwork (const juce::String& id) const;

    kobu::ReadWriteSpinLock networkLock;
    brel::Types::PolyHandler* voiceHandler = nullptr;
    juce::WeakReference<brel::Types::VoiceResetter> voiceResetter;
    juce::WeakReference<DspNetwork> activeNetwork;
    juce::ReferenceCountedArray<DspNetwork> networks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    JUCE_DECLARE_NON_COPYABLE (Holder)
};

} // namespace vantra
