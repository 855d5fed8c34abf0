#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control
{

/** "control.xy": a pad for two values. "X" (0 ... 1) goes out through output 0 and "Y"
    (-1 ... 1) through output 1, as they arrive; nothing is computed. Its editor is a pad on
    which the user drags a dot.

    ParameterType is the output: the run-time list of outputs (parameter::dynamic_list),
    which initialise() fixes at two whatever "NumParameters" the node tree stored, or a fixed
    list of two connections of a compiled network (parameter::list<...>). The node processes
    no audio and has one form for all voices. Its editor refers to it weakly, through its
    mothernode base.

    Threads: setX and setY run on the thread that sets the parameter and only take the read
    side of the output list's lock; they never allocate.
*/
template <typename ParameterType>
class xy : public mothernode,
           public pimpl::parameter_node_base<ParameterType>,
           public pimpl::no_processing
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("xy");
        return id;
    }

    xy()
        : pimpl::parameter_node_base<ParameterType> (getStaticId()),
          no_processing (getStaticId())
    {
        NodePropertyRegistry::setOutputNames (getStaticId(), { "X", "Y" });
    }

    static juce::String getDescription()            { return "A XY-Controller for two parameters"; }

    //==============================================================================
    /** Binds a run-time output list to the node (an ObjectWithValueTree) and gives it
        exactly two outputs, through the node's undo manager.
    */
    void initialise (void* node) override
    {
        if constexpr (requires (ParameterType& o, ObjectWithValueTree* t) { o.initialise (t); })
        {
            auto* n = static_cast<ObjectWithValueTree*> (node);
            auto& list = this->p;

            list.initialise (n);
            list.getNumParametersProperty().storeValue (2, n != nullptr ? n->getUndoManager() : nullptr);
            list.numParametersChanged ("NumParameters", 2);
        }
        else
        {
            juce::ignoreUnused (node);
        }
    }

    //==============================================================================
    void setX (double v) noexcept
    {
        if (getNumOutputs() > 0)
            this->p.template call<0> (v);
    }

    void setY (double v) noexcept
    {
        if (getNumOutputs() > 1)
            this->p.template call<1> (v);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setX (v);
        else if constexpr (P == 1)
            setY (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<xy> b (*this, list);
        b.template add<0> ("X", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Y", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    int getNumOutputs() const noexcept
    {
        if constexpr (requires { ParameterType::size; })
            return ParameterType::size;
        else
            return this->p.getNumOutputs();
    }
};

} // namespace vantra::control
