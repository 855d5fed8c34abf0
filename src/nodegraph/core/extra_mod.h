#pragma once

#include "nodegraph/NodeBase.h"
#include "nodegraph/control/MidiContext.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "update/ValueTreePropertyListeners.h"

namespace vantra::core
{

/** "extra_mod": one extra modulation slot of the module that hosts the network (runtime kind
    5, hash 5000): slot i is the chain of the i-th externally modulated root parameter. The
    values pass unchanged: a normalised modulation source, and with "ProcessSignal" written into
    the first channel.

    The node needs MIDI: preparing it at the top of a monophonic network (no "midichain" above
    it), or below a "no_midi" container, fails with "Can't find suitable parent node".

    Whenever the stored "Index" changes, once after creation and after every preparation (which
    clears the node's errors) the node checks on the message thread that a root parameter
    occupies the slot; when none does it shows "No parameter assigned to modulation slot #"
    with the slot counted from 1. The report is a notice: the network goes on processing, the
    node with whatever the slot delivers (0 for a slot without chain).

    Parameters: "Index", "ProcessSignal".
*/
template <int NV>
class extra_mod : public indexable_mod_base<NV, 5000, modulation::config::pass_internal, 5>
{
public:
    static constexpr int unassignedSlotError = 2;

    extra_mod() : indexable_mod_base<NV, 5000, modulation::config::pass_internal, 5> ("extra_mod") {}

    ~extra_mod() override
    {
        indexListener.cancel();
    }

    static juce::String getDescription()            { return {}; }

    /** The message of a slot without a parameter (slot counted from 0). */
    static juce::String getUnassignedSlotMessage (int slot)
    {
        return "No parameter assigned to modulation slot #" + juce::String (slot + 1);
    }

    void prepare (PrepareSpecs specs) override
    {
        if (auto* n = node.get())
            checkMidiContext (n);

        indexable_mod_base<NV, 5000, modulation::config::pass_internal, 5>::prepare (specs);

        // Preparing clears the node's errors, the slot's among them: it is checked again.
        scheduleSlotCheck();
    }

    /** Binds the node and starts the slot check on the "Index" parameter's stored value. */
    void initialise (void* ownerNode)
    {
        node = getOwnerNode (ownerNode);

        auto* n = node.get();

        if (n == nullptr)
            return;

        auto tree = n->getValueTree();
        auto parameters = tree.getChildWithName ("Parameters");

        if (! parameters.isValid())
        {
            parameters = juce::ValueTree ("Parameters");
            tree.appendChild (parameters, nullptr);
        }

        // The parameter trees may be built after this call: the listener watches them all and
        // picks the one of "Index". The first check runs once the node is complete.
        indexListener.setCallback (parameters, { juce::Identifier ("Value") }, kobu::valuetree::Asynchronously,
                                   [this] (juce::ValueTree& t, const juce::Identifier&)
                                   {
                                       if (t["ID"].toString() == "Index")
                                           checkSlotAssignment (t["Value"]);
                                   });

        scheduleSlotCheck();
    }

    /** Checks the stored "Index" on the message thread (see checkSlotAssignment()), once the
        node is complete; nothing happens when the node is gone by then.
    */
    void scheduleSlotCheck()
    {
        juce::WeakReference<NodeBase> weakNode (node.get());

        if (weakNode == nullptr)
            return;

        juce::MessageManager::callAsync ([this, weakNode]
        {
            if (auto* alive = weakNode.get())
                checkSlotAssignment (alive->getValueTree().getChildWithName ("Parameters")
                                          .getChildWithProperty ("ID", "Index")["Value"]);
        });
    }

    /** Clears the node's slot report, then reports one (a notice, which does not stop the
        network) when no root parameter occupies the slot (message thread).
    */
    void checkSlotAssignment (const juce::var& value)
    {
        auto* n = node.get();

        if (n == nullptr)
            return;

        auto* network = n->getRootNetwork();

        if (network == nullptr)
            return;

        network->getErrorHandler().removeError (n, unassignedSlotError);

        const int slot = (int) value;
        const auto properties = network->getModulationProperties().getProperties();
        const int parameter = slot >= 0 && slot < modulation::ParameterProperties::maxNumParameters ? properties.getParameter (slot) : -1;

        if (parameter == -1)
            network->getErrorHandler().addNotice (n, Error (unassignedSlotError, 0, 0), getUnassignedSlotMessage (slot));
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)      this->setIndex (v);
        else if constexpr (P == 1) this->processSignal = v > 0.5;
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<extra_mod> b (*this, list);
        b.template add<0> ("Index", 0.0f, 16.0f, 1.0f, 1.0f, 0.0f);
        b.template addWithNames<1> ("ProcessSignal", { "Disabled", "Enabled" }, 0.0f);
    }

private:
    juce::WeakReference<NodeBase> node;
    kobu::valuetree::RecursivePropertyListener indexListener;
};

} // namespace vantra::core
