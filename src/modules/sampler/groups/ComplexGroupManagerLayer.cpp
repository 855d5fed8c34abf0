/*
 * Implements the per-voice gain ramp and the base behaviour of a group layer. A ramp needs its
 * step count before setTarget() can spread a change over time; apply() then moves it on by one
 * step per gain value, so its position carries over from block to block. A layer copies its id
 * from the tree on change and passes other watched properties to onPropertyChange() under the
 * manager's locks. The remaining callbacks are neutral defaults that derived layers override.
 */
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

#include "identifiers/SharedIdentifiers.h"

#include <cmath>

namespace kobu
{

//==============================================================================
void GroupFadeRamp::setTarget (float newTarget) noexcept
{
    // Asked for every block: a ramp that already heads for the target runs on instead of
    // starting again (which would never arrive), and one that passes the new target on its
    // way keeps its course.
    if (newTarget == value || newTarget == target)
        return;

    if (numSteps != 0)
    {
        // The ramp starts from the current value, so a change of target in mid-fade makes no jump.
        // From 0 to 1 in 4 steps, delta is 0.25.
        delta = (newTarget - value) * stepFactor;
    }
    else
    {
        // With no steps the value changes at once, and stepsLeft becomes 0 below.
        value = newTarget;
        delta = 0.0f;
    }

    target = newTarget;
    stepsLeft = numSteps;
}

void GroupFadeRamp::apply (float* values, int numValues, bool isFirstBlock) noexcept
{
    if (isFirstBlock)
    {
        // A voice's first block must not fade in from the value its index held before.
        stepsLeft = 0;
        value = target;
        delta = 0.0f;
    }

    if (stepsLeft <= 0)
    {
        juce::FloatVectorOperations::multiply (values, value, numValues);
        return;
    }

    for (int i = 0; i < numValues; ++i)
    {
        // The value is used before it advances: 0 to 1 in 4 steps multiplies by 0, 0.25, 0.5,
        // 0.75, then 1.
        values[i] *= value;

        if (stepsLeft > 0)
        {
            --stepsLeft;
            // The last step assigns the target itself, so rounding errors in the summed deltas
            // can't leave the ramp slightly off.
            value = stepsLeft == 0 ? target : value + delta;
        }
    }
}

int GroupFadeRamp::getNumSteps (double fadeTimeMs, double controlRate) noexcept
{
    if (controlRate <= 0.0)
        return 0;

    // At 500 Hz a step lasts 2 ms, so 10 ms gives 5 steps and 5 ms (2.5) gives 2.
    return (int) std::nearbyint (fadeTimeMs / (1000.0 / controlRate));
}

//==============================================================================
ComplexGroupManager::Layer::Layer (const juce::ValueTree& tree, const juce::Identifier& id, LogicType type,
                                   const juce::StringArray& groupTokens, int layerFlags)
    : tokens (groupTokens),
      groupId (id),
      logicType (type),
      numGroups ((uint8_t) groupTokens.size()),
      flags (layerFlags | ((type == TableFade || type == XFade) ? FadeLayer : 0)),
      layerTree (tree)
{
    idWatcher.setCallback (layerTree, { GroupManagerIds::id }, valuetree::Synchronously,
                           [this] (const juce::Identifier&, const juce::var& newValue)
                           {
                               const auto text = newValue.toString();

                               // An empty text keeps the previous id, as a juce::Identifier must
                               // not be empty.
                               if (text.isNotEmpty())
                                   groupId = juce::Identifier (text);
                           });
}

ComplexGroupManager::Layer::~Layer()
{
    // Both callbacks capture this, so they are detached before the members go.
    idWatcher.cancel();
    propertyWatcher.cancel();
}

void ComplexGroupManager::Layer::setPropertiesToWatch (ComplexGroupManager& m, const juce::Array<juce::Identifier>& ids)
{
    // The callback keeps a reference to the manager, which must therefore outlive this watcher.
    propertyWatcher.setCallback (layerTree, ids, valuetree::Synchronously,
                                 [this, &m] (const juce::Identifier& id, const juce::var& newValue)
                                 {
                                     // The audio thread never sees a layer in the middle of a change.
                                     // The manager's build lock comes first, as everywhere.
                                     const juce::ScopedLock bl (m.buildLock);
                                     ReadWriteSpinLock::ScopedWriteLock sl (m.getStateLock());
                                     onPropertyChange (id, newValue);
                                 });
}

bool ComplexGroupManager::Layer::applyGainModulation (const KobuEvent&, int, float*, int, int, std::uint64_t, bool) noexcept
{
    // False tells the caller that the gain values are unchanged.
    return false;
}

void ComplexGroupManager::Layer::handleEvent (ComplexGroupManager&, const KobuEvent&) noexcept {}
void ComplexGroupManager::Layer::onSoundsCollected (ComplexGroupManager&, SynthStack<ModulatorSynthSound*>&) noexcept {}
void ComplexGroupManager::Layer::resetState (ComplexGroupManager&) noexcept {}
int ComplexGroupManager::Layer::getVoiceStartOffset (ComplexGroupManager&, const KobuEvent&, uint8_t, int) noexcept { return 0; }
void ComplexGroupManager::Layer::prepare (const ProcessSpecs&) {}
void ComplexGroupManager::Layer::onRebuild (ComplexGroupManager&) {}
void ComplexGroupManager::Layer::onPropertyChange (const juce::Identifier&, const juce::var&) {}

} // namespace kobu
