#pragma once

#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/control/clone/CloneParameters.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/LookupView.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/ExternalData.h"

#include <atomic>

namespace vantra::control
{

/** "control.clone_pack": controls one parameter in every clone of a clone container with a
    slider pack: clone I receives slider I times the input ("Value").

    ParameterType is the output (parameter::clone_holder, or the clone connection of a
    compiled network; see clone_cable); the values are normalised, scaled into the target's
    range by the output.

    A change of the input sends every clone that has a slider, up to the clone count; a
    larger clone count ("NumClones", truncated, 1 ... 128, or the container's number of
    active clones) sends only the clones it adds, a smaller one nothing; a new or resized
    pack (setExternalData()) sends every clone that has a slider; a change of one slider
    sends that clone.

    The pack's values are read under the read side of its data lock unless another thread
    writes it (other readers share it): while the pack is replaced, a send only stores the
    input, and the replacement sends every clone. The input, the count and the view of the pack
    are atomics. A send neither allocates nor waits for a writer.
*/
template <typename ParameterType>
class clone_pack : public data::base,
                   public pimpl::no_processing,
                   public CloneParameters<clone_pack<ParameterType>>,
                   public pimpl::parameter_node_base<ParameterType>,
                   public kobu::ComplexDataUIUpdaterBase::EventListener
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("clone_pack");
        return id;
    }

    clone_pack()
        : no_processing (getStaticId()),
          Parameters (1),
          pimpl::parameter_node_base<ParameterType> (getStaticId())
    {
        CloneCount::initialiseOutput (getStaticId(), this->p, this, true);
    }

    ~clone_pack() override
    {
        // The wrapper's data holder goes before this node does, and with it the pack it owns:
        // the counted reference keeps the pack alive until the listener is gone.
        if (boundReference != nullptr)
            boundReference->removeEventListener (this);
    }

    static juce::String getDescription()            { return "control cloned parameters with a slider pack"; }
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    //==============================================================================
    /** 0: NumClones, 1: Value (see CloneParameters). */
    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clone_pack> b (*this, list);
        Parameters::addParameters (b, 1.0f);
    }

    //==============================================================================
    /** Binds the pack (called under the write side of its data lock) and sends every clone
        that has a slider.
    */
    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        if (boundReference != nullptr)
            boundReference->removeEventListener (this);

        data::base::setExternalData (d, slotIndex);

        if (d.obj != nullptr)
            d.obj->addEventListener (this);

        lookupView.setFrom (d);
        boundObject.store (d.obj);
        boundReference = d.obj;

        sendRange (0, this->numClones.get());
    }

    /** A change of one slider sends that slider's clone. */
    void onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value) override
    {
        if (type != kobu::ComplexDataUIUpdaterBase::EventType::ContentChange)
            return;

        const int index = (int) value;

        if (! juce::isPositiveAndBelow (index, this->numClones.get()))
            return;

        if (auto* pack = dynamic_cast<kobu::SliderPackData*> (boundObject.load()))
            this->p.callEachClone (index, (double) pack->getValue (index) * this->lastInput.load (std::memory_order_relaxed));
    }

    //==============================================================================
    int getLookupSize() const noexcept              { return lookupView.size(); }

private:
    using Parameters = CloneParameters<clone_pack>;
    friend Parameters;

    void inputChanged() noexcept                    { sendRange (0, this->numClones.get()); }

    /** A larger count sends the clones it adds. */
    void countChanged (int oldCount) noexcept       { sendRange (oldCount, this->numClones.get()); }

    /** Sends clones first ... end - 1 that have a slider. */
    void sendRange (int first, int end) noexcept
    {
        auto* obj = boundObject.load();

        if (obj == nullptr)
            return;

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (obj->getDataLock());

        if (! sl.isLocked())
            return;

        const int last = juce::jmin (end, lookupView.size());
        const auto input = this->lastInput.load (std::memory_order_relaxed);

        for (int i = juce::jmax (0, first); i < last; ++i)
            this->p.callEachClone (i, (double) lookupView.get (i) * input);
    }

    data::LookupView lookupView;
    std::atomic<kobu::ComplexDataUIBase*> boundObject { nullptr };

    /** The bound pack, counted: set and dropped on the message thread only. */
    juce::ReferenceCountedObjectPtr<kobu::ComplexDataUIBase> boundReference;
};

} // namespace vantra::control
