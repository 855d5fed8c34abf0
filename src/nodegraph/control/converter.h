#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control
{

/** "control.converter": converts every value of its "Value" from one unit into another (the
    Logic's getValue(), for instance conversion_logic::dynamic, which follows the node's "Mode")
    and sends the result, unnormalised, through its output. Each "Value" sends, also when the
    result repeats; a mode change sends nothing by itself.

    A prepare gives the Logic the new sample rate and, once a value has arrived, converts the
    last one again and sends it, so that the sample conversions follow a new rate.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. Logic provides getValue (double),
    prepare (specs) and optionally initialise (node).

    Threads: "Value" arrives where the parameter is set (the audio thread when a modulation
    source drives it); nothing here allocates or locks besides the output's send.
*/
template <typename P, typename Logic>
class converter : public mothernode,
                  public pimpl::templated_mode,
                  public pimpl::no_mod_normalisation,
                  public pimpl::parameter_node_base<P>,
                  public pimpl::no_processing
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("converter");
        return id;
    }

    converter()
        : templated_mode (getStaticId(), "conversion_logic"),
          no_mod_normalisation (getStaticId(), { "Value" }),
          pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {}

    static juce::String getDescription()            { return "converts a control value"; }
    static constexpr bool isNormalisedModulation()  { return false; }

    void initialise (void* ownerNode) override
    {
        if constexpr (requires (Logic& l, ObjectWithValueTree* n) { l.initialise (n); })
            logic.initialise (static_cast<ObjectWithValueTree*> (ownerNode));
    }

    void prepare (PrepareSpecs specs) override
    {
        logic.prepare (specs);

        if (valueReceived)
            setValue (lastInput);
    }

    void setValue (double v)
    {
        valueReceived = true;
        lastInput = v;
        this->p.call (logic.getValue (v));
    }

    template <int Index>
    void setParameter (double v)
    {
        static_assert (Index == 0, "the converter has one parameter");
        setValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<converter> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    Logic& getLogic() noexcept                      { return logic; }
    double getLastInput() const noexcept            { return lastInput; }

private:
    Logic logic;
    bool valueReceived = false;
    double lastInput = 0.0;
};

} // namespace vantra::control
