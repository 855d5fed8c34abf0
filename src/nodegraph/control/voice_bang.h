#pragma once

#include "nodegraph/control/MidiContext.h"
#include "nodegraph/control/pimpl/no_processing.h"
#include "nodegraph/control/pimpl/parameter_node_base.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/dsp/NoteEvent.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::control
{

/** "control.voice_bang": sends its "Value" through its output at every note-on that reaches
    it, that is whenever a voice starts; two note-ons send it twice, and nothing else (a
    note-off, a controller, a change of "Value") sends anything. One value for the whole node.

    It only makes sense where voices start: preparing it without a voice index (a one-voice
    network, or a compiled network without voices) or with a voice handler that is switched
    off fails with "Can't use this node in a monophonic network". A network that runs from its description gives its nodes no voice
    index of its own; there the node also accepts a polyphonic root network, which it notes
    when it is initialised.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network.
*/
template <typename P>
class voice_bang : public mothernode,
                   public pimpl::parameter_node_base<P>,
                   public pimpl::no_processing
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("voice_bang");
        return id;
    }

    voice_bang()
        : pimpl::parameter_node_base<P> (getStaticId()),
          no_processing (getStaticId())
    {}

    static juce::String getDescription()            { return "sends out the current value when a voice is started (note-on is received)"; }

    void initialise (void* ownerNode) override
    {
        inPolyphonicNetwork = isInPolyphonicNetwork (getOwnerNode (ownerNode));
    }

    void prepare (PrepareSpecs specs) override
    {
        // A voice handler that is switched off renders no voices: no voice ever starts.
        const bool voicesStart = specs.voiceIndex != nullptr ? specs.voiceIndex->isEnabled() : inPolyphonicNetwork;

        if (! voicesStart)
            Error::throwError (Error::PolyOnlyNode);
    }

    void handleKobuEvent (kobu::KobuEvent& e)
    {
        if (NoteEvent::isNoteOn (e))
            this->p.call (value);
    }

    template <int Index>
    void setParameter (double v) noexcept
    {
        static_assert (Index == 0, "the voice bang has one parameter");
        value = v;
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<voice_bang> b (*this, list);
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

private:
    double value = 0.0;
    bool inPolyphonicNetwork = false;
};

} // namespace vantra::control
