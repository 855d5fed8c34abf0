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

    if (n == lastNote && c == lastChannel)
    {
        getMessageObject().ignoreEvent (true);
        getSynthObject().noteOffDelayedByEventId (lastEventId, 0);
    }

    int noteToRetrigger = -1;

    if (n == previousNote)
    {
        if (c == previousChannel)
        {
            previousNote = -1;
            previousChannel = -1;

            // Only the key itself stops sounding: the same note number on another channel is
            // another key, which still sounds and is ended at its own release.
            if (lastNote == n && lastChannel == c)
                lastNote = -1;

            return;
        }

        if (lastNote != n)
            return;

        noteToRetrigger = n;
    }
    else
    {
        if (lastNote != n)
            return;

        noteToRetrigger = previousNote;
    }

    if (noteToRetrigger == -1 || previousChannel == -1)
    {
        lastNote = -1;
        return;
    }

    lastEventId = getSynthObject().internalAddNoteOn (previousChannel, noteToRetrigger, lastVelocity, 0, 0);
    lastNote = previousNote;
    lastChannel = previousChannel;
    previousNote = -1;
    previousChannel = -1;
}

} // namespace kobu
