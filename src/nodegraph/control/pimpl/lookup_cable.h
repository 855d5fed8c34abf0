#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/LookupView.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>

namespace vantra::control::pimpl
{

/** The frame of the control nodes that look their single output up in the values of a data
    slot (the cable table's curve, the cable pack's sliders): one parameter, "Value", whose
    changes run Derived::send (x, view, object) with the last input; every new block from the
    slot's holder (setExternalData(), under the write side of the object's data lock) runs it
    again with the last input.

    Derived gives send() and remembersInputWithoutValues (whether an input that meets no
    values is still kept for the next block). The values are read under the read side of the
    object's data lock unless another thread writes it (other readers, an editor or a script,
    share it): a lookup that meets a writer is skipped, and the writer's own handover sends it
    again. A lookup neither allocates nor waits for a writer; an input that is no number is
    ignored.
*/
template <typename P, typename Derived>
class lookup_cable : public data::base,
                     public parameter_node_base<P>,
                     public no_processing
{
public:
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    template <int Index>
    void setParameter (double v) noexcept
    {
        static_assert (Index == 0, "the node has one parameter");
        setValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<lookup_cable> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    void setValue (double x) noexcept
    {
        if (std::isnan (x))
            return;

        if (! Derived::remembersInputWithoutValues && lookupView.isEmpty())
            return;

        lastInput.store (x, std::memory_order_relaxed);

        auto* obj = boundObject.load();

        if (obj == nullptr)
        {
            if (! lookupView.isEmpty())
                static_cast<Derived*> (this)->send (x, lookupView, nullptr);

            return;
        }

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (obj->getDataLock());

        if (sl.isLocked() && ! lookupView.isEmpty())
            static_cast<Derived*> (this)->send (x, lookupView, obj);
    }

    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);
        lookupView.setFrom (d);
        boundObject.store (d.obj);
        setValue (lastInput.load (std::memory_order_relaxed));
    }

    double getLastInput() const noexcept            { return lastInput.load (std::memory_order_relaxed); }

protected:
    explicit lookup_cable (const juce::Identifier& nodeId)
        : parameter_node_base<P> (nodeId),
          no_processing (nodeId)
    {}

private:
    data::LookupView lookupView;
    std::atomic<double> lastInput { 0.0 };
    std::atomic<kobu::ComplexDataUIBase*> boundObject { nullptr };
};

} // namespace vantra::control::pimpl
