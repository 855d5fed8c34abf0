#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/presets/FrontInterface.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <array>

namespace kobu
{

/** "ScriptProcessor": a MIDI processor whose script reacts to notes, controllers and timers and
    builds an interface.

    Its callbacks are "onInit", "onNoteOn", "onNoteOff", "onController", "onTimer" and
    "onControl" (number, value). A note-on, note-off or controller event runs its callback on
    the audio thread, with the event in the script's "Message" object; an all-notes-off runs
    none. Keys pressed and released by events that are not artificial are counted in the
    "Synth" object.

    One engine never runs on two threads: an event that meets the engine busy with code on the
    script thread (a control callback) waits in a ring of capacity deferredRingSize and runs
    before the next event that finds the engine free. A full ring drops the event; the next
    drain reports how many were lost on the console and asks for an all-notes-off, so that no
    note whose note-off was lost keeps sounding. While the script thread runs code of this
    processor (a control callback, say), an event that meets the busy engine is not run
    there: the audio thread leaves it alone and the script sees the next one.

    One script processor of the module tree may declare itself the front interface
    ("Content.makeFrontInterface"): its content is then the instrument's interface, whose
    control values user presets and the host's state store.

    The module's attributes are the interface controls: attribute i is the value of control i.
*/
class JavascriptMidiProcessor : public MidiProcessor,
                                public JavascriptProcessor,
                                public ProcessorWithScriptingContent,
                                public FrontInterface
{
public:
    /** The callbacks, by index. */
    enum Callback
    {
        onInit = 0,
        onNoteOn,
        onNoteOff,
        onController,
        onTimer,
        onControl,
        numCallbacks
    };

    JavascriptMidiProcessor (MainController* mc, const juce::String& id);
    ~JavascriptMidiProcessor() override;

    juce::Identifier getType() const override                   { return "ScriptProcessor"; }
    juce::String getName() const override                       { return "Script Processor"; }
    juce::String getDescription() const override                { return "Script Processor"; }

    /** The number of interface controls. */
    int getNumAttributes() const override                       { return getNumScriptParameters(); }

    /** The value of control i; 1.0 without content or outside the controls. */
    float getAttribute (int index) const override;

    /** The "defaultValue" of control i; 0 outside the controls. */
    float getDefaultValue (int index) const override;

    /** Sets control i and routes the value (see ProcessorWithScriptingContent). */
    void setInternalAttribute (int index, float value) override;

    juce::Identifier getAttributeId (int index) const override  { return getControlIdentifier (index); }

    int getOnControlCallbackIndex() const override              { return onControl; }

    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

    void registerApiObjects() override;

    /** The base state, the script ("Script", "UIData") and the "Content" child with the
        control values.
    */
    juce::ValueTree storeAsValueTree() const override;

    /** The script first (which compiles it), then the base state, then the control values of
        the "Content" child.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The content's "Content" tree; an invalid tree without content. */
    juce::ValueTree exportInterfaceValues() const override;

    /** Restores the content's control values from the tree (nothing without content). */
    void restoreInterfaceValues (const juce::ValueTree& contentTree) override;

    /** The first script processor of the main controller's module tree (a module before its
        children) that is the front interface, or null.
    */
    static JavascriptMidiProcessor* findFrontInterfaceProcessor (MainController* mc);

    /** The "Message" and "Synth" objects that every compile registers. */
    ScriptingApi::Message& getMessageObject() noexcept          { return *messageObject; }
    ScriptingApi::Synth& getSynthObject() noexcept              { return *synthObject; }

    /** How many event callbacks ran, and how many events met a busy engine. */
    int getNumEventCallbacksRun() const noexcept                { return numEventCallbacks.load(); }
    int getNumEventsMeetingBusyEngine() const noexcept          { return numBusyEvents.load(); }

    /** The events that wait for the engine. */
    int getNumDeferredEvents() const noexcept                   { return deferredFifo.getNumReady(); }

    static constexpr int deferredRingSize = 1024;

private:
    /** Runs the callback of one event (the engine is free). */
    void runEventCallback (KobuEvent& e) noexcept;

    /** Runs the events that waited, and reports a lost event. */
    void drainDeferredEvents() noexcept;

    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> messageObject;
    std::array<KobuEvent, deferredRingSize> deferredEvents {};
    juce::AbstractFifo deferredFifo { deferredRingSize };
    std::atomic<int> numLostEvents { 0 };
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synthObject;
    std::atomic<int> numEventCallbacks { 0 }, numBusyEvents { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMidiProcessor)
    JUCE_DECLARE_NON_COPYABLE (JavascriptMidiProcessor)
};

} // namespace kobu
