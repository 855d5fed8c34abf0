/*
 * Replaces incoming notes by notes that start when a key is released. A note-on is swallowed and
 * stored, with its time, in the slot of its note number; the note-off reads that slot, works out a
 * velocity and sends a changed copy through one shared message holder. onInit() has to run first,
 * since it makes the holders and the controls; without them a note-off is swallowed and nothing
 * more happens.
 */
#include "scripting/hardcoded/ReleaseTriggerScriptProcessor.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptSlider.h"
#include "scripting/components/ScriptTable.h"

#include <cmath>

namespace kobu
{

ReleaseTriggerScriptProcessor::ReleaseTriggerScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

ReleaseTriggerScriptProcessor::~ReleaseTriggerScriptProcessor()
{
    if (auto* mc = getMainController())
        mc->getMidiControllerAutomationHandler().getMPEData().removeListener (this);

    releaseMessageVar = juce::var();
    releaseMessage = nullptr;

    while (! messageHolders.isEmpty())
        messageHolders.removeLast();
}

void ReleaseTriggerScriptProcessor::onInit()
{
    using namespace ScriptingApi;

    releaseMessage = new ScriptingObjects::ScriptingMessageHolder (this);
    releaseMessageVar = juce::var (releaseMessage.get());

    // One holder per note number, made once. A restore runs onInit() again and keeps what
    // they hold: a key that is down while a state is restored still plays its release.
    if (messageHolders.isEmpty())
    {
        messageHolders.ensureStorageAllocated (128);

        for (int i = 0; i < 128; ++i)
            messageHolders.add (new ScriptingObjects::ScriptingMessageHolder (this));
    }

    getContent().setHeight (100);

    timeAttenuate = getContent().addComponentOfType<Content::ScriptButton> ("TimeAttenuate", 0, 0);

    auto* timeSlider = getContent().addComponentOfType<Content::ScriptSlider> ("Time", 0, 50);

    if (timeSlider != nullptr)
        timeSlider->setRange (0.0, 20.0, 0.1);

    time = timeSlider;
    timeTable = getContent().addComponentOfType<Content::ScriptTable> ("TimeTable", 140, 0);

    if (timeTable != nullptr)
    {
        timeTable->registerAtParent (0);
        setProperty (timeTable, "width", 480);
        setProperty (timeTable, "height", 100);
    }

    attenuationLevel = 1.0f;
    timeIndex = 0.0;
    noteOnTimes.fill (0.0);
}

// Held 0.5 s with a time of 2 s gives 0.25, and 3 s gives 1.5, limited to 1. A time of 0 divides
// to infinity, which the limit turns into 1. NaN needs its own test, because it fails each
// comparison in jlimit() and would pass through unchanged.
double ReleaseTriggerScriptProcessor::getTimeIndexFor (double heldSeconds, double timeSeconds) noexcept
{
    const auto q = heldSeconds / timeSeconds;

    // 0 over 0 (a "Time" of 0 and a note-off at its note-on's instant) reads the curve's end,
    // as any other held time does with a "Time" of 0.
    if (std::isnan (q))
        return 1.0;

    return juce::jlimit (0.0, 1.0, q);
}

void ReleaseTriggerScriptProcessor::onNoteOn() noexcept
{
    getMessageObject().ignoreEvent (true);

    auto* e = getCurrentEvent();
    const auto n = juce::jmin (127, e->getNoteNumber());

    if (auto* holder = messageHolders[n].get())
        holder->setMessage (*e);

    // A second note-on of the same key replaces both the stored message and the time, so the
    // release belongs to the latest press.
    noteOnTimes[(size_t) n] = getUptimeOfCurrentEvent();
}

void ReleaseTriggerScriptProcessor::onNoteOff() noexcept
{
    getMessageObject().ignoreEvent (true);

    auto* e = getCurrentEvent();
    const auto n = juce::jmin (127, e->getNoteNumber());
    auto* holder = messageHolders[n].get();

    if (holder == nullptr || releaseMessage == nullptr)
        return;

    if (timeAttenuate != nullptr && (int) (double) timeAttenuate->getValue() == 1)
    {
        const auto held = getUptimeOfCurrentEvent() - noteOnTimes[(size_t) n];
        timeIndex = getTimeIndexFor (held, time != nullptr ? (double) time->getValue() : 0.0);
        attenuationLevel = timeTable != nullptr ? timeTable->getTableValue (timeIndex) : 0.0f;
    }
    else
    {
        attenuationLevel = 1.0f;
    }

    const auto& stored = holder->getMessage();
    const auto velocity = mpeEnabled.load() ? e->getVelocity() : stored.getVelocity();
    // The cast cuts the fraction off: velocity 100 at level 0.5 gives 50, while velocity 1 at
    // level 0.9 gives 0 and so no note.
    const auto v = (int) ((float) velocity * attenuationLevel);

    if (v < 1)
        return;

    // Works on a copy, so the stored note-on keeps its velocity. The ignore flag is cleared
    // because the incoming events were ignored, and the timestamp moves from the press to the
    // release.
    auto release = stored;
    release.setVelocity (v);
    release.ignoreEvent (false);
    release.setTimestamp (e->getTimestamp());
    releaseMessage->setMessage (release);

    getSynthObject().addMessageFromHolder (releaseMessageVar);
}

void ReleaseTriggerScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component->getName() != juce::Identifier ("TimeAttenuate"))
        return;

    // The cast gives both pointers one type, which the braced list needs.
    for (auto* c : { time, static_cast<ScriptComponent*> (timeTable) })
        setProperty (c, "visible", (bool) value);
}

} // namespace kobu
