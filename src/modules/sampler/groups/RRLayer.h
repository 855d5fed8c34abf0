#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** Cycles through its groups on successive note-ons: each note-on plays the group rrIndex,
    which moves on when the note found sounds of the layer and falls back to 1 when it found
    none (and after "AllNotesOff" or a rebuild).
*/
class ComplexGroupManager::RRLayer : public ComplexGroupManager::Layer
{
public:
    RRLayer (const juce::ValueTree& tree, const juce::Identifier& id, const juce::StringArray& tokens, int flags);

    void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept override;
    void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept override;
    void resetState (ComplexGroupManager& m) noexcept override;

    /** The group the next note-on plays, 1 to numGroups. */
    uint8_t rrIndex = 1;
};

} // namespace kobu
