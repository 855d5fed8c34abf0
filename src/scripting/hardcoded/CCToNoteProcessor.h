#pragma once

#include "scripting/hardcoded/HardcodedScriptProcessor.h"

#include <array>

namespace kobu
{

/** "CC2Note": turns a chosen controller into notes. A held key's note-on is swallowed and only
    remembered; each event of the chosen controller ("ccSelector", item "CC n" for controller n)
    that arrives while the key is held starts a new note on that key, with the controller's
    value as velocity (a pitch bend, controller 128, its 14-bit value). The controller itself
    passes. A generated note ends when the held key is released (or replaced by another key):
    the processor sends the note-offs for its notes then, so that no note it made keeps
    sounding. A key sounds at most maxGeneratedNotes of them at once: a further trigger ends
    the oldest.

    In a sampler the triggers also pick its round-robin groups in pairs, alternating between
    the two groups of a pair and drawing a new pair (another than the last) for every second
    trigger; with two groups or fewer there is only pair 0, which is used again.
*/
class CCToNoteProcessor : public HardcodedScriptProcessor
{
public:
    CCToNoteProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~CCToNoteProcessor() override;

    juce::Identifier getType() const override           { return "CC2Note"; }
    juce::String getName() const override               { return "MIDI CC to Note Generator"; }
    juce::String getDescription() const override        { return "deprecated"; }

    void onInit() override;

    /** The group the last trigger chose (0 before the first). */
    int getLastGroup() const noexcept                   { return lastGroup; }

protected:
    void onNoteOn() noexcept override;
    void onNoteOff() noexcept override;
    void onController() noexcept override;
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    int drawPair() noexcept;

    static constexpr int maxGeneratedNotes = 64;

    std::atomic<int> ccNumber { 0 };
    int lastNoteNumber = -1;
    std::atomic<int> numGroups { 1 };
    int lastPairIndex = 0;
    int currentPairIndex = 0;
    bool secondOfPair = false;
    int lastGroup = 0;
    juce::Random random;
    ScriptComponent* bypass = nullptr;

    /** The ids of the notes made while the current key is held (oldest first), ended at its
        release.
    */
    std::array<uint16_t, maxGeneratedNotes> generatedIds {};
    int numGenerated = 0;

    JUCE_DECLARE_NON_COPYABLE (CCToNoteProcessor)
};

} // namespace kobu
