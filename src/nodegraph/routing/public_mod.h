#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/network/DllBoundaryTempoSyncer.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::routing
{

/** "public_mod": no audio effect; its "Value" (0 ... 1) is written into the modulation slot
    of the network or compiled node around it, which offers it as a modulation signal.

    The slot is found at the first prepare that finds one (through the tempo source of the
    specs) and kept from then on. A new value raises the slot's changed flag; the same value
    again leaves the slot alone. Values set while no slot is bound are dropped.
*/
class public_mod
{
public:
    public_mod()                                            { registerProperty(); }

    /** Lists "public_mod" as a node outside the signal path that offers a modulation slot. */
    static void registerProperty()
    {
        NodePropertyRegistry::addNodeWithProperty ("public_mod", "OutsideSignalPath");
        NodePropertyRegistry::addNodeWithProperty ("public_mod", "IsPublicMod");
    }

    static juce::String getDescription()                    { return "Creates a modulation signal slot in the compiled node / nested network"; }

    void prepare (const PrepareSpecs& specs) noexcept
    {
        if (slot == nullptr && specs.tempoSyncer != nullptr)
            slot = specs.tempoSyncer->getPublicModSlot();
    }

    void reset() noexcept                                   {}
    void process (ProcessData&) noexcept                    {}

    template <typename FrameType>
    void processFrame (FrameType&) noexcept                   {}

    template <int P>
    void setParameter (double v) noexcept
    {
        if (slot == nullptr)
            return;

        const auto newValue = (float) v;

        if (newValue != slot->value || std::isnan (newValue) || std::isnan (slot->value))
        {
            slot->value = newValue;
            slot->changed = 1;
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<public_mod> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    PublicModSlot* getSlot() const noexcept                 { return slot; }

private:
    PublicModSlot* slot = nullptr;
};

} // namespace vantra::routing
