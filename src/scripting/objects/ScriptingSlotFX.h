#pragma once

#include "core/synth/HotswappableProcessor.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu::ScriptingObjects
{

/** The script object "SlotFX": a handle to an effect slot, a module whose effect is chosen by
    name at run time.

    Two kinds of module are slots: a HotswappableProcessor (the effect slot "SlotFX", which
    holds one effect module, and the slots that run one compiled network, "Hardcoded Master
    FX") exchanges the effect it runs; "setEffect" and "getCurrentEffect" give an "Effect"
    handle to the module that runs it (the effect slot's held effect, whose attributes the
    handle sets; the compiled-network slot itself); a network holder
    (vantra::DspNetwork::Holder, a script effect) exchanges its active node network. The
    handle keeps no state of its own: every method asks the module anew, so two handles to
    one slot see the same effect, and a handle whose module is gone answers like a module of
    neither kind (an invalid "Effect" handle, false, an empty list, "").

    The interface script chooses the networks of its slots with it, and shows their
    parameters on its knobs:

    @code
    const var slot = Synth.getSlotFX ("Effect Slot 1");
    slot.setEffect ("Reverb");          // the slot's "Effect" handle
    slot.getCurrentEffectId();          // "Reverb"
    slot.setParameterKnobs (knobs);     // the knobs read as the network's parameters
    slot.getParameterValue (0, 0.25);   // the mix that the first knob sets at a quarter
    @endcode

    "getParameterProperties" lists, for a compiled network, each parameter's "text" (its id),
    "label" (the word on its knob), "hasKnob" (false for a parameter that the network does not
    use), "min", "max", "stepSize", "middlePosition" and "defaultValue".

    "setEffect" exchanges the network inside a kill-state task: on the loading or the script
    thread while audio runs the voices are killed first, and the slot module exchanges the
    network under its own lock, so that the audio thread skips the slot meanwhile. A slot that
    fades from one network to the next by itself (HotswappableProcessor::exchangesWhilePlaying(),
    the compiled-network slots of the master chain) changes it without a task: the voices play
    on. Called on an audio thread (a MIDI callback) the exchange is handed to the loading
    thread, which runs it with the voices killed, and the slot's handle returns at once; the
    name that is loaded until then is the old one. The name of the loaded network changes
    nothing; the text "undefined" is refused.

    "setEffectWithValues" (name, values) loads as "setEffect" does; a network that is loaded
    now starts with the values of the object's properties (by parameter name) in place of its
    defaults, before it plays, where an interface would otherwise set them once it plays:

    @code
    slot.setEffectWithValues ("Filter", { "HPFreq": 0 });
    @endcode
*/
class ScriptingSlotFX : public ScriptingModuleHandle
{
public:
    ScriptingSlotFX (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingSlotFX() override;

    juce::Identifier getObjectName() const override;
    juce::String getValueText() const override                      { return "SlotFX"; }

    //==============================================================================
    /** Loads the effect of that name; the slot's "Effect" handle, or the holder's network. A
        hot-swappable slot's unit that is loaded now starts with the values (a holder's network
        does not take them).
    */
    juce::var setEffect (const juce::String& effectName, const HotswappableProcessor::StartValues& values = {});

    juce::var getCurrentEffect() const;
    void clear();

    /** Exchanges the effects of two hot-swappable slots; false when either is none. */
    bool swap (const juce::var& otherSlot);

    juce::var getModuleList() const;
    juce::var getParameterProperties() const;
    juce::String getCurrentEffectId() const;

    /** The knobs that show the slot's network parameters, the first knob the first parameter:
        from now on their texts, in the window and for the host, come from the slot, for
        whichever network it holds (see HardcodedSwappableEffect::getKnobTexts()). False for a
        slot that runs no compiled network; an entry that is no slider is left out.
    */
    bool setParameterKnobs (const juce::var& knobs);

    /** The network parameter value that a knob position (0 ... 1) sets, through the
        parameter's range, skew and step; 0 for a slot that runs no compiled network.
    */
    double getParameterValue (int parameterIndex, double knobValue) const;

    /** The knob position of a network parameter value. */
    double getKnobValue (int parameterIndex, double parameterValue) const;

    /** The slot module as hot-swappable module or as network holder while it lives, else null. */
    HotswappableProcessor* getHotswappable() const noexcept;
    vantra::DspNetwork::Holder* getNetworkHolder() const noexcept;

private:
    /** A new "Effect" handle for the module (none for null). */
    juce::var makeEffectHandle (Processor* p) const;

    /** The exchange of a hot-swappable slot on a thread that may wait for the voices. */
    void exchangeWithKilledVoices (HotswappableProcessor& slot, const juce::String& effectName,
                                   const HotswappableProcessor::StartValues& values);

    /** Hands the exchange to the loading thread (the caller is an audio thread). */
    void handOverToLoadingThread (const juce::String& effectName, const HotswappableProcessor::StartValues& values);

    JUCE_DECLARE_NON_COPYABLE (ScriptingSlotFX)
};

} // namespace kobu::ScriptingObjects
