/*
 * Lets one note sound at a time and remembers the one before it. A new key ends the sounding note
 * and makes it the previous one; releasing the sounding key starts the previous note again if its
 * key is still held. The memory is one note deep: after C, D, E, releasing E brings back D, and
 * releasing D then ends in silence.
 */
#include "scripting/hardcoded/LegatoProcessor.h"

namespace kobu
{

LegatoProcessor::LegatoProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

LegatoProcessor::~LegatoProcessor() = default;

void LegatoProcessor::onInit()
{
    lastNote = -1;
    lastEventId = -1;
    lastChannel = 1;
    lastVelocity = 0;
    previousNote = -1;
    previousChannel = -1;
}

void LegatoProcessor::onNoteOn() noexcept
{
    auto* e = getCurrentEvent();
    // The id is kept because the note is later ended by it, not by its key's note-off.
    const auto id = getMessageObject().makeArtificial (false);

    if (lastNote != -1)
    {
        getSynthObject().noteOffDelayedByEventId (lastEventId, 0);
        previousNote = lastNote;
        previousChannel = lastChannel;
    }

    lastEventId = id;
    lastNote = e->getNoteNumber();
    lastVelocity = e->getVelocity();
    lastChannel = e->getChannel();
}

void LegatoProcessor::onNoteOff() noexcept
{
    auto* e = getCurrentEvent();
    const auto n = e->getNoteNumber();
    const auto c = e->getChannel();

    // A key is its note number on its channel: the same number on another channel is another
    // key, whose release neither ends nor retriggers anything.
    const bool releasesSounding = lastNote != -1 && n == lastNote && c == lastChannel;
    const bool releasesPrevious = previousNote != -1 && n == previousNote && c == previousChannel;

    // A key that is up must not be started again later.
    if (releasesPrevious)
    {
        previousNote = -1;
        previousChannel = -1;
    }

    if (! releasesSounding)
        return;

    getMessageObject().ignoreEvent (true);
    getSynthObject().noteOffDelayedByEventId (lastEventId, 0);

    if (previousNote == -1 || previousChannel == -1)
    {
        lastNote = -1;
        return;
    }

    // Only the newest key's velocity is kept: after C at 100 and D at 40, C returns at 40.
    lastEventId = getSynthObject().internalAddNoteOn (previousChannel, previousNote, lastVelocity, 0, 0);
    lastNote = previousNote;
    lastChannel = previousChannel;
    previousNote = -1;
    previousChannel = -1;
}

} // namespace kobu
