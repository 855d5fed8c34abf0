#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/presets/FrontInterface.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/ScriptingApiServer.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"
#include "scripting/processors/ScriptNetworkHolder.h"

#include <juce_events/juce_events.h>

#include <array>

namespace kobu
{

/** "ScriptProcessor": a MIDI processor whose script reacts to notes, controllers and timers and
    builds an interface.

    Its callbacks are, by index, "onInit", "onNoteOn", "onNoteOff", "onController" (also for
    pitch bend, aftertouch and program changes), "onTimer" and "onControl" (number, value). An
    event runs its callback with the event in the script's "Message" object; the keys of
    events that are not artificial are counted in the "Synth" object (an artificial note-on
    runs "onNoteOn" all the same). An all-notes-off ends every pressed key and calls the
    script's all-notes-off function ("Message.setAllNotesOffCallback"), and runs no callback.
    A timer event of the module's own timer runs "onTimer" and is marked ignored; a failed
    "onTimer" does not run again until a compile or another callback has succeeded.

    Callbacks run in one of two modes, which "Synth.deferCallbacks" switches:
    - synchronous: on the audio thread, in the event's place, where the script may change the
      event. An event that meets the engine busy with script code on another thread (a
      control callback, say) is not run there: it goes the deferred way (below), so that one
      engine never runs on two threads at once and the audio thread never waits;
    - deferred: the audio thread only copies the event into a ring of deferredRingSize slots
      (at most deferredRingSize - 1 events wait between two ticks). Every 30 ms the message
      thread hands each waiting event that is neither artificial nor ignored to the script
      thread, where its callback runs with a read-only copy: the event itself has passed on.
      The timer is a message-thread timer whose ticks run "onTimer" on the script thread too.
    A full ring loses the newest events; the next tick reports how many on the console and
    switches all notes off, so that no note whose note-off was lost keeps sounding.

    One script processor of the module tree may declare itself the front interface
    ("Content.makeFrontInterface"): its content is then the instrument's interface, whose
    control values user presets and the host's state store. Every compile clears the mark
    first, so a script that no longer declares it is no longer the front interface.

    The module's attributes are the interface controls: attribute i is the value of control i.

    The module holds complex data of every kind, made when it is first asked for (by a
    component whose "processorId" names the module, or registerAtParent()); its state keeps
    how many of each kind it holds, so that a restore makes them before anything asks.

    Like every script module it holds node networks ("Engine.createDspNetwork"), which its
    state keeps; a MIDI processor renders no audio, so they process nothing here.
*/
class JavascriptMidiProcessor : public ScriptBaseMidiProcessor,
                                public JavascriptProcessor,
                                public ProcessorWithDynamicExternalData,
                                public FrontInterface,
                                public ScriptingApi::Synth::TimerHost,
                                public ScriptNetworkHolder,
                                private juce::Timer
{
public:
    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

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

    /** The slots of the deferred ring; one always stays free. */
    static constexpr int deferredRingSize = 1024;

    JavascriptMidiProcessor (MainController* mc, const juce::String& id);
    ~JavascriptMidiProcessor() override;

    juce::Identifier getType() const override                   { return "ScriptProcessor"; }
    juce::String getName() const override                       { return "Script Processor"; }
    juce::String getDescription() const override                { return "MIDI Processor that allows scripting."; }

    MainController* getMainController() const override;

    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

    /** The controls are the parameters: a connection to control k's "matrixTargetId". */
    void addMatrixConnection (int attributeIndex, int sourceIndex) override   { addMatrixConnectionOfControl (attributeIndex, sourceIndex); }
    juce::String getMatrixTargetId (int attributeIndex) const override        { return getMatrixTargetIdOfControl (attributeIndex); }
    void addMatrixTargetIdsOfControls (juce::StringArray& list) const override { addMatrixTargetIdsOfComponents (list); }

    /** Clears the front-interface mark and puts in, in this order: "ModuleIds", the root
        object "Content", "Message", "Engine", "Settings", "FileSystem", "Threads", "Date",
        "Server", "Console", "Colours", "Synth", "Sampler", and the root objects "Libraries"
        and "Buffer". All are new at every compile.
    */
    void registerApiObjects() override;

    /** The script modules' symbol: a pair of braces. */
    juce::Path getIconPath() const override                     { return createScriptIcon(); }

    /** That symbol, for whatever stands for a script module (its ends of global cables). */
    static juce::Path createScriptIcon();

    /** The panels of the interface follow the host's suspension, and so does the 30 ms poll
        that hands deferred events on: events of deferred mode wait in the ring (or are lost
        once it is full) until the interface resumes.
    */
    void onSuspendStateChange (bool shouldBeSuspended) override;

    /** Whether the poll that hands deferred events on is suspended. */
    bool isDeferredExecutionSuspended() const noexcept;

    /** The base state with the "Content" child, then the script ("UIData", "Script"). */
    juce::ValueTree storeAsValueTree() const override;

    /** The script first (which compiles it), then the base state, then the control values of
        the "Content" child.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The first script processor of the main controller's module tree (a module before its
        children) that is the front interface, or null.
    */
    static JavascriptMidiProcessor* findFrontInterfaceProcessor (MainController* mc);

    /** The first script processor of the main controller's module tree (a module before its
        children), the interface script of the interface panel; null when there is none.
    */
    static JavascriptMidiProcessor* findFirstInModuleTree (MainController* mc);

    //==============================================================================
    /** The objects of the last compile; null before the first. */
    ScriptingApi::Message* getMessageObject() const noexcept   { return messageObject.get(); }
    ScriptingApi::Synth* getSynthObject() const noexcept       { return synthObject.get(); }
    ScriptingApi::Engine* getEngineObject() const noexcept     { return engineObject.get(); }
    ScriptingApi::Sampler* getSamplerObject() const noexcept   { return samplerObject.get(); }
    ScriptingApi::Server* getServerObject() const noexcept     { return serverObject.get(); }

    //==============================================================================
    void setDeferredCallbacks (bool shouldBeDeferred) override;
    bool isDeferred() const noexcept                            { return deferredCallbacks.load(); }

    /** In synchronous mode a timer slot of the sound generator (0 to 3): the slot the module
        holds, else the first whose interval is 0 (none when all four run). An interval below
        4 ms keeps the slot but clears its next tick. In deferred mode the module's own
        message-thread timer, with the interval in whole milliseconds; the slot is given up.
    */
    const char* startScriptTimer (double seconds, double startDelaySeconds) override;

    /** Synchronous mode gives the slot up; deferred mode keeps its index. */
    void stopScriptTimer() override;
    bool isScriptTimerRunning() const override;
    double getScriptTimerInterval() const override;

    /** "onTimer", unless the module is bypassed, the callback has no code or the last result
        is a failure. The outcome goes to the last result.
    */
    void runOnTimerCallback();

    //==============================================================================
    /** The events that wait in the deferred ring. */
    int getNumDeferredEvents() const noexcept;

    /** How many event callbacks ran, and how many events met a busy engine. */
    int getNumEventCallbacksRun() const noexcept                { return numEventCallbacks.load(); }
    int getNumEventsMeetingBusyEngine() const noexcept          { return numBusyEvents.load(); }

    /** Hands the waiting events to the script thread now (what every tick does). */
    void handDeferredEventsOn();

private:
    class DeferredExecutioner;

    /** Copies the event into the ring; a full ring counts it as lost. */
    void deferEvent (const KobuEvent& e) noexcept;

    /** The callbacks of one event (see the class); the Message object points at it already. */
    void dispatchEventToCallbacks (KobuEvent& e);

    /** The callback at the index, when it has code; the outcome goes to the last result. */
    void runCallback (int index);

    /** The body of a deferred event's task on the script thread. */
    juce::Result runDeferredEvent (const KobuEvent& e);

    /** The message-thread timer of deferred mode: hands a tick to the script thread. */
    void timerCallback() override;

    std::unique_ptr<DeferredExecutioner> executioner;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Message> messageObject;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engineObject;
    juce::WeakReference<ScriptingApi::Server> serverObject;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Sampler> samplerObject;
    juce::ReferenceCountedObjectPtr<ScriptingApi::Synth> synthObject;
    std::atomic<bool> deferredCallbacks { false };
    std::atomic<int> numEventCallbacks { 0 }, numBusyEvents { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMidiProcessor)
    JUCE_DECLARE_NON_COPYABLE (JavascriptMidiProcessor)
};

} // namespace kobu
