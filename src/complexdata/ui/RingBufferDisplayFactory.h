#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu
{

class SimpleRingBuffer;

/** The displays of ring buffers by the kind of their property object (its class index):
    the interface side registers a creator per kind once at start-up, and whoever shows a ring
    asks here for the display of its kind.

    A kind has two kinds of creator. The display of a kind (registerCreator: an analyser's
    spectrum, an envelope's graph) is the only display that can show such a ring, so every
    look-up takes it. The default display of a kind (registerDefaultDisplay: the modulation
    plotter of plain rings) is what a place without a display of its own shows (a panel, an
    analyser tile); an editor that brings its own typed display for that kind (a node's data
    slot) keeps it and asks with LookUp::kindDisplaysOnly.

    Creators are registered and looked up on the message thread.
*/
class RingBufferDisplayFactory
{
public:
    using Creator = std::function<std::unique_ptr<juce::Component>()>;

    /** Which creators a look-up takes. */
    enum class LookUp
    {
        anyDisplay,         ///< the display of the kind, else its default display
        kindDisplaysOnly    ///< the display of the kind only: the caller has its own default
    };

    /** Registers (or replaces, or with null removes) the display of a kind. */
    static void registerCreator (int propertyType, Creator creator);

    /** Registers (or replaces, or with null removes) the default display of a kind. */
    static void registerDefaultDisplay (int propertyType, Creator creator);

    /** A new display for the ring's current property object, or null when its kind has no
        creator that the look-up takes (or there is no ring).
    */
    static std::unique_ptr<juce::Component> createDisplay (const SimpleRingBuffer* ring, LookUp lookUp = LookUp::anyDisplay);
};

} // namespace kobu
