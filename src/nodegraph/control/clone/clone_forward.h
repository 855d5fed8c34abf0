#pragma once

#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/wrap/clone_manager.h"

#include <atomic>
#include "nodegraph/control/pimpl/no_mod_normalisation.h"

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
                      public wrap::clone_manager::Listener,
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
          no_mod_normalisation (getStaticId(), { "Value" })
    {
        CloneCount::initialiseOutput (getStaticId(), this->p, this, false);
    }

    static juce::String getDescription()            { return "forwards the unscaled input parameter to all clones"; }
    static constexpr bool isPolyphonic()            { return false; }

    //==============================================================================
    /** 0: NumClones, 1: Value. */
    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setNumClones (v);
        else if constexpr (P == 1)
            setValue (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clone_forward> b (*this, list);
        CloneCount::addParameter<0> (b);
        b.template add<1> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    void setValue (double v) noexcept
    {
        lastInput.store (v, std::memory_order_relaxed);
        sendToAllClones();
    }

    void setNumClones (double x) noexcept
    {
        if (numClones.setFromParameter (x) >= 0)
            sendToAllClones();
    }

    void numClonesChanged (int n) override
    {
        if (numClones.setFromContainer (n) >= 0)
            sendToAllClones();
    }

    int getNumClones() const noexcept               { return numClones.get(); }
    double getLastInput() const noexcept            { return lastInput.load (std::memory_order_relaxed); }

private:
    void sendToAllClones() noexcept
    {
        const int n = numClones.get();
        const auto v = lastInput.load (std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
            this->p.callEachClone (i, v);
    }

    std::atomic<double> lastInput { 0.0 };
    CloneCount numClones { 0 };
};

} // namespace vantra::control
