#pragma once

#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>

namespace vantra::control
{

/** Turns every call of its "Value" into a reset pulse for gate-like parameters: it sends 0
    and then 1 through its output, at once, on the thread that set the value (whatever the
    value). After a pulse the output's last value is 1.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. The flash counter rises with every
    pulse for an editor to watch.
*/
template <typename P>
class resetter : public mothernode,
                 public pimpl::no_processing,
                 public pimpl::parameter_node_base<P>
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("resetter");
        return id;
    }

    resetter()
        : no_processing (getStaticId()),
          pimpl::parameter_node_base<P> (getStaticId())
    {
        // Its output is a template argument that follows the voice count of its network.
        NodePropertyRegistry::addNodeWithProperty (getStaticId(), "TemplateArgumentIsPolyphonic");
    }

    static juce::String getDescription()            { return "Sends an inverted impulse (0,1) to reset gate-like parameters"; }

    template <int Index>
    void setParameter (double) noexcept
    {
        static_assert (Index == 0, "the resetter has one parameter");

        flashCounter.fetch_add (1, std::memory_order_relaxed);
        this->p.call (0.0);
        this->p.call (1.0);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<resetter> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    int getFlashCounter() const noexcept            { return flashCounter.load (std::memory_order_relaxed); }

private:
    std::atomic<int> flashCounter { 0 };
};

} // namespace vantra::control
