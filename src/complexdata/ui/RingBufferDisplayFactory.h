#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu
{

class SimpleRingBuffer;

/** The displays of ring buffers by the kind of their property object (its class index):
    the interface side registers a creator per kind once at start-up, and a display-buffer
    editor asks here for the display of the ring it shows. Kinds without a creator get the
    editor's own display.

    Creators are registered and looked up on the message thread.
*/
class RingBufferDisplayFactory
{
public:
    using Creator = std::function<std::unique_ptr<juce::Component>()>;

    /** Registers (or replaces) the creator of a kind. */
    static void registerCreator (int propertyType, Creator creator);

    /** A new display for the ring's current property object, or null when its kind has no
        creator (or there is no ring).
    */
    static std::unique_ptr<juce::Component> createDisplay (const SimpleRingBuffer* ring);
};

} // namespace kobu
