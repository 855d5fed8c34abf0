/*
 * Passes stored display settings from the slot child to the property object of the ring buffer in
 * use. The base set-up has to run first, since it finds the slot child and the buffer whose
 * property names are then followed. Later changes arrive synchronously in
 * onBufferPropertyChange().
 */
#include "nodegraph/data/DynamicDisplayBuffer.h"

namespace vantra::data::dynamic
{

displaybuffer::displaybuffer (data::base& receiver, int slotIndex)
    : dynamicT<kobu::SimpleRingBuffer> (receiver, slotIndex)
{
}

displaybuffer::~displaybuffer()
{
    masterReference.clear();
    bufferPropertyListener.cancel();
}

void displaybuffer::initialise (ObjectWithValueTree* node)
{
    dynamicT<kobu::SimpleRingBuffer>::initialise (node);

    if (! getDataTree().isValid())
        return;

    juce::Array<juce::Identifier> names;

    if (auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (getCurrentData()))
        if (auto* properties = ring->getPropertyObject())
            names = properties->getPropertyList();

    bufferPropertyListener.setCallback (getDataTree(), names, kobu::valuetree::AsyncMode::Synchronously,
                                        [this] (const juce::Identifier& id, const juce::var& value)
                                        {
                                            onBufferPropertyChange (id, value);
                                        });
}

void displaybuffer::onBufferPropertyChange (const juce::Identifier& id, const juce::var& value)
{
    // A void value means the property is absent or was removed; the display then keeps its present
    // setting.
    if (value.isVoid())
        return;

    // Looked up on every change, because the buffer in use can be exchanged after the set-up.
    if (auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (getCurrentData()))
        if (auto* properties = ring->getPropertyObject())
            properties->setProperty (id, value);
}

} // namespace vantra::data::dynamic
