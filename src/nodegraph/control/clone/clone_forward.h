#pragma once

#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/control/clone/CloneParameters.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control
{

/** "control.clone_forward": sends its input ("Value") unchanged to the same parameter in
    every clone of a clone container: the output does not scale it, so a single connection
    gives each clone's parameter exactly the node's input, whatever its range. "Value" is an
    unscaled parameter: a connection into it passes values outside 0 ... 1 as they are.

    ParameterType is the output (parameter::clone_holder, or the clone connection of a
    compiled network; see clone_cable). The clone count is the "NumClones" parameter
    (truncated, 1 ... 128) or the container's number of active clones; every change of it
    sends the input to every clone, 0 first. Nothing is sent before the count is set.

    The input and the count are atomics (parameter callbacks and the container may come from
    different threads). A send neither allocates nor waits.
*/
template <typename ParameterType>
class clone_forward : public pimpl::no_processing,
                      public pimpl::parameter_node_base<ParameterType>,
                      public mothernode,
                      public CloneParameters<clone_forward<ParameterType>>,
                      public pimpl::no_mod_normalisation
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("clone_forward");
        return id;
    }

    clone_forward()
        : no_processing (getStaticId()),
          pimpl::parameter_node_base<ParameterType> (getStaticId()),
          Parameters (0),
          no_mod_normalisation (getStaticId(), { "Value" })
    {
        CloneCount::initialiseOutput (getStaticId(), this->p, this, false);
    }

    static juce::String getDescription()            { return "forwards the unscaled input parameter to all clones"; }
    static constexpr bool isPolyphonic()            { return false; }

    //==============================================================================
    /** 0: NumClones, 1: Value (see CloneParameters). */
    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clone_forward> b (*this, list);
        Parameters::addParameters (b, 0.0f);
    }

private:
    using Parameters = CloneParameters<clone_forward>;
    friend Parameters;

    void inputChanged() noexcept                    { sendToAllClones(); }
    void countChanged (int) noexcept                { sendToAllClones(); }

    void sendToAllClones() noexcept
    {
        const int n = this->numClones.get();
        const auto v = this->lastInput.load (std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
            this->p.callEachClone (i, v);
    }
};

} // namespace vantra::control
