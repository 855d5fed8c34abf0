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
    applyKeptKeyChanges()) hands the kept changes to the synth object first. They are kept as
    their sum, which holds however many events a long run meets: whether every key was
    released, each key's last change since, and what they did to the count of pressed keys
    (a note-off never takes it below 0). Handing that on leaves the synth object as the
    changes one by one in their order would.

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

    /** Keeps the key change of an event that is not artificial, for the next entry; an
        all-notes-off makes every earlier kept change moot.
    */
    void keepKeyChange (const KobuEvent& e) noexcept;

    /** Hands the kept key changes to the synth object (none without one) and forgets them. */
    void applyKeptKeyChanges() noexcept;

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

    /** The sum of the key changes kept since the last hand-over. The count of pressed keys
        c becomes max (countFloor, c + countShift) (after a reset, from 0).
    */
    struct KeptKeyChanges
    {
        enum class KeyState : juce::uint8 { unchanged, pressed, released };

        bool any = false;
        bool allReleased = false;
        int countFloor = 0;
        int countShift = 0;
        std::array<KeyState, 128> keys {};
    };

    KeptKeyChanges kept;

    JUCE_DECLARE_NON_COPYABLE (ScriptModulatorObjects)
};

} // namespace kobu
