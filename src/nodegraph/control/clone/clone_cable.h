#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "nodegraph/wrap/clone_manager.h"

#include <atomic>

namespace vantra::control
{

/** "control.clone_cable": sends each clone of a clone container a value of its own, spread
    from one input ("Value") by a distribution (LogicType, duplilogic::dynamic in a network
    that runs from its description: chosen by the node's "Mode") with a "Gamma" of 0 ... 1.

    ParameterType is the output: parameter::clone_holder, or the clone connection of a
    compiled network. It is asked for callEachClone (clone index, value) only; a holder also
    learns that the values are normalised and which node to tell the clone count.

    Every send recomputes and sends all clones, 0 to the clone count - 1. The clone count is
    the "NumClones" parameter (truncated, 1 ... 128, whatever the parameter's own range) or
    the number of active clones the container reports, except in "Toggle" mode and for a mode
    text that names no mode, where only the parameter sets it. A note-on sets the input to
    the note's frequency / 20000 in "Harmonics", "Fixed" and "Nyquist" (coarse and fine
    detune and the transpose amount included) and draws new values in "Random"; other events
    do nothing.

    The input, the gamma and the clone count are atomics: parameter callbacks, events on the
    audio thread and the container's count may come from different threads. A send neither
    allocates nor waits.
*/
template <typename ParameterType, typename LogicType>
class clone_cable : public pimpl::no_processing,
                    public pimpl::parameter_node_base<ParameterType>,
                    public mothernode,
                    public wrap::clone_manager::Listener,
                    public pimpl::templated_mode
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("clone_cable");
        return id;
    }

    clone_cable()
        : no_processing (getStaticId()),
          pimpl::parameter_node_base<ParameterType> (getStaticId()),
          templated_mode (getStaticId(), "duplilogic")
    {
        CloneCount::initialiseOutput (getStaticId(), this->p, this, true);
        NodePropertyRegistry::addNodeWithProperty (getStaticId(), "IsProcessingKobuEvent");
    }

    static juce::String getDescription()            { return "Send different values to cloned nodes"; }
    static constexpr bool isProcessingKobuEvent()   { return true; }
    static constexpr bool isNormalisedModulation()  { return true; }
    static constexpr bool isPolyphonic()            { return false; }

    /** Binds the distribution's mode to the node (an ObjectWithValueTree). */
    void initialise (void* node) override
    {
        if constexpr (requires (LogicType& l, ObjectWithValueTree* t) { l.initialise (t); })
            logic.initialise (static_cast<ObjectWithValueTree*> (node));
    }

    //==============================================================================
    /** 0: NumClones, 1: Value, 2: Gamma. */
    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setNumClones (v);
        else if constexpr (P == 1)
            setValue (v);
        else if constexpr (P == 2)
            setGamma (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clone_cable> b (*this, list);
        CloneCount::addParameter<0> (b);
        b.template add<1> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<2> ("Gamma", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    void setNumClones (double x) noexcept
    {
        if (numClones.setFromParameter (x) >= 0)
            sendToAllClones();
    }

    void setValue (double v) noexcept
    {
        lastInput.store (v, std::memory_order_relaxed);
        sendToAllClones();
    }

    void setGamma (double g) noexcept
    {
        gamma.store (juce::jlimit (0.0, 1.0, g), std::memory_order_relaxed);
        sendToAllClones();
    }

    /** The container's number of active clones (ignored in "Toggle" mode and without a
        mode).
    */
    void numClonesChanged (int n) override
    {
        if ((unsigned int) logic.getModeIndex() > 7u)
            return;

        if (numClones.setFromContainer (n) >= 0)
            sendToAllClones();
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        const auto mode = logic.getModeIndex();

        if (mode == 2 || mode == 5 || mode == 6)
        {
            lastInput.store (NoteEvent::getNoteOnFrequency (e) / 20000.0, std::memory_order_relaxed);
            sendToAllClones();
        }
        else if (mode == 3)
        {
            sendToAllClones();
        }
    }

    //==============================================================================
    LogicType& getLogic() noexcept                  { return logic; }
    int getNumClones() const noexcept               { return numClones.get(); }
    double getLastInput() const noexcept            { return lastInput.load (std::memory_order_relaxed); }
    double getGamma() const noexcept                { return gamma.load (std::memory_order_relaxed); }


private:
    void sendToAllClones() noexcept
    {
        const int n = numClones.get();
        const auto v = lastInput.load (std::memory_order_relaxed);
        const auto g = gamma.load (std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
            this->p.callEachClone (i, logic.getValue (i, n, v, g));
    }

    std::atomic<double> lastInput { 0.0 };
    std::atomic<double> gamma { 0.0 };
    CloneCount numClones { 0 };
    LogicType logic;
};

} // namespace vantra::control
