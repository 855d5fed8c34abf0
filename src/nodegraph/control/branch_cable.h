#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>
#include <cmath>

namespace vantra::control
{

/** What a branch cable keeps per voice: the last value and the selected output. */
struct branch_record
{
    double value = 0.0;
    int index = 0;
};

/** The part of a branch cable that its editor reads. */
template <typename P>
class branch_base : public mothernode,
                    public pimpl::parameter_node_base<P>,
                    public pimpl::no_processing
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("branch_cable");
        return id;
    }

    branch_base()
        : pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {}

    ~branch_base() override                         { masterReference.clear(); }

    /** The selected output (of the first voice's record). */
    virtual int getCurrentIndex() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (branch_base)
};

//==============================================================================
/** "control.branch_cable": routes "Value" to the one output that "Index" selects (rounded to
    the nearest integer, halves to the even neighbour); the other outputs keep what they
    received last. An index outside the outputs (negative, or not below their number) sends
    nothing, but the value and the index are kept, so a later change of either sends again.

    P is the output list (parameter::dynamic_list, or the list of a compiled network with a
    send by run-time index, callAt()). The list is bound to the node's tree when the node is
    initialised, which also happens for a node restored from a tree, so the outputs exist
    before the first send.

    With 256 voices each voice keeps its own record: a change made while a voice renders
    reaches that voice's record; one made outside a voice (or before prepare) reaches every
    record, and sends once, through the output of the last record. The outputs are shared by
    all voices. Sends take only the read side of the list's lock; nothing here allocates.
*/
template <int NV, typename P>
class branch_cable : public branch_base<P>,
                     public polyphonic_base
{
public:
    static_assert (NV >= 1, "a node has at least one voice");

    branch_cable() : polyphonic_base (branch_base<P>::getStaticId()) {}

    static juce::String getDescription()            { return "Send the incoming value to a single output"; }
    static constexpr bool isNormalisedModulation()  { return true; }

    // The graph editor shows no " [poly]" mark for either form.
    static constexpr bool isPolyphonic()            { return false; }

    void initialise (void* node) override
    {
        if constexpr (requires (P& o, ObjectWithValueTree* t) { o.initialise (t); })
            this->p.initialise (static_cast<ObjectWithValueTree*> (node));
    }

    void prepare (PrepareSpecs specs) override      { voiceIndex = specs.voiceIndex; }

    template <int Index>
    void setParameter (double v) noexcept
    {
        if constexpr (Index == 0)
            setIndex (v);
        else
        {
            static_assert (Index == 1, "the branch cable has two parameters");
            setValue (v);
        }
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<branch_cable> b (*this, list);
        b.template add<0> ("Index", 0.0f, 7.0f, 1.0f, 1.0f, 0.0f);
        b.template add<1> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    //==============================================================================
    void setValue (double x) noexcept
    {
        const auto range = getVoiceRange();
        int index = 0;

        for (int v = range.first; v < range.second; ++v)
        {
            index = records[(size_t) v].index;
            records[(size_t) v].value = x;
        }

        send (index, x);
    }

    void setIndex (double x) noexcept
    {
        const int i = roundIndex (x);
        auto range = getVoiceRange();

        for (int v = range.first; v < range.second; ++v)
            records[(size_t) v].index = i;

        const auto value = records[(size_t) (range.second - 1)].value;
        range = getVoiceRange();

        for (int v = range.first; v < range.second; ++v)
            records[(size_t) v].value = value;

        send (records[(size_t) (range.second - 1)].index, value);
    }

    /** The index that "Index" x selects (nearest integer, halves to the even neighbour). */
    static int roundIndex (double x) noexcept
    {
        if (std::isnan (x))
            return -1;

        return (int) std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, x));
    }

    int getCurrentIndex() const override            { return records[0].index; }

    const branch_record& getRecord (int voice) const noexcept { return records[(size_t) voice]; }

    /** The voice seen at the last parameter change (-1: every record). */
    int getLastVoiceIndex() const noexcept          { return lastVoice; }

private:
    /** The records a change reaches: [first, end). */
    std::pair<int, int> getVoiceRange() noexcept
    {
        if constexpr (NV == 1)
        {
            return { 0, 1 };
        }
        else
        {
            const int voice = voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;

            if (voiceIndex != nullptr)
                lastVoice = voice;

            if (voice == -1)
                return { 0, NV };

            const int v = juce::jlimit (0, NV - 1, voice);
            return { v, v + 1 };
        }
    }

    void send (int index, double v) noexcept
    {
        if (index >= 0)
            this->p.callAt (index, v);
    }

    const brel::Types::PolyHandler* voiceIndex = nullptr;
    int lastVoice = -1;
    std::array<branch_record, (size_t) NV> records {};
};

} // namespace vantra::control
