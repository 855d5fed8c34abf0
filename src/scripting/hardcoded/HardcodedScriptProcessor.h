#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"

namespace kobu
{

//==============================================================================
/**
    The base of the built-in MIDI processors whose interface and callbacks are written in C++.

    Seen from outside it is a script MIDI processor: it owns a content of interface components,
    its attributes are the values of those components (attribute i is component i, in creation
    order), and its state carries their values as a "Content" child. It has no script engine:
    a subclass builds its interface in onInit() with Content::addComponentOfType() and overrides
    the event callbacks, calling the embedded Message and Synth objects as a script would
    (Synth::internalAddNoteOn() to make a note, Synth::noteOffDelayedByEventId() to end it,
    Synth::startTimer() for a clock, Message::ignoreEvent() to swallow the event).

    The content accepts new components for the processor's whole life, so onInit() may run
    again: a restore runs it, the add calls then find the components by name and only move
    them, the stored values are applied and onControl() runs once per component, in order.

    Threads. processKobuEvent() and the event callbacks run on the audio thread and neither
    allocate, lock nor throw. onControl() runs on the thread that changes a component, under
    the main controller's audio lock when that thread is not the audio thread, so that a
    subclass may change what its event callbacks read without a lock of its own.
*/
class HardcodedScriptProcessor : public ScriptBaseMidiProcessor,
                                 public ProcessorWithDynamicExternalData,
                                 public ScriptingApi::Synth::TimerHost
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** Builds the content and the script objects; the owner synth is what Synth and Sampler
        refer to (the factory passes the chain's sound generator, and sets it as the owner synth
        once the processor is complete).
    */
    HardcodedScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~HardcodedScriptProcessor() override;

    //==============================================================================
    /** Builds the interface and resets the state. The factory calls it once the object is
        complete; every restore calls it again.
    */
    virtual void onInit() {}

    /** Appends the id of every component, in order, to the parameter ids (an id that is
        there already is kept once), and gives the dispatch source one attribute slot per
        component.
    */
    void registerComponentsAsParameters();

    //==============================================================================
    /** Points the message object at the event, counts the keys of events that are not
        artificial and calls the callback of the event's type. A timer event of this processor's
        timer slot calls onTimer() and is marked ignored; every other type passes untouched.
    */
    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

    /** The module state, then onInit() again, the stored values (without callbacks), then
        controlCallback() for every component in order with its value.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Calls onControl() with the component and a copy of the value: at once on the audio
        thread, else under the audio lock. A script error (a juce::String) that onControl()
        raises is caught here and dropped.
    */
    void controlCallback (ScriptComponent* component, const juce::var& value) override;

    //==============================================================================
    // The timer of Synth.startTimer(): one of the owner's four timer slots.
    void setDeferredCallbacks (bool) override {}
    const char* startScriptTimer (double seconds, double startDelaySeconds) override;
    void stopScriptTimer() override;
    bool isScriptTimerRunning() const override;
    double getScriptTimerInterval() const override;

    //==============================================================================
    ScriptingApi::Message& getMessageObject() noexcept              { return *message; }
    ScriptingApi::Synth& getSynthObject() noexcept                  { return *synth; }
    ScriptingApi::Engine& getEngineObject() noexcept                { return *engine; }
    ScriptingApi::Sampler& getSamplerObject() noexcept              { return *sampler; }

protected:
    //==============================================================================
    // The callbacks; the base's are empty. The event callbacks read the message object's
    // current event (getCurrentEvent()).
    virtual void onNoteOn() noexcept {}
    virtual void onNoteOff() noexcept {}

    /** Controllers, pitch bend (controller number 128) and aftertouch (129). */
    virtual void onController() noexcept {}

    /** The processor's timer fired; the offset is the timer event's position in the block. */
    virtual void onTimer (int offset) noexcept       { juce::ignoreUnused (offset); }

    virtual void onControl (ScriptComponent* component, const juce::var& value) { juce::ignoreUnused (component, value); }
    virtual void onAllNotesOff() noexcept {}

    /** The event being processed (null outside processKobuEvent()). */
    KobuEvent* getCurrentEvent() const noexcept                     { return message->getWritableEvent(); }

    /** The controller number of an event: 128 for pitch bend, 129 for aftertouch, else its
        number byte.
    */
    static int getControllerNumberOf (const KobuEvent& e) noexcept;

    /** The content (never null while the processor lives). */
    ScriptingApi::Content& getContent() const noexcept              { return *contentPointer; }

    /** The uptime of the main controller in seconds, plus the current event's position in the
        block (as Engine.getUptime() gives it to scripts).
    */
    double getUptimeOfCurrentEvent() const noexcept;

    /** The sample rate of the main synth chain (44100 before it is prepared). */
    double getMainSampleRate() const noexcept;

    /** Sets a property of a component as a script sets it. */
    static void setProperty (ScriptComponent* c, const juce::Identifier& id, const juce::var& value);

private:
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synth;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Console> console;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engine;
    ScriptingApi::Content* contentPointer = nullptr;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> sampler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HardcodedScriptProcessor)
    JUCE_DECLARE_NON_COPYABLE (HardcodedScriptProcessor)
};

} // namespace kobu
