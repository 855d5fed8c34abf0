/*
 * Offers scripts the object "Synth", through which they play notes, send controllers, run a timer
 * and reach the modules of the owning sound generator. A static table pairs script names with
 * small functions that convert the juce::var arguments and call a Synth method, and the
 * constructor registers its rows. Calls that make events check their arguments, build a KobuEvent,
 * time it from the running event and hand it to addEvent, which picks the chain's direct or
 * cross-thread entry. Scripted note-ons are first registered with the event id handler, because
 * later note-offs and fades find their note by that id.
 */
#include "scripting/api/ScriptingApiSynth.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/midi/MidiPlayer.h"
#include "core/presets/FrontInterface.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "frontend/util/UpdateDispatcher.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/components/ScriptingApiContent.h"
#include "core/synth/ScriptableSampler.h"
#include "core/effects/EffectProcessor.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessor.h"
#include "core/modulation/Modulator.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Chain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/HotswappableProcessor.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptBuilder.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/objects/ScriptWavetableController.h"
#include "scripting/objects/ScriptingAudioSampleProcessor.h"
#include "scripting/objects/ScriptDisplayBufferSource.h"
#include "scripting/objects/ScriptSliderPackProcessor.h"
#include "scripting/objects/ScriptingTableProcessor.h"
#include "scripting/objects/ScriptingEffect.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/ScriptingSlotFX.h"
#include "scripting/objects/ScriptingSynth.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <vector>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked, so these bodies may be registered on a Synth only. The constructor
    // does that by passing the table's rows to its own object.
    Synth& synthOf (ApiClass* o) noexcept      { return static_cast<Synth&> (*o); }

    // For methods without a result, so that the script receives undefined rather than a number or
    // a string.
    juce::var none() noexcept                  { return juce::var::undefined(); }

    /** The bodies, by the Synth's method names. */
    namespace synthMethods
    {
        juce::var addToFront (ApiClass* o, V f)                 { synthOf (o).addToFront ((bool) f); return none(); }
        juce::var deferCallbacks (ApiClass* o, V f)             { synthOf (o).deferCallbacks ((bool) f); return none(); }
        // Always channel 1. The delay of 0 is raised to 1 by addNoteOff, so during an event at 100
        // the note-off lands at 101.
        juce::var noteOff (ApiClass* o, V n)                    { synthOf (o).addNoteOff (1, (int) n, 0); return none(); }
        // Unlike noteOff there is no minimum delay of one sample here: the note-off gets the
        // timestamp of the running event itself.
        juce::var noteOffByEventId (ApiClass* o, V id)          { synthOf (o).noteOffDelayedByEventId ((int) id, 0); return none(); }
        juce::var noteOffDelayedByEventId (ApiClass* o, V id, V t) { synthOf (o).noteOffDelayedByEventId ((int) id, (int) t); return none(); }

        // Channel 1 and no start offset. The script gets the event id to end or fade the note
        // with, or -1 when the note was refused.
        juce::var playNote (ApiClass* o, V n, V v)              { return synthOf (o).playNote (1, (int) n, (int) v, 0); }

        juce::var playNoteWithStartOffset (ApiClass* o, V c, V n, V v, V offset)
        {
            return synthOf (o).playNote ((int) c, (int) n, (int) v, (int) offset);
        }

        // Returns no event id, since the note enters through the MIDI input queue and is not
        // registered here as an artificial note.
        juce::var playNoteFromUI (ApiClass* o, V c, V n, V v)   { synthOf (o).playNoteFromUI ((int) c, (int) n, (int) v); return none(); }
        juce::var attachNote (ApiClass* o, V on, V attached)    { return synthOf (o).attachNote ((int) on, (int) attached); }
        juce::var noteOffFromUI (ApiClass* o, V c, V n)         { synthOf (o).noteOffFromUI ((int) c, (int) n); return none(); }
        juce::var setFixNoteOnAfterNoteOff (ApiClass* o, V f)   { synthOf (o).setFixNoteOnAfterNoteOff ((bool) f); return none(); }

        // Calls internalAddNoteOn directly and not playNote, so a velocity of 0 passes here while
        // playNote refuses it.
        juce::var addNoteOn (ApiClass* o, V c, V n, V v, V t)   { return synthOf (o).internalAddNoteOn ((int) c, (int) n, (int) v, (int) t, 0); }
        juce::var addNoteOff (ApiClass* o, V c, V n, V t)       { synthOf (o).addNoteOff ((int) c, (int) n, (int) t); return none(); }
        // The conversion to int drops fractions: a target of -6.5 dB arrives as -6.
        juce::var addVolumeFade (ApiClass* o, V id, V ms, V db) { synthOf (o).addVolumeFade ((int) id, (int) ms, (int) db); return none(); }

        juce::var addPitchFade (ApiClass* o, V id, V ms, V coarse, V fine)
        {
            synthOf (o).addPitchFade ((int) id, (int) ms, (int) coarse, (int) fine);
            return none();
        }

        juce::var addController (ApiClass* o, V c, V n, V v, V t)
        {
            synthOf (o).addController ((int) c, (int) n, (int) v, (int) t);
            return none();
        }

        juce::var addMessageFromHolder (ApiClass* o, V holder)  { return synthOf (o).addMessageFromHolder (holder); }
        juce::var setVoiceGainValue (ApiClass* o, V i, V g)     { synthOf (o).setVoiceGainValue ((int) i, (double) g); return none(); }
        juce::var setVoicePitchValue (ApiClass* o, V i, V p)    { synthOf (o).setVoicePitchValue ((int) i, (double) p); return none(); }

        juce::var startTimer (ApiClass* o, V seconds)           { synthOf (o).startTimer ((double) seconds); return none(); }
        juce::var stopTimer (ApiClass* o)                       { synthOf (o).stopTimer(); return none(); }
        juce::var isTimerRunning (ApiClass* o)                  { return synthOf (o).isTimerRunning(); }
        juce::var getTimerInterval (ApiClass* o)                { return synthOf (o).getTimerInterval(); }

        juce::var sendController (ApiClass* o, V n, V v)        { synthOf (o).sendController ((int) n, (int) v); return none(); }

        juce::var getNumPressedKeys (ApiClass* o)               { return synthOf (o).getNumPressedKeys(); }
        // The count is compared with exactly 1, so 0 held keys give true just as 2 do.
        juce::var isLegatoInterval (ApiClass* o)                { return synthOf (o).getNumPressedKeys() != 1; }
        juce::var isSustainPedalDown (ApiClass* o)              { return synthOf (o).isSustainPedalDown(); }
        juce::var isKeyDown (ApiClass* o, V n)                  { return synthOf (o).isKeyDown ((int) n); }
        juce::var isArtificialEventActive (ApiClass* o, V id)   { return synthOf (o).isArtificialEventActive ((int) id); }
        juce::var setClockSpeed (ApiClass* o, V speed)          { synthOf (o).setClockSpeed ((int) speed); return none(); }
        juce::var setShouldKillRetriggeredNote (ApiClass* o, V f) { synthOf (o).setShouldKillRetriggeredNote ((bool) f); return none(); }

        juce::var getEffect (ApiClass* o, V name)               { return synthOf (o).getEffect (name.toString()); }
        juce::var getSlotFX (ApiClass* o, V name)               { return synthOf (o).getSlotFX (name.toString()); }
        juce::var getModulator (ApiClass* o, V name)            { return synthOf (o).getModulator (name.toString()); }
        juce::var getDisplayBufferSource (ApiClass* o, V name)  { return synthOf (o).getDisplayBufferSource (name.toString()); }
        juce::var getTableProcessor (ApiClass* o, V name)       { return synthOf (o).getTableProcessor (name.toString()); }
        juce::var getSliderPackProcessor (ApiClass* o, V name)  { return synthOf (o).getSliderPackProcessor (name.toString()); }
        juce::var getMidiProcessor (ApiClass* o, V name)        { return synthOf (o).getMidiProcessor (name.toString()); }
        juce::var getChildSynth (ApiClass* o, V name)           { return synthOf (o).getChildSynth (name.toString()); }
        juce::var getSampler (ApiClass* o, V name)              { return synthOf (o).getSampler (name.toString()); }
        juce::var getChildSynthByIndex (ApiClass* o, V index)   { return synthOf (o).getChildSynthByIndex ((int) index); }
        juce::var getAllEffects (ApiClass* o, V pattern)        { return synthOf (o).getAllEffects (pattern.toString()); }
        juce::var getAllModulators (ApiClass* o, V pattern)     { return synthOf (o).getAllModulators (pattern.toString()); }
        juce::var getIdList (ApiClass* o, V typeName)           { return synthOf (o).getIdList (typeName.toString()); }
        juce::var getRoutingMatrix (ApiClass* o, V name)        { return synthOf (o).getRoutingMatrix (name.toString()); }
        juce::var getMidiPlayer (ApiClass* o, V name)           { return synthOf (o).getMidiPlayer (name.toString()); }
        juce::var getAudioSampleProcessor (ApiClass* o, V name) { return synthOf (o).getAudioSampleProcessor (name.toString()); }
        juce::var getWavetableController (ApiClass* o, V name)  { return synthOf (o).getWavetableController (name.toString()); }
        juce::var getNumChildSynths (ApiClass* o)               { return synthOf (o).getNumChildSynths(); }
        // The handle is passed on as the var it is, because the method has to unwrap the script
        // object itself; a conversion to text would lose it.
        juce::var removeEffect (ApiClass* o, V handle)          { return synthOf (o).removeEffect (handle); }
        juce::var removeModulator (ApiClass* o, V handle)       { return synthOf (o).removeModulator (handle); }

        juce::var setAttribute (ApiClass* o, V index, V value)  { synthOf (o).setOwnerAttribute ((int) index, (float) (double) value); return none(); }
        juce::var getAttribute (ApiClass* o, V index)           { return synthOf (o).getOwnerAttribute ((int) index); }
        juce::var setUseUniformVoiceHandler (ApiClass* o, V id, V f) { synthOf (o).setUseUniformVoiceHandler (id.toString(), (bool) f); return none(); }
        juce::var setMacroControl (ApiClass* o, V n, V value)   { synthOf (o).setMacroControl ((int) n, (float) (double) value); return none(); }
        juce::var getModulatorIndex (ApiClass* o, V type, V id) { return synthOf (o).getModulatorIndex ((int) type, id.toString()); }

        juce::var setModulatorAttribute (ApiClass* o, V type, V index, V attribute, V value)
        {
            synthOf (o).setModulatorAttribute ((int) type, (int) index, (int) attribute, (double) value);
            return none();
        }

        juce::var addModulator (ApiClass* o, V chainType, V type, V id)
        {
            return synthOf (o).addModulator ((int) chainType, type.toString(), id.toString());
        }

        // Makes a new builder per call. The returned var holds it by reference count, so it lives
        // as long as the script keeps a reference.
        juce::var createBuilder (ApiClass* o)
        {
            return juce::var (new ScriptingObjects::ScriptBuilder (synthOf (o).getScriptProcessor()));
        }

        juce::var addEffect (ApiClass* o, V type, V id, V index)
        {
            return synthOf (o).addEffect (type.toString(), id.toString(), (int) index);
        }
    } // namespace synthMethods

} // namespace

namespace
{
    // One script method before registration. The constructor reads the pointer that matches
    // numArguments, so exactly that one has to be set; the others stay null.
    struct SynthRow
    {
        const char* name;
        int numArguments;
        ApiClass::Function0 f0 = nullptr;
        ApiClass::Function1 f1 = nullptr;
        ApiClass::Function2 f2 = nullptr;
        ApiClass::Function3 f3 = nullptr;
        ApiClass::Function4 f4 = nullptr;
    };

    // The overloads choose the slot and the count from the function's own type, so the two cannot
    // disagree. A body with one V parameter, for instance, lands in f1 with numArguments 1.
    SynthRow synthMethod (const char* n, ApiClass::Function0 f)  { SynthRow r { n, 0 }; r.f0 = f; return r; }
    SynthRow synthMethod (const char* n, ApiClass::Function1 f)  { SynthRow r { n, 1 }; r.f1 = f; return r; }
    SynthRow synthMethod (const char* n, ApiClass::Function2 f)  { SynthRow r { n, 2 }; r.f2 = f; return r; }
    SynthRow synthMethod (const char* n, ApiClass::Function3 f)  { SynthRow r { n, 3 }; r.f3 = f; return r; }
    SynthRow synthMethod (const char* n, ApiClass::Function4 f)  { SynthRow r { n, 4 }; r.f4 = f; return r; }

    // A row with its name already turned into an Identifier, so that constructing a further Synth
    // doesn't build the names from text again.
    struct SynthEntry
    {
        juce::Identifier id;
        SynthRow row;

        // False for a row that has a name and a count but no function; the constructor then
        // registers the name by addMethodWithoutBody.
        bool hasBody() const noexcept { return row.f0 != nullptr || row.f1 != nullptr || row.f2 != nullptr || row.f3 != nullptr || row.f4 != nullptr; }
    };

    // Built once, at the first call, and shared by all Synth objects. The initialisation of a
    // local static is thread-safe in C++, and the table is const afterwards, so no lock is needed
    // to read it.
    const std::vector<SynthEntry>& getSynthTable()
    {
        using namespace synthMethods;

        static const std::vector<SynthEntry> table = []
        {
            // The constructor registers in this order. Two script names, "sendController" and
            // "sendControllerToChildSynths", share one body and therefore behave the same. A new
            // row needs a function of at most four V parameters, since there is no synthMethod
            // overload for more.
            const SynthRow rows[] =
            {
                synthMethod ("getNumChildSynths", getNumChildSynths),
                synthMethod ("addToFront", addToFront),
                synthMethod ("deferCallbacks", deferCallbacks),
                synthMethod ("noteOff", noteOff),
                synthMethod ("noteOffByEventId", noteOffByEventId),
                synthMethod ("noteOffDelayedByEventId", noteOffDelayedByEventId),
                synthMethod ("playNote", playNote),
                synthMethod ("playNoteWithStartOffset", playNoteWithStartOffset),
                synthMethod ("playNoteFromUI", playNoteFromUI),
                synthMethod ("attachNote", attachNote),
                synthMethod ("noteOffFromUI", noteOffFromUI),
                synthMethod ("setFixNoteOnAfterNoteOff", setFixNoteOnAfterNoteOff),
                synthMethod ("setAttribute", setAttribute),
                synthMethod ("getAttribute", getAttribute),
                synthMethod ("addNoteOn", addNoteOn),
                synthMethod ("addNoteOff", addNoteOff),
                synthMethod ("addVolumeFade", addVolumeFade),
                synthMethod ("addPitchFade", addPitchFade),
                synthMethod ("addController", addController),
                synthMethod ("addMessageFromHolder", addMessageFromHolder),
                synthMethod ("setVoiceGainValue", setVoiceGainValue),
                synthMethod ("setVoicePitchValue", setVoicePitchValue),
                synthMethod ("startTimer", startTimer),
                synthMethod ("stopTimer", stopTimer),
                synthMethod ("isTimerRunning", isTimerRunning),
                synthMethod ("getTimerInterval", getTimerInterval),
                synthMethod ("setMacroControl", setMacroControl),
                synthMethod ("sendController", sendController),
                synthMethod ("sendControllerToChildSynths", sendController),
                synthMethod ("setModulatorAttribute", setModulatorAttribute),
                synthMethod ("setUseUniformVoiceHandler", setUseUniformVoiceHandler),
                synthMethod ("addModulator", addModulator),
                synthMethod ("addEffect", addEffect),
                synthMethod ("getMidiPlayer", getMidiPlayer),
                synthMethod ("removeEffect", removeEffect),
                synthMethod ("removeModulator", removeModulator),
                synthMethod ("getModulator", getModulator),
                synthMethod ("getAudioSampleProcessor", getAudioSampleProcessor),
                synthMethod ("getDisplayBufferSource", getDisplayBufferSource),
                synthMethod ("getTableProcessor", getTableProcessor),
                synthMethod ("getSliderPackProcessor", getSliderPackProcessor),
                synthMethod ("getWavetableController", getWavetableController),
                synthMethod ("getSampler", getSampler),
                synthMethod ("getSlotFX", getSlotFX),
                synthMethod ("getEffect", getEffect),
                synthMethod ("getAllEffects", getAllEffects),
                synthMethod ("getRoutingMatrix", getRoutingMatrix),
                synthMethod ("getMidiProcessor", getMidiProcessor),
                synthMethod ("getChildSynth", getChildSynth),
                synthMethod ("getChildSynthByIndex", getChildSynthByIndex),
                synthMethod ("getIdList", getIdList),
                synthMethod ("getModulatorIndex", getModulatorIndex),
                synthMethod ("getAllModulators", getAllModulators),
                synthMethod ("getNumPressedKeys", getNumPressedKeys),
                synthMethod ("isLegatoInterval", isLegatoInterval),
                synthMethod ("isSustainPedalDown", isSustainPedalDown),
                synthMethod ("isKeyDown", isKeyDown),
                synthMethod ("isArtificialEventActive", isArtificialEventActive),
                synthMethod ("setClockSpeed", setClockSpeed),
                synthMethod ("setShouldKillRetriggeredNote", setShouldKillRetriggeredNote),
                synthMethod ("createBuilder", createBuilder),
            };

            std::vector<SynthEntry> entries;

            for (const auto& r : rows)
                entries.push_back ({ juce::Identifier (r.name), r });

            return entries;
        }();

        return table;
    }

    // The latest time an event can carry; limitTimestamp keeps sums of delay and event time at or
    // below it.
    constexpr uint32_t maxTimestamp = (uint32_t) KobuEvent::maxTimestampValue;

    // Takes 64 bits so that callers can add two int values without overflow before the limit
    // applies: 2147483647 + 512 ends at the maximum instead of wrapping to a negative time.
    // Negative sums become 0.
    int limitTimestamp (juce::int64 t) noexcept
    {
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxTimestamp, t);
    }

    // Channels count from 1 here, as in the script's arguments; the status bytes of the UI methods
    // count from 0 and subtract 1 themselves.
    bool isChannel (int channel) noexcept       { return channel >= 1 && channel <= 16; }
    // 0 to 127. The event constructors take uint8_t, so a value has to pass this test before its
    // cast: 300 would otherwise turn into 44.
    bool isMidiByte (int value) noexcept        { return juce::isPositiveAndBelow (value, 128); }
} // namespace

//==============================================================================
Synth::Synth (ProcessorWithScriptingContent* processor, Message* messageObject, Processor* ownerSoundGenerator)
    : PlaceholderApiObject (processor, 0),
      message (messageObject),
      owner (ownerSoundGenerator),
      ownerSynth (dynamic_cast<ModulatorSynth*> (ownerSoundGenerator)),
      midiProcessor (dynamic_cast<MidiProcessor*> (processor)),
      timerHost (dynamic_cast<TimerHost*> (processor))
{
    for (const auto& e : getSynthTable())
    {
        // A name without a body is still registered, with its argument count, so that the object
        // knows the method.
        if (! e.hasBody())
        {
            addMethodWithoutBody (e.id, e.row.numArguments);
            continue;
        }

        // The count decides which pointer is read. The default branch stands for 4, the highest
        // count that synthMethod produces.
        switch (e.row.numArguments)
        {
            case 0:  registerMethod0 (e.id, e.row.f0); break;
            case 1:  registerMethod1 (e.id, e.row.f1); break;
            case 2:  registerMethod2 (e.id, e.row.f2); break;
            case 3:  registerMethod3 (e.id, e.row.f3); break;
            default: registerMethod4 (e.id, e.row.f4); break;
        }
    }
}

Synth::~Synth() = default;

juce::Identifier Synth::getObjectName() const
{
    static const juce::Identifier name ("Synth");
    return name;
}

//==============================================================================
MidiProcessor* Synth::getMidiProcessor() const noexcept
{
    // Null when the script's processor is not a MidiProcessor or no longer exists. Most event
    // methods test this first and refuse or return.
    return midiProcessor.get();
}

// timerHost is a plain pointer to another base of the same processor object, so it may be used
// only while midiProcessor still yields that object. A script processor that is no MidiProcessor
// gets no timer either.
Synth::TimerHost* Synth::getTimerHost() const noexcept
{
    return midiProcessor.get() != nullptr ? timerHost : nullptr;
}

// ownerSynth is the owner cast once in the constructor. It would dangle after the owner's
// deletion, hence the test of owner on every call. Null also means that the owner is not a
// ModulatorSynth.
ModulatorSynth* Synth::getOwnerSynth() const noexcept
{
    return owner.get() != nullptr ? ownerSynth : nullptr;
}

// The chain that addEvent feeds. Ask for it anew on each use instead of keeping it, as the owner
// may be gone by the next call.
MidiProcessorChain* Synth::getOwnerChain() const noexcept
{
    auto* s = getOwnerSynth();
    return s != nullptr ? s->getMidiProcessorChain() : nullptr;
}

MainController* Synth::getMainController() const noexcept
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

// Answers by thread identity, and false without a main controller. Event routing doesn't use it:
// rendersTheOwnerChain asks who holds the audio lock instead.
bool Synth::isOnAudioThread() const noexcept
{
    auto* mc = getMainController();
    return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
}

EventIdHandler* Synth::getEventIdHandler() const noexcept
{
    auto* mc = getMainController();
    return mc != nullptr ? &mc->getEventIdHandler() : nullptr;
}

// Null when there is no message object or it has no event, which the callers take as "not inside a
// MIDI callback".
const KobuEvent* Synth::getCurrentEvent() const noexcept
{
    auto* m = message.get();
    return m != nullptr ? m->getReadOnlyEvent() : nullptr;
}

// 0 without a running event, so that a delay asked for outside a MIDI callback is used unchanged.
int Synth::getCurrentTimestamp() const noexcept
{
    auto* e = getCurrentEvent();
    return e != nullptr ? e->getTimestamp() : 0;
}

// Adds the delay to the running event's time: 512 asked for during an event at 100 gives 612. The
// sum is made in 64 bits and then limited, so a negative delay cannot give a time below 0.
int Synth::getNoteTimestamp (int requestedTimestamp) const noexcept
{
    // The running event's timestamp and the chain's scheduled events both count from the start
    // of the part of the block being rendered (a host block above the engine's block size is
    // rendered in parts, each with its events moved to its own start), and the chain takes the
    // events that fall into that part into the same part. So the delay counts from the event
    // as it is, on the audio thread as anywhere: taking the block size (or the part's offset)
    // off it would play the note that much before the time asked for.
    return limitTimestamp ((juce::int64) requestedTimestamp + getCurrentTimestamp());
}

// Tells whether the current thread may touch the chain's events directly. True for a chain outside
// the tree, without a main controller, or with the audio lock held by this thread; false when
// there is no chain at all.
bool Synth::rendersTheOwnerChain() const noexcept
{
    auto* chain = getOwnerChain();
    auto* mc = getMainController();

    // The audio callback holds the audio lock for the whole block; a chain outside the live
    // tree renders nowhere.
    return chain != nullptr && (! chain->isAttachedToTree() || mc == nullptr
                                || mc->getEngineLocks().currentThreadHoldsLock (LockHelpers::Type::AudioLock));
}

// The common exit of the methods that add events to the owner's chain. The event has to be
// complete by now, with its id, timestamp and artificial mark, as nothing is filled in here.
void Synth::addEvent (const KobuEvent& e) const noexcept
{
    auto* chain = getOwnerChain();

    // Without an owner the event is dropped silently; callers get no sign of it.
    if (chain == nullptr)
        return;

    // The direct entry is for a thread that has the chain to itself. Any other thread, such as one
    // running a UI callback, has to use the second entry, or it would change the chain's events
    // while the audio callback works on them.
    if (rendersTheOwnerChain())
        chain->addEventToBuffer (e);
    else
        chain->addEventFromAnotherThread (e);
}

// Returns the new event id, or -1 without a handler, in which case nothing is played. Registration
// has to come before addEvent: a note-off by id can find the note only once the handler knows it.
int Synth::registerAndPlayNoteOn (KobuEvent& noteOn) noexcept
{
    auto* handler = getEventIdHandler();

    if (handler == nullptr)
        return -1;

    const auto id = handler->registerArtificialNoteOn (noteOn);

    // The message object also gets the id, filed under the note number. Without a message object
    // the note plays all the same.
    if (auto* m = message.get())
        m->setArtificialNoteOnId (noteOn.getNoteNumber(), id);

    addEvent (noteOn);
    return id;
}

//==============================================================================
int Synth::internalAddNoteOn (int channel, int noteNumber, int velocity, int timestamp, int startOffset) noexcept
{
    // The first argument that fails decides the reason reported, and -1 tells the script that no
    // note exists. These tests also make the uint8_t casts below lossless.
    if (! isChannel (channel))             { refuse ("Channel must be between 1 and 16."); return -1; }
    if (! isMidiByte (noteNumber))         { refuse ("Note number must be between 0 and 127"); return -1; }
    if (! isMidiByte (velocity))           { refuse ("Velocity must be between 0 and 127"); return -1; }
    if (timestamp < 0)                     { refuse ("Timestamp must be >= 0"); return -1; }
    if (getMidiProcessor() == nullptr)     { refuse ("Only valid in MidiProcessors"); return -1; }

    KobuEvent e (KobuEvent::Type::NoteOn, (uint8_t) channel, (uint8_t) noteNumber, (uint8_t) velocity);
    // The argument is a delay, not a position in the block, so it is turned into a timestamp from
    // the running event.
    e.setTimestamp (getNoteTimestamp (timestamp));

    // A start offset is 16 bits wide: a longer one starts the voice as late as it can (its low
    // 16 bits alone would start it at some unrelated point near the sample's start).
    if (startOffset > 65535)
        refuse ("Max start offset is 65536 (2^16)");

    // An offset above the range is reported but the note still plays: 70000 starts at 65535. A
    // negative one starts at 0 without a report.
    e.setStartOffset ((uint16_t) juce::jlimit (0, 65535, startOffset));
    // Marks the note as made by the script, before the event is registered and queued.
    e.setArtificial();
    return registerAndPlayNoteOn (e);
}

// Plays at the time of the running event. The velocity is tested here because internalAddNoteOn
// accepts 0, which "addNoteOn" relies on.
int Synth::playNote (int channel, int noteNumber, int velocity, int startOffset) noexcept
{
    // A note-on of velocity 0 would be a note-off in MIDI: the script meant something else.
    if (velocity == 0)
    {
        refuse ("A velocity of 0 is not valid!");
        return -1;
    }

    return internalAddNoteOn (channel, noteNumber, velocity, 0, startOffset);
}

// Ends a note by channel and number, for scripts that did not keep the event id. Invalid arguments
// are reported, while a missing MIDI processor or handler makes the call do nothing.
void Synth::addNoteOff (int channel, int noteNumber, int timestamp) noexcept
{
    if (! isChannel (channel))             { refuse ("Channel must be between 1 and 16."); return; }
    if (! isMidiByte (noteNumber))         { refuse ("Note number must be between 0 and 127"); return; }
    if (timestamp < 0)                     { refuse ("Timestamp must be > 0"); return; }

    auto* handler = getEventIdHandler();

    if (getMidiProcessor() == nullptr || handler == nullptr)
        return;

    KobuEvent e (KobuEvent::Type::NoteOff, (uint8_t) channel, (uint8_t) noteNumber, 127);
    // The handler supplies the id for this channel and number. With several notes of the same
    // number sounding, use noteOffDelayedByEventId to say which one is meant.
    e.setEventId (handler->getLastArtificialNoteOnId (channel, noteNumber));
    // At least one sample after the running event, so that a note started by the same event does
    // not end at its own start. During an event at 64, delays of 0 and 1 both give 65, and 10
    // gives 74.
    e.setTimestamp (limitTimestamp ((juce::int64) juce::jmax (1, timestamp) + getCurrentTimestamp()));
    e.setArtificial();
    addEvent (e);
}

// Has two outcomes: a note still registered gets a new note-off, and one already taken from the
// handler has its pending note-off moved. Negative delays are not refused; the resulting time is
// limited to 0 or later.
void Synth::noteOffDelayedByEventId (int eventId, int timestamp) noexcept
{
    auto* handler = getEventIdHandler();

    if (getMidiProcessor() == nullptr || handler == nullptr)
    {
        refuse ("Can't call this outside of MIDI script processors");
        return;
    }

    // Event ids are 16 bits wide, so only the low 16 bits of the argument count: 65537 looks up 1.
    const auto id = (uint16_t) eventId;
    // Takes the note out of the handler, so one note cannot get two note-offs this way. A second
    // call for the same id finds no note-on and goes on to the part that moves the pending one.
    const auto noteOn = handler->takeArtificialNoteOn (id);

    if (noteOn.isNoteOn())
    {
        // The caller gives just the id, so channel and number come from the registered note-on.
        KobuEvent e (KobuEvent::Type::NoteOff, (uint8_t) noteOn.getChannel(), (uint8_t) noteOn.getNoteNumber(), 1);
        e.setEventId (id);
        e.setTimestamp (getNoteTimestamp (timestamp));

        // The note-off follows its note-on: it is marked artificial only if the note was, so that
        // both are treated as the same kind of event.
        if (noteOn.isArtificial())
            e.setArtificial();

        addEvent (e);
        return;
    }

    // The note was ended already: a note-off of it that is still pending moves instead. Its
    // delay counts from the running event, as the note-off's own did: counted from the block's
    // start, the note would end before the event that asked, by as much as a block.
    if (auto* chain = getOwnerChain())
    {
        // The same choice as in addEvent, made here again because moving an event also changes the
        // chain's scheduled events.
        if (rendersTheOwnerChain())
            chain->setFutureEventTimestamp (id, getNoteTimestamp (timestamp));
        else
            chain->setFutureEventTimestampFromAnotherThread (id, getNoteTimestamp (timestamp));
    }
}

// Fades one voice's gain from the running event on. A fade to minGainDecibels also schedules the
// note-off, so the script doesn't have to end the silent note itself.
void Synth::addVolumeFade (int eventId, int fadeTimeMilliseconds, int targetDecibels) noexcept
{
    auto* processor = getMidiProcessor();

    if (processor == nullptr)              { refuse ("Only valid in MidiProcessors"); return; }
    // This also catches the -1 that playNote returns for a refused note, which the cast to
    // uint16_t would turn into 65535.
    if (eventId <= 0)                      { refuse ("Event ID must be positive"); return; }
    if (fadeTimeMilliseconds < 0)          { refuse ("Fade time must be positive"); return; }

    // The fade time and the gain are limited to what the event holds (16383 ms, -100 to 36 dB).
    KobuEvent e (KobuEvent::Type::VolumeFade, 1, 0, 0);
    // The id alone selects the note; channel 1 and number 0 above are mere fillers.
    e.setEventId ((uint16_t) eventId);
    e.setFadeTime (fadeTimeMilliseconds);
    e.setGain (targetDecibels);
    e.setTimestamp (getCurrentTimestamp());
    e.setArtificial();
    addEvent (e);

    // Only a target equal to the minimum goes on to end the note. After a fade to -99 dB the note
    // stays on until something else ends it.
    if (targetDecibels != KobuEvent::minGainDecibels)
        return;

    // A fade to silence ends the note one sample after the fade.
    auto* handler = getEventIdHandler();
    // From here on the handler no longer has the note, so a later noteOffDelayedByEventId with
    // this id moves the note-off scheduled below instead of adding another. Without a handler the
    // empty event leads to the refusal.
    const auto noteOn = handler != nullptr ? handler->takeArtificialNoteOn ((uint16_t) eventId) : KobuEvent();

    // The fade itself has been sent already at this point and stays in force; only the note-off is
    // left out.
    if (! noteOn.isNoteOn())
    {
        refuse ("NoteOn with ID wasn't found");
        return;
    }

    const auto sampleRate = processor->getSampleRate();
    // Reads the fade time back from the event, so a time that was shortened to fit also shortens
    // the wait. 500 ms at 48000 Hz give 24000 + 1 = 24001 samples.
    const auto fadeSamples = (juce::int64) ((double) e.getFadeTime() / 1000.0 * sampleRate + 1.0);

    KobuEvent noteOff (KobuEvent::Type::NoteOff, (uint8_t) noteOn.getChannel(), (uint8_t) noteOn.getNoteNumber(), 1);
    noteOff.setEventId ((uint16_t) eventId);
    // Counts from the same event as the fade does: started at 100, a fade of 24001 samples puts
    // the note-off at 24101.
    noteOff.setTimestamp (limitTimestamp (getCurrentTimestamp() + fadeSamples));
    noteOff.setArtificial();
    addEvent (noteOff);
}

// Bends one note by whole and fine steps over the fade time. Unlike a fade to silence it leaves
// the note registered, so the same id can be used for further fades and for the note-off.
void Synth::addPitchFade (int eventId, int fadeTimeMilliseconds, int targetCoarsePitch, int targetFinePitch) noexcept
{
    if (getMidiProcessor() == nullptr)     { refuse ("Only valid in MidiProcessors"); return; }
    if (eventId <= 0)                      { refuse ("Event ID must be positive"); return; }
    if (fadeTimeMilliseconds < 0)          { refuse ("Fade time must be positive"); return; }

    KobuEvent e (KobuEvent::Type::PitchFade, 1, 0, 0);
    e.setEventId ((uint16_t) eventId);
    e.setFadeTime (fadeTimeMilliseconds);
    e.setCoarseDetune (targetCoarsePitch);
    e.setFineDetune (targetFinePitch);
    e.setTimestamp (getCurrentTimestamp());
    e.setArtificial();
    addEvent (e);
}

namespace
{
    /** The controller event of a number: 128 a pitch bend, 129 an aftertouch. The reason
        when the value does not fit, else null.
    */
    const char* makeController (int number, int value, KobuEvent& e) noexcept
    {
        // The event is assigned only after the value has passed its test, so on a returned reason
        // the caller's event is unchanged.
        if (number < 0)
            return "CC number must be positive";

        if (number == 128)
        {
            // A pitch bend has 14 bits, 0 to 16383 with the centre at 8192. That is why it is
            // handled before the 7-bit test below, which would refuse its upper values.
            if (! juce::isPositiveAndNotGreaterThan (value, 16383))
                return "CC value must be between 0 and 16383";

            e = KobuEvent (KobuEvent::Type::PitchBend, 1, 0, 0);
            e.setPitchBendValue (value);
            return nullptr;
        }

        if (! isMidiByte (value))
            return "CC value must be between 0 and 127";

        // An aftertouch carries its value in the last byte with note number 0, whereas a
        // controller needs its own number in the byte before.
        if (number == 129)
            e = KobuEvent (KobuEvent::Type::Aftertouch, 1, 0, (uint8_t) value);
        else
            e = KobuEvent (KobuEvent::Type::Controller, 1, (uint8_t) (number & 0xFF), (uint8_t) value);

        return nullptr;
    }
} // namespace

// Sends a controller on a chosen channel after a delay. It is marked artificial, unlike the one
// from sendController.
void Synth::addController (int channel, int number, int value, int timestamp) noexcept
{
    if (! isChannel (channel))             { refuse ("Channel must be between 1 and 16."); return; }
    if (getMidiProcessor() == nullptr)     { refuse ("Only valid in MidiProcessors"); return; }

    KobuEvent e;

    // A non-null result is the failure, with the text to report; null means that the event is
    // ready.
    if (auto* reason = makeController (number, value, e))
    {
        refuse (reason);
        return;
    }

    if (timestamp < 0)                     { refuse ("Timestamp must be > 0"); return; }

    // makeController builds its events on channel 1, so the requested channel has to be set
    // afterwards.
    e.setChannel (channel);
    // A delay of 0 keeps the running event's own timestamp; the one-sample minimum of addNoteOff
    // does not apply to controllers.
    e.setTimestamp (limitTimestamp ((juce::int64) timestamp + getCurrentTimestamp()));
    e.setArtificial();
    addEvent (e);
}

// Sends on channel 1 and without a delay; a script that needs another channel or a later time uses
// addController.
void Synth::sendController (int number, int value) noexcept
{
    if (getMidiProcessor() == nullptr)     { refuse ("Only valid in MidiProcessors"); return; }

    KobuEvent e;

    if (auto* reason = makeController (number, value, e))
    {
        refuse (reason);
        return;
    }

    // As if it came from the host: not artificial, and with the running event's timestamp.
    e.setTimestamp (getCurrentTimestamp());
    addEvent (e);
}

// The result depends on the event: a note-on gives its new event id, a note-off its timestamp, and
// other types 0. A refused call gives 0 too, so 0 alone does not tell a failure.
int Synth::addMessageFromHolder (const juce::var& holderValue) noexcept
{
    if (getMidiProcessor() == nullptr)     { refuse ("Only valid in MidiProcessors"); return 0; }

    auto* holder = ScriptingObjects::ScriptingMessageHolder::fromVar (holderValue);

    if (holder == nullptr)                 { refuse ("Not a message holder"); return 0; }

    // A copy, so the mark and the id set below do not reach the script's holder, which can be sent
    // again. The timestamp is used as the holder has it; the running event's time is not added.
    auto e = holder->getMessage();

    if (e.isEmpty())                       { refuse ("Event is empty"); return 0; }

    e.setArtificial();

    // A held note-on is registered like any scripted note. The -1 of a missing handler becomes 0,
    // the failure value of this method.
    if (e.isNoteOn())
        return juce::jmax (0, registerAndPlayNoteOn (e));

    if (e.isNoteOff())
    {
        // An id set in the holder is kept, which lets the script end one particular note. With id
        // 0 the handler looks it up by channel and number, as in addNoteOff.
        if (e.getEventId() == 0)
            if (auto* handler = getEventIdHandler())
                e.setEventId (handler->getLastArtificialNoteOnId (e.getChannel(), e.getNoteNumber()));

        addEvent (e);
        return e.getTimestamp();
    }

    addEvent (e);
    return 0;
}

//==============================================================================
void Synth::playNoteFromUI (int channel, int noteNumber, int velocity) noexcept
{
    // Feeds the controller's MIDI input queue, the way of incoming MIDI, instead of the owner's
    // chain. So it needs no MIDI processor and no running event.
    if (auto* mc = getMainController())
    {
        // The status byte counts channels from 0: channel 1 gives 0x90 and 16 gives 0x9F. Channels
        // outside the range are limited, so 0 acts as 1 and 20 as 16.
        const auto status = 0x90 + juce::jlimit (0, 15, channel - 1);
        // Nothing is refused here; the values are made to fit. Note 130 wraps to 2, and a velocity
        // of 200 is limited to 127.
        mc->getMidiInputQueue().addMessage (juce::MidiMessage (status, noteNumber & 0x7F, juce::jmin (127, velocity & 0xFF)));
    }
}

// The counterpart of playNoteFromUI, with the same limits on channel and note, so that both calls
// reach the same key for the same arguments.
void Synth::noteOffFromUI (int channel, int noteNumber) noexcept
{
    if (auto* mc = getMainController())
    {
        const auto status = 0x80 + juce::jlimit (0, 15, channel - 1);
        mc->getMidiInputQueue().addMessage (juce::MidiMessage (status, noteNumber & 0x7F, 0));
    }
}

// The setting is kept in the owner's chain, not in this object. It has to be on before attachNote
// is used.
void Synth::setFixNoteOnAfterNoteOff (bool shouldBeEnabled)
{
    if (getMidiProcessor() == nullptr)
        return;

    if (auto* chain = getOwnerChain())
        chain->setFixNoteOnAfterNoteOff (shouldBeEnabled);
}

// Ties a second note to a first one in the chain. False means that nothing was attached; only the
// missing setting is reported to the script as a reason.
bool Synth::attachNote (int noteEventId, int attachedEventId)
{
    auto* chain = getOwnerChain();

    if (getMidiProcessor() == nullptr || chain == nullptr)
        return false;

    if (! chain->isFixNoteOnAfterNoteOffEnabled())
    {
        refuse ("You must call setFixNoteOnAfterNoteOff() before calling this method");
        return false;
    }

    // The chain's own error text is dropped here: the script sees just true or false.
    return chain->attachNote ((uint16_t) noteEventId, (uint16_t) attachedEventId).wasOk();
}

void Synth::setVoiceGainValue (int voiceIndex, double value) noexcept
{
    // Indices past the last voice are ignored, while negative ones act on voice 0. With 8 voices,
    // index 8 does nothing and -1 changes the first voice.
    if (auto* s = getOwnerSynth(); s != nullptr && voiceIndex < s->getNumVoices())
        if (auto* v = s->getVoiceAt (juce::jmax (0, voiceIndex)))
            v->setScriptGainValue ((float) value);
}

void Synth::setVoicePitchValue (int voiceIndex, double value) noexcept
{
    // Same index rules as for the gain. The factor is rounded to single precision before it is
    // widened again, so 0.1 arrives as about 0.1000000015.
    if (auto* s = getOwnerSynth(); s != nullptr && voiceIndex < s->getNumVoices())
        if (auto* v = s->getVoiceAt (juce::jmax (0, voiceIndex)))
            v->setScriptPitchValue ((double) (float) value);
}

// Compares by the low 16 bits of the id, as noteOffDelayedByEventId does. Without a main
// controller no event counts as active.
bool Synth::isArtificialEventActive (int eventId) const noexcept
{
    auto* handler = getEventIdHandler();
    return handler != nullptr && handler->isArtificialNoteOnActive ((uint16_t) eventId);
}

//==============================================================================
void Synth::startTimer (double seconds) noexcept
{
    auto* host = getTimerHost();

    if (host == nullptr)
    {
        refuse ("Timers only work in MIDI processors!");
        return;
    }

    // Inside a MIDI callback the timer starts at the event.
    double startDelay = 0.0;

    // The event's position becomes seconds, so that the timer is aligned with the note and not
    // with the block: 441 samples at 44100 Hz delay it by 0.01 s. The test of the sample rate
    // keeps the division from a zero before the engine is prepared.
    if (auto* s = getOwnerSynth(); s != nullptr && s->getSampleRate() > 0.0 && getCurrentEvent() != nullptr)
        startDelay = (double) getCurrentTimestamp() / s->getSampleRate();

    // The host decides whether the interval is acceptable and returns the reason if not; null
    // means that the timer was accepted.
    if (auto* reason = host->startScriptTimer (seconds, startDelay))
        refuse (reason);
}

// Unlike startTimer it reports nothing without a timer host, since there is no timer to stop.
void Synth::stopTimer() noexcept
{
    if (auto* host = getTimerHost())
        host->stopScriptTimer();
}

bool Synth::isTimerRunning() const noexcept
{
    auto* host = getTimerHost();
    return host != nullptr && host->isScriptTimerRunning();
}

// 0.0 without a timer host.
double Synth::getTimerInterval() const noexcept
{
    auto* host = getTimerHost();
    return host != nullptr ? host->getScriptTimerInterval() : 0.0;
}

// The host keeps the flag; for a processor without one the call has no effect and no report.
void Synth::deferCallbacks (bool shouldBeDeferred) noexcept
{
    if (auto* host = getTimerHost())
        host->setDeferredCallbacks (shouldBeDeferred);
}

void Synth::addToFront (bool shouldBeFront) noexcept
{
    auto* sp = getScriptProcessor();

    if (getMidiProcessor() == nullptr || sp == nullptr)
        return;

    // Not every script processor can be a front interface; for the others the call ends here
    // without a report.
    if (auto* front = dynamic_cast<FrontInterface*> (sp))
    {
        front->setFrontInterface (shouldBeFront);

        // The interface's widgets take their updates from the content's dispatcher, which
        // runs for a front interface only: it starts whatever the argument.
        if (auto* content = sp->getScriptingContent())
            if (auto* dispatcher = content->getUpdateDispatcher(); dispatcher != nullptr && ! dispatcher->isDispatching())
                dispatcher->startDispatching (30);
    }
}

// Sets the clock grid of the owning synth, and does nothing without one. An unknown speed is
// reported and leaves the grid as it was.
void Synth::setClockSpeed (int speed) noexcept
{
    auto* s = getOwnerSynth();

    if (s == nullptr)
        return;

    // The exponent is the base-2 logarithm of the speed less 2, so speed 4 is the grid's zero
    // point: 1 gives -2, 8 gives 1 and 32 gives 3. Speed 0 has no logarithm and switches the grid
    // off.
    switch (speed)
    {
        case 0:  s->setClockGridExponent (ModulatorSynth::clockGridOff); break;
        case 1:  s->setClockGridExponent (-2); break;
        case 2:  s->setClockGridExponent (-1); break;
        case 4:  s->setClockGridExponent (0); break;
        case 8:  s->setClockGridExponent (1); break;
        case 16: s->setClockGridExponent (2); break;
        case 32: s->setClockGridExponent (3); break;
        default: refuse ("Unknown clockspeed. Use 1,2,4,8,16 or 32"); break;
    }
}

void Synth::setShouldKillRetriggeredNote (bool shouldKill) noexcept
{
    if (auto* s = getOwnerSynth())
        s->setKillRetriggeredNote (shouldKill);
}

//==============================================================================
void Synth::noteWasPressed (int noteNumber) noexcept
{
    // Counts before the range test, just as noteWasReleased does, so that a press and its release
    // balance even for a number without a flag.
    ++numPressedKeys;

    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyDown[noteNumber].store (true);
}

// The count and the flags can differ: a number pressed twice and released once leaves a count of 1
// but its flag false, since there is one flag per number.
void Synth::noteWasReleased (int noteNumber) noexcept
{
    // One thread at a time dispatches events; a note-off without its note-on leaves 0.
    numPressedKeys.store (juce::jmax (0, numPressedKeys.load() - 1));

    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyDown[noteNumber].store (false);
}

// Clears flags and count together. Clearing just one would leave isKeyDown and getNumPressedKeys
// contradicting each other until the keys are released.
void Synth::resetPressedKeys() noexcept
{
    for (auto& k : keyDown)
        k.store (false);

    numPressedKeys.store (0);
}

// Changes the flag alone. The count of pressed keys stays as it is, so this is no replacement for
// noteWasPressed or noteWasReleased.
void Synth::setKeyDown (int noteNumber, bool isDown) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyDown[noteNumber].store (isDown);
}

bool Synth::isKeyDown (int noteNumber) const noexcept
{
    // The range test has to come first: it keeps a number outside 0 to 127 from indexing past the
    // flags and answers false for it.
    return juce::isPositiveAndBelow (noteNumber, 128) && keyDown[noteNumber].load();
}

} // namespace kobu::ScriptingApi
