#pragma once

#include "ui/midi/MidiPlayerBaseType.h"

#include <functional>
#include <vector>

namespace kobu
{

/** The process-wide list of the MIDI player overlays, each known by an id that is also its
    name on screen: "Drag 'n Drop", "Midi Viewer", "Looper" and "CC Viewer", in that order
    (the order gives the overlay panel's index). Made on first use. Message thread.
*/
class MidiOverlayFactory : public juce::DeletedAtShutdown
{
public:
    using CreateFunction = std::function<MidiPlayerBaseType* (MidiPlayer*)>;

    ~MidiOverlayFactory() override;

    static MidiOverlayFactory& getInstance();

    void registerOverlay (const juce::Identifier& id, CreateFunction f);

    /** The ids in registration order. */
    juce::StringArray getOverlayIds() const;

    /** A new overlay of the first type with the id for the player (owned by the caller), or
        null for an unknown id.
    */
    MidiPlayerBaseType* createOverlay (const juce::Identifier& id, MidiPlayer* player) const;

private:
    MidiOverlayFactory();

    struct Entry
    {
        CreateFunction create;
        juce::Identifier id;
    };

    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (MidiOverlayFactory)
};

} // namespace kobu
