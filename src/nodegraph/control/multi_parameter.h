#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <array>
#include <type_traits>

namespace vantra::control
{

namespace pimpl
{

/** What the editor of a multi-parameter node reads: a copy of the logic of voice slot 0. */
template <typename Logic>
class combined_parameter_base
{
public:
    combined_parameter_base() = default;
    virtual ~combined_parameter_base()              { masterReference.clear(); }

    virtual Logic getUIData() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (combined_parameter_base)
    JUCE_DECLARE_NON_COPYABLE (combined_parameter_base)
};

} // namespace pimpl

//==============================================================================
/** The frame of the control nodes that compute one output from several inputs: it owns the
    parameters, one logic per voice slot, the output and the moment of sending; the logic
    holds the inputs, decides when the output is due (its pending flag) and computes it.

    A logic type provides:
    - static getStaticId(): the node id; static getDescription();
    - template <typename Builder> static addParameters (Builder&): the parameter list;
    - bool pending; template <int P> setParameter (double); getValue() -> double;
    - optionally reset() and processHook (int numSamples);
    - optionally static constexpr isNormalisedModulation() (otherwise the output is normalised
      unless the logic derives from pimpl::no_mod_normalisation).

    Voices (NV 256): a change made outside a voice (voice index -1, or before prepare) reaches
    every slot and sends nothing at once; each slot's pending value goes out at the node's next
    processing call for that voice. A change made while a voice renders reaches that slot and
    is sent at once. With one voice every change that makes the logic pending is sent at once.
    A pending value is sent even when it equals the one sent before.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network (which sends only once it is
    connected; until then the value stays pending).

    Threads: parameter calls come from any thread, processing from the audio thread; the
    frame takes no lock, nothing on these paths allocates.
*/
template <int NV, typename P, typename Logic>
class multi_parameter : public mothernode,
                        public polyphonic_base,
                        public pimpl::combined_parameter_base<Logic>,
                        public pimpl::parameter_node_base<P>,
                        public pimpl::no_processing
{
public:
    static_assert (NV >= 1, "a node has at least one voice");
    static constexpr int NumVoices = NV;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id (Logic::getStaticId());
        return id;
    }

    multi_parameter()
        : polyphonic_base (getStaticId()),
          pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {}

    static constexpr bool isPolyphonic()            { return NV > 1; }

    /** Whether the output is a normalised 0 ... 1 value that each target maps into its range. */
    static constexpr bool isNormalisedModulation()
    {
        if constexpr (requires { Logic::isNormalisedModulation(); })
            return Logic::isNormalisedModulation();
        else
            return ! std::is_base_of_v<pimpl::no_mod_normalisation, Logic>;
    }

    static juce::String getDescription()            { return Logic::getDescription(); }

    //==============================================================================
    void prepare (PrepareSpecs specs) override      { voiceIndex = specs.voiceIndex; }

    void reset() noexcept
    {
        if constexpr (requires (Logic& l) { l.reset(); })
            forEachInScope ([] (Logic& l) { l.reset(); });
    }

    template <typename PD>
    void process (PD& data) noexcept
    {
        runHook (data.numSamples);
        sendPending();
    }

    template <typename FD>
    void processFrame (FD&) noexcept
    {
        runHook (1);
        sendPending();
    }

    template <int I>
    void setParameter (double v) noexcept
    {
        forEachInScope ([v] (Logic& l) { l.template setParameter<I> (v); });
        sendPending();
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<multi_parameter> b (*this, list);
        Logic::addParameters (b);
    }

    Logic getUIData() const override                { return logics[0]; }

    /** The logic of a voice slot (for tests and displays). */
    const Logic& getLogic (int slot) const noexcept { return logics[(size_t) slot]; }
    Logic& getLogic (int slot) noexcept             { return logics[(size_t) slot]; }

private:
    int getVoiceIndex() const noexcept
    {
        return voiceIndex != nullptr ? voiceIndex->getVoiceIndex() : -1;
    }

    Logic& getSlot (int index) noexcept
    {
        return logics[(size_t) (index > 0 && index < NV ? index : 0)];
    }

    template <typename F>
    void forEachInScope (F&& f) noexcept
    {
        if constexpr (NV == 1)
        {
            f (logics[0]);
        }
        else
        {
            const auto index = getVoiceIndex();

            if (index == -1)
            {
                for (auto& l : logics)
                    f (l);
            }
            else
            {
                f (getSlot (index));
            }
        }
    }

    void runHook (int numSamples) noexcept
    {
        if constexpr (requires (Logic& l) { l.processHook (0); })
            getSlot (getVoiceIndex()).processHook (numSamples);
    }

    void sendPending() noexcept
    {
        if constexpr (NV == 1)
        {
            send (logics[0]);
        }
        else
        {
            if (voiceIndex == nullptr)
                return;

            const auto index = voiceIndex->getVoiceIndex();

            if (index == -1)
                return;

            send (getSlot (index));
        }
    }

    void send (Logic& l) noexcept
    {
        if (! l.pending)
            return;

        if constexpr (requires (const P& q) { q.isConnected(); })
        {
            if (! this->p.isConnected())
                return;
        }

        l.pending = false;
        this->p.call (l.getValue());
    }

    const brel::Types::PolyHandler* voiceIndex = nullptr;
    std::array<Logic, (size_t) NV> logics;
};

} // namespace vantra::control
