#pragma once

#include "update/events/KobuEvent.h"

#include <juce_core/juce_core.h>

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

    Audio thread: the event bookkeeping allocates nothing.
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

    JUCE_DECLARE_NON_COPYABLE (ScriptModulatorObjects)
};

} // namespace kobu
