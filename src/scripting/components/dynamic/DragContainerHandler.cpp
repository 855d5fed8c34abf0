/*
 * Maps the children of a drag container to effect slots and its value to the processing order of
 * those slots. Adding or removing a child sets the effect of its slot and rewrites the container's
 * value; a change of that value, from here or elsewhere, reorders and bypasses the effects. The
 * first path ends in the second, because the value written in onChildChange comes back
 * synchronously through the value listener to onValueChange. The chain is looked up afresh for
 * each change, so no pointer to it is kept.
 */
#include "scripting/components/dynamic/DragContainerHandler.h"

#include "core/effects/EffectProcessor.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/HotswappableProcessor.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"

#include <algorithm>
#include <bitset>

namespace kobu::dyncomp
{

namespace C = ComponentIds;

namespace
{
    bool dragContainerIsVertical (const juce::ValueTree& node)
    {
        return (bool) node.getProperty (C::isVertical, dyncomp::getDefaultProperty (C::isVertical));
    }

    // The results are weak references, which read as null once their processor has been deleted.
    void collectDragContainerEffects (EffectProcessorChain& chain, bool voiceEffects, juce::Array<juce::WeakReference<Processor>>& result)
    {
        if (voiceEffects)
            for (auto* fx : chain.getVoiceEffects())
                result.add (fx);
        else
            for (auto* fx : chain.getMasterEffects())
                result.add (fx);
    }
} // namespace

Data::DragContainerHandler::DragContainerHandler (Data& model, const juce::ValueTree& node)
    : SubDataHandler (model, node)
{
    childListener.setCallback (data, valuetree::AsyncMode::Synchronously,
                               [this] (juce::ValueTree& child, bool wasAdded) { onChildChange (child, wasAdded); });
    // The virtual onValueChange already resolves to this class here, so a value present at
    // construction is applied to the chain now.
    initValueListener();

    rangeMin = (int) data[C::min];
    // Keeps the size of the range from going negative: a "min" of 4 with a "max" of 2 stores 4 and
    // 4, which leaves no index to give out.
    rangeMax = juce::jmax (rangeMin, (int) data[C::max]);
}

Data::DragContainerHandler::~DragContainerHandler()
{
    childListener.cancel();
    lastValue = juce::var();
}

EffectProcessorChain* Data::DragContainerHandler::getEffectChain()
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return nullptr;

    auto* p = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), data[C::processorId].toString());

    // The effect chain is read from child position 3, so at least four children must exist; the
    // cast below gives null if that child is another kind of processor.
    if (p == nullptr || p->getNumChildProcessors() <= 3)
        return nullptr;

    return dynamic_cast<EffectProcessorChain*> (p->getChildProcessor (3));
}

juce::var Data::DragContainerHandler::createValueFromOrder (const std::vector<int>& childPositions, const juce::ValueTree& node)
{
    juce::Array<juce::var> order;
    const auto min = (int) node[C::min];

    // With a "min" of 4, children whose indexes are 2 and 0 give [6, 4].
    for (auto position : childPositions)
        order.add ((int) node.getChild (position)[C::index] + min);

    return order;
}

juce::var Data::DragContainerHandler::createValueFromChildPositions (const juce::ValueTree& node)
{
    const auto& positionId = dragContainerIsVertical (node) ? C::y : C::x;

    std::vector<int> positions;

    for (int i = 0; i < node.getNumChildren(); ++i)
        positions.push_back (i);

    // A stable sort keeps children at the same coordinate in tree order. Children at x 200, 0 and
    // 100 with indexes 0, 1 and 2 and a "min" of 0 give [1, 2, 0].
    std::stable_sort (positions.begin(), positions.end(), [&] (int a, int b)
    {
        return (int) node.getChild (a)[positionId] < (int) node.getChild (b)[positionId];
    });

    return createValueFromOrder (positions, node);
}

void Data::DragContainerHandler::onChildChange (juce::ValueTree& child, bool wasAdded)
{
    if (wasAdded && ! child.hasProperty (C::index))
    {
        std::bitset<256> taken;

        for (const auto& sibling : data)
        {
            if (sibling == child)
                break;

            const auto i = (int) sibling[C::index];

            if (juce::isPositiveAndBelow (i, 256))
                taken.set ((size_t) i);
        }

        int newIndex = 0;

        if (taken.any())
        {
            newIndex = -1;

            // With 0, 1 and 3 taken the search stops at 2; -1 remains when all 256 are taken.
            for (int i = 0; i < 256 && newIndex < 0; ++i)
                if (! taken.test ((size_t) i))
                    newIndex = i;
        }

        // Without a free index the call ends here: the chain is not touched and the value is not
        // recomputed. A "min" of 2 and a "max" of 5 allow the indexes 0 to 2.
        if (newIndex < 0 || newIndex >= rangeMax - rangeMin)
            return;

        child.setProperty (C::index, newIndex, nullptr);

        const auto vertical = dragContainerIsVertical (data);
        const auto& positionId = vertical ? C::y : C::x;
        const auto& sizeId = vertical ? C::height : C::width;

        int end = 0;

        for (const auto& sibling : data)
            end = juce::jmax (end, (int) sibling[positionId] + (int) sibling[sizeId]);

        // One unit past the furthest end, so an end of 201 gives 202 and the child sorts after the
        // others.
        child.setProperty (positionId, end + 1, nullptr);
    }

    if (auto* chain = getEffectChain())
    {
        const auto polyFX = (bool) data[C::polyFX];
        const auto effectName = wasAdded ? child[C::text].toString() : juce::String();
        const auto targetSlot = (int) child[C::index] + (int) data[C::min];

        // The slot numbers count in the chain's own list of master (or voice) effects, as the
        // processing order of the container's value does; an effect held inside a slot is not
        // a slot of its own.
        juce::Array<juce::WeakReference<Processor>> effects;

        {
            LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock);
            collectDragContainerEffects (*chain, polyFX, effects);
        }

        // juce::Array returns an empty reference for an index outside its bounds, so a slot that
        // the chain does not have is skipped.
        if (auto* fx = effects[targetSlot].get())
        {
            if (! child.hasProperty (C::id))
                child.setProperty (C::id, fx->getId(), nullptr);

            if (auto* h = dynamic_cast<HotswappableProcessor*> (fx))
                h->setEffect (effectName, false);
        }
    }

    if (id.isValid())
        values.setProperty (id, createValueFromChildPositions (data), nullptr);
}

void Data::DragContainerHandler::onValueChange (const juce::Identifier&, const juce::var& newValue)
{
    // Void leaves the current order in force; an equal value is dropped, and arrays in a var
    // compare by content.
    if (newValue.isVoid() || newValue == lastValue)
        return;

    lastValue = newValue;

    if (auto* chain = getEffectChain())
        applyEffectOrder (*chain);
}

void Data::DragContainerHandler::applyEffectOrder (EffectProcessorChain& chain)
{
    const auto polyFX = (bool) data[C::polyFX];
    const auto min = (int) data[C::min];
    const auto max = (int) data[C::max];

    // A value that is no order switches off the order of this container's list only.
    if (! lastValue.isArray())
    {
        if (polyFX)
            chain.switchOffCustomVoiceOrder();
        else
            chain.switchOffCustomMasterOrder();

        return;
    }

    const auto numEffects = polyFX ? chain.getVoiceEffects().size() : chain.getMasterEffects().size();
    juce::Array<int> positions;

    for (int i = 0; i < juce::jmin (min, numEffects); ++i)
        positions.add (i);

    // Numbers outside the chain are dropped. With eight effects, a "min" of 2, a "max" of 5 and
    // the value [4, 2], the finished list is 0, 1, 4, 2, 5, 6, 7.
    for (const auto& v : *lastValue.getArray())
        if (juce::isPositiveAndBelow ((int) v, numEffects))
            positions.add ((int) v);

    // Without a range nothing is appended, so effects from "min" on that the value does not name
    // are left out of the order and bypassed below.
    if (min < max)
        for (int i = juce::jmax (0, max); i < numEffects; ++i)
            positions.add (i);

    if (polyFX)
        chain.setCustomVoiceOrder (positions);
    else
        chain.setCustomMasterOrder (positions);

    // Visits all effects of the list, so those that have returned to the order are switched on
    // again; in the example above only slot 3 is bypassed.
    for (int i = 0; i < numEffects; ++i)
    {
        Processor* fx = polyFX ? static_cast<Processor*> (chain.getVoiceEffects()[i])
                               : static_cast<Processor*> (chain.getMasterEffects()[i]);
        if (fx != nullptr)
            fx->setBypassed (! positions.contains (i), dispatch::dispatchAsync);
    }
}

} // namespace kobu::dyncomp
