/*
 * Runs a MIDI processor written in C++ on the objects that a script would use. The constructor
 * makes the content and the API objects, a subclass fills the content in onInit(), and
 * registerComponentsAsParameters() then turns the components into attributes. processKobuEvent()
 * lends an event to the message object for the length of one callback, while changed values arrive
 * through controlCallback(), which keeps them apart from the audio thread with the audio lock.
 */
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptComponent.h"

namespace kobu
{

HardcodedScriptProcessor::HardcodedScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : ScriptBaseMidiProcessor (mc, id),
      ProcessorWithDynamicExternalData (mc)
{
    createContent();

    // The message comes first, because the synth object is built with a pointer to it.
    message = new ScriptingApi::Message (this);
    synth = new ScriptingApi::Synth (this, message.get(), ownerSynth);
    console = new ScriptingApi::Console (this);
    engine = new ScriptingApi::Engine (this);
    contentPointer = getScriptingContent();
    sampler = new ScriptingApi::Sampler (this, ownerSynth);

    // The content of a built-in processor accepts components for its whole life, so that
    // onInit() can run again on every restore.
    contentPointer->setAllowedToAddComponents (true);
}

HardcodedScriptProcessor::~HardcodedScriptProcessor()
{
    masterReference.clear();

    // A slot below 0 means that no timer was taken. An interval of 0 stops the timer, which
    // belongs to the owner and would otherwise outlive this processor.
    if (getTimerSlot() >= 0)
        if (auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth()))
            owner->setTimerInterval (getTimerSlot(), 0.0);

    // The synth object goes before the message it was given.
    contentPointer = nullptr;
    sampler = nullptr;
    engine = nullptr;
    console = nullptr;
    synth = nullptr;
    message = nullptr;
}

//==============================================================================
void HardcodedScriptProcessor::registerComponentsAsParameters()
{
    const auto list = getContent().getComponentsSnapshot();

    // A negative index means that the id is not registered yet, so a second call adds no
    // duplicates and leaves the existing order alone.
    for (auto* c : list)
        if (Processor::getAttributeIndex (c->getName()) < 0)
            addAttributeIds ({ c->getName() });

    // The count is capped before the cast, which would wrap: 70000 components would give 4464
    // slots instead of 65535.
    getDispatcher().setNumAttributes ((uint16_t) juce::jmin (0xffff, list.size()));
}

int HardcodedScriptProcessor::getControllerNumberOf (const KobuEvent& e) noexcept
{
    // 128 and 129 lie just above the MIDI controller numbers 0 to 127, so neither can be mistaken
    // for a real controller.
    if (e.isPitchBend())
        return 128;

    if (e.isAftertouch())
        return 129;

    return e.getControllerNumber();
}

//==============================================================================
void HardcodedScriptProcessor::processKobuEvent (KobuEvent& e)
{
    message->setCurrentEvent (&e);
    message->ignoreEvent (false);

    // Notes made by a processor don't count as pressed keys. The count changes before the callback
    // runs, so onNoteOn() already finds its own key counted.
    if (! e.isArtificial())
    {
        if (e.isNoteOn())
            synth->noteWasPressed (e.getNoteNumber());
        else if (e.isNoteOff())
            synth->noteWasReleased (e.getNoteNumber());
        else if (e.isAllNotesOff())
            synth->resetPressedKeys();
    }

    switch (e.getType())
    {
        case KobuEvent::Type::NoteOn:       onNoteOn(); break;
        case KobuEvent::Type::NoteOff:      onNoteOff(); break;
        case KobuEvent::Type::Controller:
        case KobuEvent::Type::PitchBend:
        case KobuEvent::Type::Aftertouch:   onController(); break;
        case KobuEvent::Type::AllNotesOff:  onAllNotesOff(); break;

        case KobuEvent::Type::TimerEvent:
            // A timer event of another slot is left as it is, for the processor that owns that
            // slot.
            if (e.getTimerIndex() == getTimerSlot())
            {
                onTimer (e.getTimestamp());
                e.ignoreEvent (true);
            }
            break;

        default:
            break;
    }

    // The event is the caller's, so the message object must not keep its address after this call.
    message->setCurrentEvent (nullptr);
}

void HardcodedScriptProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);

    // The components must exist before their values can be applied, and the subclass state starts
    // from its defaults.
    onInit();

    setSavedValues (v.getChildWithName ("Content"));
    getContent().restoreFromValueTree (getSavedValues());

    // The callbacks wait until all the values are in place, because an onControl() may read other
    // components too: the channel filter reads both ends of its MPE range whichever of them
    // changed.
    for (auto* c : getContent().getComponentsSnapshot())
        controlCallback (c, c->getValue());
}

void HardcodedScriptProcessor::controlCallback (ScriptComponent* component, const juce::var& value)
{
    if (component == nullptr)
        return;

    // The reference may point at a value that the callback itself changes; the copy stays as it
    // was passed.
    const auto copy = value;
    auto* mc = getMainController();

    // A script error that the callback raises (an API call it makes) ends that callback only:
    // it never leaves the attribute setter, which a host's parameter change calls, and a
    // restore still calls back the components after it.
    const auto callOnControl = [this, component, &copy]
    {
        try
        {
            onControl (component, copy);
        }
        catch (const juce::String&)
        {
        }
    };

    const auto onAudioThread = mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());

    // Without a main controller there is no lock to take, the audio thread can't overlap with its
    // own event callbacks, and a processor outside the tree is not being played yet.
    if (mc == nullptr || onAudioThread || ! isAttachedToTree())
    {
        callOnControl();
        return;
    }

    // The audio lock is the last kind of the lock order, so no thread is refused it.
    const LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
    callOnControl();
}

//==============================================================================
const char* HardcodedScriptProcessor::startScriptTimer (double seconds, double startDelaySeconds)
{
    return startOwnerTimer (seconds, startDelaySeconds);
}

void HardcodedScriptProcessor::stopScriptTimer()
{
    stopOwnerTimer();
}

bool HardcodedScriptProcessor::isScriptTimerRunning() const
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());
    // An interval of 0 stands for a stopped timer. Without a slot, or with an owner that is no
    // synth, the answer is false.
    return owner != nullptr && getTimerSlot() >= 0 && owner->getTimerInterval (getTimerSlot()) != 0.0;
}

double HardcodedScriptProcessor::getScriptTimerInterval() const
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());
    return owner != nullptr && getTimerSlot() >= 0 ? owner->getTimerInterval (getTimerSlot()) : 0.0;
}

//==============================================================================
double HardcodedScriptProcessor::getMainSampleRate() const noexcept
{
    // A rate of 0 or less counts as not prepared, so the result is above 0 and can be used as a
    // divisor.
    if (auto* mc = getMainController())
        if (auto* root = mc->getMainSynthChain())
            if (root->getSampleRate() > 0.0)
                return root->getSampleRate();

    return 44100.0;
}

double HardcodedScriptProcessor::getUptimeOfCurrentEvent() const noexcept
{
    auto* mc = getMainController();
    auto uptime = mc != nullptr ? mc->getUptime() : 0.0;

    // The timestamp counts samples: 441 at 44100 Hz adds 0.01 seconds.
    if (auto* e = message->getReadOnlyEvent())
        uptime += (double) e->getTimestamp() / getMainSampleRate();

    return uptime;
}

void HardcodedScriptProcessor::setProperty (ScriptComponent* c, const juce::Identifier& id, const juce::var& value)
{
    if (c != nullptr)
        c->setScriptObjectPropertyWithChangeMessage (id, value, juce::dontSendNotification);
}

} // namespace kobu
