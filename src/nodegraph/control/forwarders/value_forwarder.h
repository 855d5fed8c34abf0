#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control::pimpl
{

/** The body of the control nodes that pass their "Value" on unchanged (the unscaler, the
    normaliser and the locked modulation draggers): every call of "Value" sends the value
    through the output, also when it equals the one sent before; nothing is clamped or
    rescaled. What tells the nodes apart is how the network treats the value on the way in
    (an unscaled "Value") and on the way out (a normalised output or not); the node classes
    only register that.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. The send takes only the output's
    read lock and never allocates.
*/
template <typename P>
class value_forwarder : public mothernode,
                        public parameter_node_base<P>,
                        public no_processing
{
public:
    static constexpr bool isPolyphonic()            { return false; }

    template <int Index>
    void setParameter (double v) noexcept
    {
        static_assert (Index == 0, "the node has one parameter");
        setValue (v);
    }

    void setValue (double v) noexcept               { this->p.call (v); }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<value_forwarder> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

protected:
    explicit value_forwarder (const juce::Identifier& nodeId)
        : parameter_node_base<P> (nodeId),
          no_processing (nodeId)
    {}
};

} // namespace vantra::control::pimpl
