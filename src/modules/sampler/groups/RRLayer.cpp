/*
 * Plays the group rrIndex on a note-on and moves the index only in onSoundsCollected(), once it is
 * known whether the note found sounds.
 */
#include "modules/sampler/groups/RRLayer.h"

namespace kobu
{

ComplexGroupManager::RRLayer::RRLayer (const juce::ValueTree& tree, const juce::Identifier& id, const juce::StringArray& groupTokens, int layerFlags)
    : Layer (tree, id, RR, groupTokens, layerFlags)
{
}

void ComplexGroupManager::RRLayer::handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept
{
    if (e.isNoteOn())
        m.setLayerValue (layerIndex, rrIndex, juce::sendNotificationAsync);
}

void ComplexGroupManager::RRLayer::onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept
{
    for (auto* s : sounds)
    {
        if ((static_cast<SynthSoundWithBitmask*> (s)->getBitmask() & valueMask) != 0)
        {
            // With three groups the index runs 1, 2, 3 and back to 1. The return limits it to one
            // step per note, however many sounds match.
            const auto next = (uint8_t) (rrIndex + 1);
            rrIndex = next > numGroups ? (uint8_t) 1 : next;
            return;
        }
    }

    rrIndex = 1;
    m.setLayerValue (layerIndex, 1, juce::sendNotificationAsync);
}

void ComplexGroupManager::RRLayer::resetState (ComplexGroupManager& m) noexcept
{
    rrIndex = 1;
    m.setLayerValue (layerIndex, 1, juce::sendNotificationAsync);
}

} // namespace kobu
