#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/data/DataBase.h"
#include "nodegraph/data/LookupView.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>

namespace vantra::control
{

/** "control.sliderbank": fans one control value out to up to eight outputs, each with its own
    amount: output k receives slider k of the node's slider pack times the input ("Value").
    The pack is kept at one slider per output by its holder (sliderbank_pack); outputs 8 and
    above never receive a value from this node, and neither do outputs without a slider.

    P is the output list (parameter::dynamic_list, or the list of a compiled network). The
    node sits in wrap::data<sliderbank, sliderbank_pack>. A new pack, a resize or an edit of
    the pack (setExternalData()) sends every served output again; the event of one edited
    slider (handleDataEvent()) sends that slider's output.

    Each product is also kept as the output's last value in the list, also for an output that
    does not exist yet, so that a rebuild of the outputs (a new output, an undo, a changed
    connection) sends the products again rather than 0.

    The values are read under the read side of the pack's data lock unless another thread
    writes it (other readers share it): a send that meets a writer is skipped, and the writer's
    own handover sends again. A send neither allocates nor waits for a writer; an input that is
    no number is ignored.
*/
template <typename P>
class sliderbank : public data::base,
                   public pimpl::parameter_node_base<P>,
                   public pimpl::no_processing,
                   public kobu::ComplexDataUIUpdaterBase::EventListener
{
public:
    static constexpr int maxNumOutputs = 8;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("sliderbank");
        return id;
    }

    sliderbank()
        : pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {}

    ~sliderbank() override
    {
        // The wrapper's data holder goes before this node does, and with it the pack it owns:
        // the counted reference keeps the pack alive until the listener is gone.
        if (listenedReference != nullptr)
            listenedReference->removeEventListener (this);
    }

    static juce::String getDescription()            { return "Scale a value with a slider pack and send it to multiple targets"; }
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    /** Binds the output list to the node (an ObjectWithValueTree). */
    void initialise (void* node) override
    {
        if constexpr (requires (P& o, ObjectWithValueTree* t) { o.initialise (t); })
            this->p.initialise (static_cast<ObjectWithValueTree*> (node));
    }

    template <int Index>
    void setParameter (double v) noexcept
    {
        static_assert (Index == 0, "the slider bank has one parameter");
        setValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<sliderbank> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    //==============================================================================
    void setValue (double x) noexcept
    {
        if (std::isnan (x))
            return;

        lastInput.store (x, std::memory_order_relaxed);
        sendOutputs (0, maxNumOutputs);
    }

    /** Takes the pack in use (called under the write side of its data lock) and sends every
        served output again.
    */
    void setExternalData (const brel::ExternalData& d, int slotIndex) override
    {
        data::base::setExternalData (d, slotIndex);

        auto* pack = d.numSamples > 0 ? dynamic_cast<kobu::SliderPackData*> (d.obj) : nullptr;

        // The same pack handed over again (every edit does that) keeps its listener entry.
        if (listenedObject.load() != pack)
        {
            if (listenedReference != nullptr)
                listenedReference->removeEventListener (this);

            if (pack != nullptr)
                pack->addEventListener (this);

            listenedObject.store (pack);
            listenedReference = pack;
        }

        if (d.numSamples <= 0)
        {
            lookupView.clear();
            boundObject.store (d.obj);
            return;
        }

        lookupView.setFrom (d);
        boundObject.store (d.obj);
        setValue (lastInput.load (std::memory_order_relaxed));
    }

    /** A content change of one slider sends that slider's output. */
    void handleDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, const juce::var& value)
    {
        if (type != kobu::ComplexDataUIUpdaterBase::EventType::ContentChange)
            return;

        const int k = (int) value;

        if (juce::isPositiveAndBelow (k, maxNumOutputs))
            sendOutputs (k, k + 1);
    }

    void onComplexDataEvent (kobu::ComplexDataUIUpdaterBase::EventType type, juce::var value) override
    {
        handleDataEvent (type, value);
    }

    double getLastInput() const noexcept            { return lastInput.load (std::memory_order_relaxed); }

private:
    /** Sends outputs first ... end - 1 that have a slider. */
    void sendOutputs (int first, int end) noexcept
    {
        auto* obj = boundObject.load();

        if (obj == nullptr)
        {
            sendOutputsUnlocked (first, end);
            return;
        }

        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (obj->getDataLock());

        if (sl.isLocked())
            sendOutputsUnlocked (first, end);
    }

    void sendOutputsUnlocked (int first, int end) noexcept
    {
        const int last = juce::jmin (end, lookupView.size());
        const auto x = lastInput.load (std::memory_order_relaxed);

        for (int k = first; k < last; ++k)
        {
            const auto v = (double) lookupView.get (k) * x;

            if constexpr (requires (P& o) { o.setLastValue (0, 0.0); })
                this->p.setLastValue (k, v);

            this->p.callAt (k, v);
        }
    }

    data::LookupView lookupView;
    std::atomic<double> lastInput { 0.0 };
    std::atomic<kobu::ComplexDataUIBase*> boundObject { nullptr };
    std::atomic<kobu::ComplexDataUIBase*> listenedObject { nullptr };

    /** The pack listened to, counted: set and dropped on the message thread only. */
    juce::ReferenceCountedObjectPtr<kobu::ComplexDataUIBase> listenedReference;
};

} // namespace vantra::control
