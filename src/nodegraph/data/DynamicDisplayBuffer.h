#pragma once

#include "nodegraph/data/DynamicT.h"

namespace vantra::data::dynamic
{

/** The data holder of a display-buffer slot. Properties of the slot child that the ring
    buffer's property object names ("BufferLength", "NumChannels", ...) are passed to it, so a
    stored network restores the shape and settings of its displays.
*/
class displaybuffer : public pimpl::dynamicT<kobu::SimpleRingBuffer>
{
public:
    displaybuffer (data::base& receiver, int slotIndex);
    ~displaybuffer() override;

    /** The base set-up, then follows the properties that the property object in use names
        at this moment (every property of the slot child when it names none).
    */
    void initialise (ObjectWithValueTree* node) override;

private:
    void onBufferPropertyChange (const juce::Identifier& id, const juce::var& value);

    kobu::valuetree::PropertyListener bufferPropertyListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (displaybuffer)
    JUCE_DECLARE_NON_COPYABLE (displaybuffer)
};

} // namespace vantra::data::dynamic
