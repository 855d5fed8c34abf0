#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>

namespace vantra::control
{

/** What an input toggle keeps per voice: the selected input and the last value of each. */
struct input_toggle_record
{
    bool useValue1 = false;
    double value1 = 0.0;
    double value2 = 0.0;
};

/** The part of an input toggle that its editor reads. */
class input_toggle_base : public mothernode
{
public:
    ~input_toggle_base() override                   { masterReference.clear(); }

    /** The first voice's record (read on the message thread without a lock: display only). */
    virtual const input_toggle_record* getUIData() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (input_toggle_base)
};

//==============================================================================
/** "control.input_toggle": forwards "Value1" or "Value2" through its output, as "Input"
    chooses ("Input 1" below 0.5). "Input" always sends the selected value, also when the
    choice does not change; a value sends only while its side is selected. Both values are
    unscaled: the node passes them on in their source's units.

    With 256 voices a change reaches the record of the voice being rendered; outside a voice
    (and before the first prepare) it reaches every record in order and sends once for each
    record that forwards the changed side, so the target ends with the last record's value.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network.
*/
template <int NV, typename P>
class input_toggle : public input_toggle_base,
                     public pimpl::parameter_node_base<P>,
                     public pimpl::no_mod_normalisation,
                     public polyphonic_base,
                     public pimpl::no_processing
{
public:
    static_assert (NV >= 1, "a node has at least one voice");

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("input_toggle");
        return id;
    }

    input_toggle()
        : pimpl::parameter_node_base<P> (getStaticId()),
          no_mod_normalisation (getStaticId(), { "Value1", "Value2" }),
          polyphonic_base (getStaticId()),
          no_processing (getStaticId())
    {}

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static constexpr bool isNormalisedModulation()  { return false; }
    static juce::String getDescription()            { return "Switch between two input values as modulation signal"; }

    void prepare (PrepareSpecs specs) override      { voiceIndex = specs.voiceIndex; }

    template <int Index>
    void setParameter (double v)
    {
        forEachInScope ([this, v] (input_toggle_record& r)
        {
            if constexpr (Index == 0)
            {
                r.useValue1 = v < 0.5;
                this->p.call (r.useValue1 ? r.value1 : r.value2);
            }
            else if constexpr (Index == 1)
            {
                r.value1 = v;

                if (r.useValue1)
                    this->p.call (v);
            }
            else
            {
                static_assert (Index == 2, "the input toggle has three parameters");
                r.value2 = v;

                if (! r.useValue1)
                    this->p.call (v);
            }
        });
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<input_toggle> b (*this, list);
        b.template addWithNames<0> ("Input", { "Input 1", "Input 2" }, 0.0f);
        b.template add<1> ("Value1", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<2> ("Value2", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    const input_toggle_record* getUIData() const override  { return &records[0]; }

    /** The record of a voice (tests and displays). */
    const input_toggle_record& getRecord (int voice) const noexcept { return records[(size_t) voice]; }

    /** The voice index seen at the last parameter change (-1: every record). */
    int getCurrentVoice() const noexcept            { return currentVoice; }

private:
    template <typename F>
    void forEachInScope (F&& f)
    {
        if constexpr (NV == 1)
        {
            f (records[0]);
        }
        else
        {
            currentVoice = voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;

            if (currentVoice == -1)
            {
                for (auto& r : records)
                    f (r);
            }
            else
            {
                f (records[(size_t) juce::jlimit (0, NV - 1, currentVoice)]);
            }
        }
    }

    const brel::Types::PolyHandler* voiceIndex = nullptr;
    int currentVoice = -1;
    std::array<input_toggle_record, (size_t) NV> records {};
};

} // namespace vantra::control
