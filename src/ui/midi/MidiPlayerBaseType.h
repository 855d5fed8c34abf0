#pragma once

#include "core/midi/MidiPlayer.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The base of the components that work on one MIDI player (the overlays of the MIDI
    overlay panel, the script's player object): it keeps the player weakly and listens to its
    sequences from construction to destruction.

    The colours of the overlays live on the custom colour ids below, which the overlay panel
    fills from its own colours. An overlay does nothing that needs the player once the player
    is gone. Message thread.
*/
class MidiPlayerBaseType : public MidiPlayer::SequenceListener
{
public:
    /** The colour ids of the overlays. */
    enum ColourIds
    {
        bgColourId = (int) 0xff123532,
        itemColour1Id = (int) 0xff123533,
        itemColour2Id = (int) 0xff123534,
        itemColour3Id = (int) 0xff123535,
        textColourId = (int) 0xff123536
    };

    /** The icons of the transport buttons of MIDI player interfaces ("MIDI Transport"):
        "start" a triangle, "stop" a square, "record" a circle (names as slugs), in a unit
        square; any other name an empty path.
    */
    class TransportPaths : public PathFactory
    {
    public:
        juce::String getId() const override             { return "MIDI Transport"; }
        juce::Path createPath (const juce::String& name) const override;
    };

    /** Registers with the player (null: no player). The current sequence is not sent. */
    explicit MidiPlayerBaseType (MidiPlayer* player);
    ~MidiPlayerBaseType() override;

    /** The height the overlay wants, 0 for no preference. */
    virtual int getOverlayHeight() const                { return 0; }

    MidiPlayer* getPlayer() const noexcept              { return static_cast<MidiPlayer*> (player.get()); }

    void setFont (juce::Font f)                         { font = f; }
    juce::Font getFont() const                          { return font; }

protected:
    juce::Font font;

private:
    juce::WeakReference<MidiProcessor> player;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPlayerBaseType)
    JUCE_DECLARE_NON_COPYABLE (MidiPlayerBaseType)
};

} // namespace kobu
