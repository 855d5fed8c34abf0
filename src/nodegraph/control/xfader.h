#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <utility>

namespace vantra::control
{

/** "control.xfader": turns one input ("Value", normally 0 ... 1) into one gain per output, so
    that sweeping the input fades from the first output to the last.

    ParameterType is the output: the run-time list of outputs (parameter::dynamic_list, whose
    number follows the node's tree) or a fixed list of connections of a compiled network
    (parameter::list<...>). FaderType is the fade law: faders::dynamic, chosen by the node's
    "Mode", or a fixed law (faders::linear, faders::overlap, faders::rms ...).

    Every value is sent to each of the first nine outputs, in order, 0 included; the number
    of outputs is read again before each one, since a send may change the outputs. Outputs
    from the tenth on receive nothing. The node processes no audio and keeps no per-voice
    state.
*/
template <typename ParameterType, typename FaderType>
class xfader : public pimpl::parameter_node_base<ParameterType>,
               public pimpl::templated_mode,
               public pimpl::no_processing
{
public:
    static constexpr int maxOutputs = 9;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("xfader");
        return id;
    }

    xfader()
        : pimpl::parameter_node_base<ParameterType> (getStaticId()),
          templated_mode (getStaticId(), "faders"),
          no_processing (getStaticId())
    {}

    static juce::String getDescription()            { return "Apply a crossfade to multiple outputs"; }

    //==============================================================================
    /** Binds the run-time output list and fade law to the node (an ObjectWithValueTree). */
    void initialise (void* node) override
    {
        auto* n = static_cast<ObjectWithValueTree*> (node);

        if constexpr (requires (ParameterType& o, ObjectWithValueTree* t) { o.initialise (t); })
            this->p.initialise (n);

        if constexpr (requires (FaderType& f, ObjectWithValueTree* t) { f.initialise (t); })
            fader.initialise (n);
    }

    //==============================================================================
    void setValue (double x) noexcept
    {
        if ((float) x != value)
        {
            value = (float) x;
            changed = true;
        }

        sendOutputs (x, std::make_integer_sequence<int, maxOutputs>());
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<xfader> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    //==============================================================================
    int getNumOutputs() const noexcept
    {
        if constexpr (requires { ParameterType::size; })
            return ParameterType::size;
        else
            return this->p.getNumOutputs();
    }

    FaderType& getFader() noexcept                  { return fader; }
    float getValue() const noexcept                 { return value; }

private:
    template <int... I>
    void sendOutputs (double x, std::integer_sequence<int, I...>) noexcept
    {
        (sendOutput<I> (x), ...);
    }

    template <int I>
    void sendOutput (double x) noexcept
    {
        const int n = getNumOutputs();

        if (I < n)
            this->p.template call<I> (fader.template getGain<I> (n, x));
    }

    FaderType fader;
    float value = 0.0f;
    bool changed = false;
};

} // namespace vantra::control
