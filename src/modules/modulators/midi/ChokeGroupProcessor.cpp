/*
 * Filters note-ons by key range and remembers the notes that pass, so that another member of the
 * choke group can stop them later. processKobuEvent() keeps two lists, one of held note-ons and
 * one of note-offs whose voices may still sound, and announces each accepted note-on through the
 * main controller's event ID handler. A choke from another member arrives in chokeMessageSent(),
 * which runs both lists through stopNotesOf() and empties them. The lists have fixed storage, so
 * none of this allocates, and they carry no lock of their own.
 */
#include "modules/modulators/midi/ChokeGroupProcessor.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthVoice.h"
#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

#include <cmath>

namespace kobu
{

ChokeGroupProcessor::ChokeGroupProcessor (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id)
{
    // The order is that of the Attributes enum.
    addAttributeIds ({ "ChokeGroup", "LoKey", "HiKey", "KillVoice" });

    if (mc != nullptr)
    {
        const LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
        // Joined last, when all members exist: once the lock is released, another processor's
        // note-on can call chokeMessageSent() on this object.
        mc->getEventIdHandler().addChokeListener (this);
    }
}

ChokeGroupProcessor::~ChokeGroupProcessor()
{
    // A host thread that holds the message manager's lock (some wrappers delete an instance
    // on one) is refused the AudioLock by the lock order: it takes the lock's mutex itself, so
    // that the audio thread never meets a half-changed list.
    if (auto* mc = getMainController())
    {
        const ScopedEngineLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
        mc->getEventIdHandler().removeChokeListener (this);
    }

    // Emptied only after leaving the registry, because a choke walks these lists.
    activeNoteOns.clear();
    releasedNoteOffs.clear();
}

float ChokeGroupProcessor::getAttribute (int index) const
{
    switch (index)
    {
        case ChokeGroup:    return (float) getChokeGroup();
        case LoKey:         return (float) loKey.load();
        case HiKey:         return (float) keyLimit.load();
        case KillVoice:     return killVoice.load() ? 1.0f : 0.0f;
        default:            return 0.0f;
    }
}

void ChokeGroupProcessor::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case ChokeGroup:
            // Out-of-range groups are limited, not refused: 20 becomes 16 and -3 becomes 0, which
            // is no group.
            setChokeGroup (juce::jlimit (0, 16, ProcessorHelpers::attributeToInt (newValue)));
            break;

        case LoKey:
        {
            const auto k = ProcessorHelpers::attributeToInt (newValue);
            loKey.store (k);

            // The limit is pushed up to keep LoKey from exceeding it. With the range 60 to 72,
            // setting LoKey to 80 makes both 80; the range is then empty and no note passes until
            // the limit is raised.
            if (keyLimit.load() < k)
                keyLimit.store (k);

            break;
        }

        case HiKey:
        {
            const auto k = ProcessorHelpers::attributeToInt (newValue);
            keyLimit.store (k);

            // The mirror case: with LoKey at 60, a limit of 48 pulls LoKey down to 48.
            if (loKey.load() > k)
                loKey.store (k);

            break;
        }

        case KillVoice:
            killVoice.store (newValue > 0.5f);
            break;

        default:
            break;
    }
}

float ChokeGroupProcessor::getDefaultValue (int index) const
{
    switch (index)
    {
        case HiKey:     return 127.0f;
        case KillVoice: return 1.0f;
        default:        return 0.0f;
    }
}

juce::ValueTree ChokeGroupProcessor::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();
    v.setProperty ("ChokeGroup", getChokeGroup(), nullptr);
    v.setProperty ("LoKey", loKey.load(), nullptr);
    v.setProperty ("HiKey", keyLimit.load(), nullptr);
    v.setProperty ("KillVoice", killVoice.load() ? 1 : 0, nullptr);
    return v;
}

void ChokeGroupProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);

    // A tree without a key limit plays every key, as a new processor does.
    setInternalAttribute (ChokeGroup, (float) (double) v.getProperty ("ChokeGroup", 0));
    setInternalAttribute (LoKey, (float) (double) v.getProperty ("LoKey", 0));
    // Set after LoKey, so the limit wins if a tree holds a contradictory pair: LoKey 80 with HiKey
    // 60 ends as 60 for both.
    setInternalAttribute (HiKey, (float) (double) v.getProperty ("HiKey", defaultKeyLimit));
    setInternalAttribute (KillVoice, (float) (double) v.getProperty ("KillVoice", 0));
}

void ChokeGroupProcessor::processKobuEvent (KobuEvent& e)
{
    switch (e.getType())
    {
        case KobuEvent::Type::NoteOn:
        {
            const auto n = e.getTransposedNoteNumber();

            // With LoKey 36 and HiKey 48, notes 36 to 47 pass and 48 is ignored. An ignored note
            // leaves at the check below, so it is neither remembered nor chokes the group.
            if (n < loKey.load() || n >= keyLimit.load())
                e.ignoreEvent (true);

            break;
        }

        case KobuEvent::Type::Controller:
            // The sustain pedal is down from 64 on (the MIDI convention); its release
            // forgets the note-offs it held.
            if (e.getControllerNumber() == 64 && e.getControllerValue() < 64)
                releasedNoteOffs.clear();
            break;

        // Handled before the group check, so the lists are emptied even while the processor is in
        // no group.
        case KobuEvent::Type::AllNotesOff:
            activeNoteOns.clear();
            releasedNoteOffs.clear();
            return;

        default:
            break;
    }

    // The event may also have been marked ignored before it got here; such notes must not silence
    // the group either.
    if (e.isIgnored() || getChokeGroup() == 0)
        return;

    if (e.isNoteOff())
    {
        for (int i = 0; i < activeNoteOns.size; ++i)
        {
            // Matched by event ID and not by key, since the same key can be held by more than one
            // note.
            if (activeNoteOns.events[(size_t) i].getEventId() == e.getEventId())
            {
                // Removing moves the last entry into slot i, so the loop must not simply go on to
                // i + 1; it ends here.
                activeNoteOns.removeAt (i);
                break;
            }
        }

        // Kept because the voice can sound on after its note-off, held by the pedal or in its
        // release, and a choke must still reach it. It is added even if no remembered note-on
        // matches.
        releasedNoteOffs.add (e);
    }
    else if (e.isNoteOn())
    {
        // Remembered before the choke is sent, so this note is in the list when another member
        // chokes in turn.
        activeNoteOns.add (e);

        if (auto* mc = getMainController())
            mc->getEventIdHandler().sendChokeMessage (this);
    }
}

void ChokeGroupProcessor::stopNotesOf (const KobuEvent& e) noexcept
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    if (owner == nullptr)
        return;

    if (killVoice.load())
    {
        // One note can have started several voices, so all of them are checked. They are compared
        // by note number and not by event ID, so two notes on the same key are killed together.
        for (int i = 0; i < owner->getNumVoices(); ++i)
            if (auto* voice = owner->getVoiceAt (i))
                if (voice->isPlayingChannel (1) && voice->getCurrentlyPlayingNote() == e.getNoteNumber())
                    voice->killVoice();

        return;
    }

    if (e.isNoteOff())
    {
        // A remembered note-off is sent again as it is, since it already carries the ID of its
        // note.
        owner->noteOff (e);
        return;
    }

    KobuEvent noteOff (KobuEvent::Type::NoteOff, (uint8_t) e.getChannel(), (uint8_t) e.getNoteNumber(), 0);
    // The new note-off takes over the note-on's ID, which links it to that note and not just to
    // its key.
    noteOff.setEventId (e.getEventId());
    owner->noteOff (noteOff);
}

void ChokeGroupProcessor::chokeMessageSent() noexcept
{
    for (int i = 0; i < activeNoteOns.size; ++i)
        stopNotesOf (activeNoteOns.events[(size_t) i]);

    for (int i = 0; i < releasedNoteOffs.size; ++i)
        stopNotesOf (releasedNoteOffs.events[(size_t) i]);

    // Forgotten once stopped, so the next choke does not stop the same notes twice or hit a newer
    // note on the same key.
    activeNoteOns.clear();
    releasedNoteOffs.clear();
}

} // namespace kobu
