#pragma once

#include "update/events/KobuEvent.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vantra { class DspNetwork; }

namespace kobu
{

class KobuJavascriptEngine;
class Modulator;
class Processor;
class ProcessorWithScriptingContent;

namespace ScriptingApi
{
class Engine;
class Message;
class Synth;
}

/** The script objects that every script modulator registers, and the bookkeeping of the
    events they see.

    registerApiObjects() makes a new "Message", "Engine" and "Synth" (bound to the nearest
    sound generator above the modulator) and registers, in this order, the message, the
    engine, a new "Settings", "FileSystem" and "Threads" when asked (the envelope modulator
    does), a new "Console", a new "Modulator" for the module and the synth. The previous
    objects are released.

    While a ScopedEvent lives the message object reads the event; unless the module keeps no
    key tracking (the script envelope), an event that is not artificial moves the synth
    object's key tracking (a note-on presses its key, a note-off releases it, an all-notes-off
    releases every key).

    An event that meets the module while its script code runs on another thread (a compile,
    which replaces the synth object, or a control callback) cannot wait and must not touch the
    synth object: keepKeyChange() keeps what it does to the keys, and the next ScopedEvent (or
    applyKeptKeyChanges()) hands the kept changes to the synth object first, in their order.

    Audio thread: the event bookkeeping allocates nothing. One thread at a time dispatches the
    events of a module, so the kept changes need no lock.
*/
class ScriptModulatorObjects
{
public:
    ScriptModulatorObjects();
    ~ScriptModulatorObjects();

    void registerApiObjects (KobuJavascriptEngine& engine, ProcessorWithScriptingContent& content, Modulator& modulator,
                             bool withSettingsFilesAndThreads = false);

    ScriptingApi::Message* getMessage() const noexcept          { return message.get(); }
    ScriptingApi::Engine* getEngine() const noexcept            { return engineObject.get(); }
    ScriptingApi::Synth* getSynth() const noexcept              { return synth.get(); }

    /** Prepares a modulation network: at the control rate, a block of samplesPerBlock / 8, one
        channel.
    */
    static void prepareAtControlRate (vantra::DspNetwork& network, double controlRate, int samplesPerBlock);

    /** The nearest module above p that is a sound generator, or null. */
    static Processor* findOwnerSynth (Processor& p);

    /** Whether the events a module handles move the synth object's key tracking. */
    enum class KeyTracking
    {
        followEvents,
        none
    };

    /** Keeps the key change of an event that is not artificial, for the next entry. Beyond
        maxKeptKeyChanges during one run elsewhere the later changes are lost; an
        all-notes-off makes every earlier kept change moot.
    */
    void keepKeyChange (const KobuEvent& e) noexcept;

    /** Hands the kept key changes to the synth object, oldest first (none without one). */
    void applyKeptKeyChanges() noexcept;

    static constexpr int maxKeptKeyChanges = 256;

    struct ScopedEvent
    {
        ScopedEvent (ScriptModulatorObjects& objects, const KobuEvent& e,
                     KeyTracking keyTracking = KeyTracking::followEvents) noexcept;
        ~ScopedEvent() noexcept;

        ScriptModulatorObjects& owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedEvent)
    };

private:
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> message;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engineObject;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synth;

    struct KeyChange
    {
        enum class Kind : juce::uint8 { pressed, released, allReleased };

        Kind kind = Kind::pressed;
        int noteNumber = 0;
    };

    std::array<KeyChange, maxKeptKeyChanges> keptKeyChanges {};
    int numKeptKeyChanges = 0;

    JUCE_DECLARE_NON_COPYABLE (ScriptModulatorObjects)
};

} // namespace kobu
