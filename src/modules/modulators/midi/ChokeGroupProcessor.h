#pragma once

#include "core/midi/MidiProcessor.h"
#include "frontend/controller/EventIdHandler.h"

#include <array>
#include <atomic>

namespace kobu
{

/** "ChokeGroupProcessor": processors that share a choke group silence each other. When one of
    them lets a note-on through, every other processor of its group stops the notes it has let
    through: it releases them with note-offs, or (with "KillVoice") kills their voices. It also
    restricts its sound generator to a key range: note-ons (with their transpose amount) below
    "LoKey" or at or above the key limit "HiKey" are marked ignored.

    Attributes: 0 "ChokeGroup" (0 ... 16, 0 is no group), 1 "LoKey", 2 "HiKey" (the exclusive
    key limit; LoKey never exceeds it), 3 "KillVoice". A new processor, and a restore without
    "HiKey", has the limit 128, so that every key plays until a range is set.

    The processor remembers up to 255 note-ons it let through and not yet ended, and up to 255
    note-offs since the last choke, sustain-pedal release (controller 64 below 64) or
    all-notes-off; more are not remembered. It joins the main controller's choke registry on construction and leaves it on
    destruction, both under the audio lock, since the audio thread walks the registry.
*/
class ChokeGroupProcessor : public MidiProcessor,
                            public EventIdHandler::ChokeListener
{
public:
    enum Attributes { ChokeGroup = 0, LoKey, HiKey, KillVoice, numAttributes };

    static constexpr int listCapacity = 255;
    static constexpr int defaultKeyLimit = 128;

    ChokeGroupProcessor (MainController* mc, const juce::String& id);
    ~ChokeGroupProcessor() override;

    juce::Identifier getType() const override           { return "ChokeGroupProcessor"; }
    juce::String getName() const override               { return "Choke Group Processor"; }
    juce::String getDescription() const override        { return "Kills notes when another choke group processor receives a note on."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

    /** Another processor of the group let a note-on through: release or kill what this one
        let through, and forget it.
    */
    void chokeMessageSent() noexcept override;

    int getNumActiveNoteOns() const noexcept            { return activeNoteOns.size; }
    int getNumReleasedNoteOffs() const noexcept         { return releasedNoteOffs.size; }

private:
    /** An unordered list of at most 255 events; removing moves the last entry in. */
    struct EventList
    {
        void add (const KobuEvent& e) noexcept          { if (size < listCapacity) events[(size_t) size++] = e; }
        void removeAt (int i) noexcept                  { events[(size_t) i] = events[(size_t) --size]; }
        void clear() noexcept                           { size = 0; }

        std::array<KobuEvent, 256> events;
        int size = 0;
    };

    void stopNotesOf (const KobuEvent& e) noexcept;

    std::atomic<int> loKey { 0 }, keyLimit { defaultKeyLimit };
    std::atomic<bool> killVoice { true };
    EventList activeNoteOns, releasedNoteOffs;

    JUCE_DECLARE_NON_COPYABLE (ChokeGroupProcessor)
};

} // namespace kobu
