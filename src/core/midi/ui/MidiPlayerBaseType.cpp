/*
 * Ties a listener's registration with a MIDI player to its own lifetime, skipping either step
 * without a player.
 */
#include "core/midi/ui/MidiPlayerBaseType.h"

namespace kobu
{

MidiPlayerBaseType::MidiPlayerBaseType (MidiPlayer* p)
    : font (juce::Font (14.0f)),
      player (p)
{
    if (p != nullptr)
        p->addSequenceListener (this);
}

MidiPlayerBaseType::~MidiPlayerBaseType()
{
    if (auto* p = getPlayer())
        p->removeSequenceListener (this);

    masterReference.clear();
}

} // namespace kobu
