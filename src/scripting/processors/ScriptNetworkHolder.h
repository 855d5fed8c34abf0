#pragma once

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/ModulationQuery.h"
#include "core/modulation/NetworkModulationDisplaySource.h"
#include "core/modules/Processor.h"
#include "core/modules/RuntimeTargetHolder.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"

namespace kobu
{

/** The network holder of a script module.

    A compiled node of the module's networks that follows runtime sources joins (or leaves)
    the sources of the instance and of the tree, as the hosts of compiled networks do, and the
    tree's clear and load disconnect and reconnect the module's networks (RuntimeTargetHolder). The networks have the product's compiled networks as the node
    family "project" (FrontendHostFactory), and a node that a script asks for in vain is
    reported in the console. A module that renders audio names itself and its modulation
    chains: its networks then see its largest block size as the host's block size and reach
    its chains; a module that names neither offers the holder's defaults (0 and none). A module
    with an extra-modulator source offers its extra chains to the root parameters of its
    networks that take external modulation.

    A module that is also a data holder says which look-up it means: `using
    ScriptNetworkHolder::getOrCreate;`.
*/
class ScriptNetworkHolder : public vantra::DspNetwork::Holder,
                            public RuntimeTargetHolder,
                            public NetworkModulationDisplaySource
{
public:
    ScriptNetworkHolder() = default;

    /** The holder of a module that renders audio through its chains; with extraTargets (the
        module's extra-modulator source, which may be made after this) the module offers its
        extra chains to the root parameters of its networks.
    */
    ScriptNetworkHolder (const Processor& audioModule, ModulatorChainList& modulationChains,
                         ModulatorChain::ExtraModulatorRuntimeTargetSource* extraTargets = nullptr) noexcept
        : module (&audioModule),
          chains (&modulationChains),
          extraModulationTargets (extraTargets)
    {}

    /** Connects a compiled node of the module's networks to the sources of the instance and
        of the tree, in this order (or disconnects it): each global cable, the first source of
        global modulation and each neural network (RuntimeTargetConnector), the pitch chain of
        the module or of the sound generator that holds it, and the module's extra modulation
        chains. Nothing while the main controller is being destroyed.
    */
    void connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd) override;

    /** The nodes of the active network join the sources (a cable made since reaches them),
        under the AudioLock while the module plays in the tree.
    */
    void connectRuntimeTargets (Processor& audioModule) override;

    /** The nodes of the active network leave every source they follow. */
    void disconnectRuntimeTargets (Processor& audioModule) override;

    /** The product's compiled networks, as the node family "project". */
    void addExtraFactories (vantra::DspNetwork& network) override;

    /** The console of the module's main controller, as an error of the module. */
    void reportNodeCreationFailure (const juce::String& message) override;

    /** The inline functions of one argument of the module's script, while it compiled (read
        under the script lock, under which a compile replaces the engine).
    */
    juce::StringArray getNodeCallbackNames() override;

    int getHostBlockSize() const override                       { return module != nullptr ? module->getLargestBlockSize() : 0; }
    ModulatorChainList* getModulationChainList() override      { return chains; }

    /** True for a module with an extra-modulator source. */
    bool offersModulationTargets() const override               { return extraModulationTargets != nullptr; }

    /** The network's modulation settings set up the module's extra chains: chain k serves
        the root parameter of slot k, starting from that parameter's normalised value, and a
        chain without a parameter is bypassed.
    */
    void updateModulationProperties (const vantra::modulation::ParameterProperties& properties,
                                     const std::function<vantra::modulation::ParameterInitData (int)>& getInitData) override;

    /** The query function of the extra chain that drives the active network's root parameter
        (ExtraModulatorRuntimeTargetSource::createQueryFunction()); null without an active
        network or an extra-modulator source.
    */
    ModulationDisplayValue::QueryFunction::Ptr createNetworkModulationQueryFunction (int parameterIndex) const override;

    /** The query function of the module's attribute: for an attribute that stands for a root
        parameter of the active network (one that forwards its controls to its parameters, with
        parameter k at attribute firstParameterAttribute + k), that of the parameter's extra
        chain; none for the module's other attributes, whose numbers say nothing of a root
        parameter's position.
    */
    ModulationDisplayValue::QueryFunction::Ptr createAttributeModulationQueryFunction (int attributeIndex, int firstParameterAttribute) const;

    /** The extra chain of the slot starts from the parameter's new value. */
    void setModulationStartValue (int slot, const juce::NormalisableRange<double>& range, double value) override
    {
        if (extraModulationTargets != nullptr)
            extraModulationTargets->setStartValue (slot, range, value);
    }

protected:
    /** The module's dispatch source takes the module's attribute count, in which the active
        network's root parameters stand for the interface's controls (or follow the module's
        own attributes): a change of a parameter past the interface's controls then reaches
        the knobs and panels that follow the module (the counts only grow).
    */
    void activeNetworkChanged() override;

private:
    const Processor* module = nullptr;
    ModulatorChainList* chains = nullptr;
    ModulatorChain::ExtraModulatorRuntimeTargetSource* extraModulationTargets = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScriptNetworkHolder)
};

} // namespace kobu
