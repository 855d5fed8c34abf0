#pragma once

#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/clone/CloneCount.h"
#include "nodegraph/control/clone/CloneParameters.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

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
                    public CloneParameters<clone_cable<ParameterType, LogicType>>,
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
          Parameters (0),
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
    /** 0: NumClones, 1: Value (see CloneParameters), 2: Gamma. */
    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 2)
            setGamma (v);
        else
            Parameters::template setParameter<P> (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<clone_cable> b (*this, list);
        Parameters::addParameters (b, 0.0f);
        b.template add<2> ("Gamma", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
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
        if ((unsigned int) logic.getModeIndex() <= 7u)
            Parameters::numClonesChanged (n);
    }

    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if (! NoteEvent::isNoteOn (e))
            return;

        const auto mode = logic.getModeIndex();

        if (mode == 2 || mode == 5 || mode == 6)
            this->setValue (NoteEvent::getNoteOnFrequency (e) / 20000.0);
        else if (mode == 3)
        {
            sendToAllClones();
        }
    }

    //==============================================================================
    LogicType& getLogic() noexcept                  { return logic; }
    double getGamma() const noexcept                { return gamma.load (std::memory_order_relaxed); }

private:
    using Parameters = CloneParameters<clone_cable>;
    friend Parameters;

    void inputChanged() noexcept                    { sendToAllClones(); }
    void countChanged (int) noexcept                { sendToAllClones(); }

    void sendToAllClones() noexcept
    {
        const int n = this->numClones.get();
        const auto v = this->lastInput.load (std::memory_order_relaxed);
        const auto g = gamma.load (std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
            this->p.callEachClone (i, logic.getValue (i, n, v, g));
    }

    std::atomic<double> gamma { 0.0 };
    LogicType logic;
};

} // namespace vantra::control
