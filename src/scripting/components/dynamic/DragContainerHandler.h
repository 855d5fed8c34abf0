#pragma once

#include "scripting/components/dynamic/Data.h"

#include <vector>

namespace kobu
{
class EffectProcessorChain;
}

namespace kobu::dyncomp
{

/**
    Turns a dynamic drag container into an effect rack of a sound generator.

    The container's "processorId" names the generator; each child stands for one effect slot of
    its effect chain, the slot "index" (from 0) plus the container's "min", and its "text" names
    the effect loaded there (through the slot's HotswappableProcessor). A child added without
    an "index" takes the lowest free one inside the range ("max" minus "min") and is placed
    after the others along the container's axis. The container's value, an array of slot
    numbers in the order of the children along the axis, becomes the processing order of the
    chain's master effects (its voice effects with "polyFX"): the effects before the range,
    those of the value, then, with a range, the effects from "max" on. Effects of the range
    that the value leaves out are bypassed. A value that is no array switches that list's custom
    order off (the other list's stays on) and leaves the bypass states.

    Without a generator or an effect chain the handler still gives out indexes and positions
    and computes the value, but loads and orders nothing.
*/
class Data::DragContainerHandler : public Data::SubDataHandler
{
public:
    DragContainerHandler (Data& model, const juce::ValueTree& node);
    ~DragContainerHandler() override;

    void onValueChange (const juce::Identifier& valueId, const juce::var& newValue) override;

    /** The effect chain of the node's module, or null. */
    EffectProcessorChain* getEffectChain();

    /** The container's value for the children at these positions, in that order: each child's
        "index" plus the node's "min".
    */
    static juce::var createValueFromOrder (const std::vector<int>& childPositions, const juce::ValueTree& node);

    /** The container's value for its children ordered along its axis. */
    static juce::var createValueFromChildPositions (const juce::ValueTree& node);

private:
    void onChildChange (juce::ValueTree& child, bool wasAdded);
    void applyEffectOrder (EffectProcessorChain& chain);

    int rangeMin = 0, rangeMax = 0;
    juce::var lastValue;
    valuetree::ChildListener childListener;

    JUCE_DECLARE_NON_COPYABLE (DragContainerHandler)
};

} // namespace kobu::dyncomp
