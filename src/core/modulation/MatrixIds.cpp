/*
 * Lists the modulation targets and sources found in a controller's module tree, and works out the
 * intensity and mode of a new connection. getTargetState() reuses the target list to tell
 * modulator targets from other ids. Starting settings come from the first global modulator
 * container's stored defaults or from the target's module, and addConnection() hands them to the
 * header's overload, which writes the tree.
 */
#include "core/modulation/MatrixIds.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/Modulation.h"
#include "core/modulation/Modulator.h"
#include "core/modules/Processor.h"
#include "core/presets/FrontInterface.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"

namespace kobu
{
namespace MatrixIds
{
namespace Helpers
{

// Entries already in the list are kept and sorted with the new ones. A null controller returns
// before the sort and leaves the list untouched.
void fillModTargetList (MainController* mc, juce::StringArray& list, TargetType type)
{
    if (mc == nullptr)
        return;

    // The walk collects the modules under the iterator lock.
    const auto modules = ModuleTreeWalk::collect (mc->getMainSynthChain());

    if (type == AllTargets || type == ModulatorTargets)
    {
        for (const auto& p : modules)
            if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()))
                if (const auto id = links->getMatrixTargetId(); id.isNotEmpty())
                    list.addIfNotAlreadyThere (id);
    }

    if (type == AllTargets || type == ScriptComponentTargets)
    {
        for (const auto& p : modules)
        {
            if (auto* fi = FrontInterface::of (p.get()))
            {
                fi->addMatrixTargetIdsOfControls (list);
                // Only the first module with a front interface contributes controls.
                break;
            }
        }
    }

    sortTargetList (list);
}

void fillModSourceList (MainController* mc, juce::StringArray& list)
{
    auto* source = findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc));

    if (source == nullptr)
        return;

    // Equal ids are all kept, so with an empty list at the start and no null source, entry i names
    // source i.
    for (int i = 0; i < source->getNumMatrixSources(); ++i)
        if (auto* m = source->getMatrixSource (i))
            list.add (m->getId());
}

int getTargetState (MainController* mc, const juce::String& targetId)
{
    if (targetId.isEmpty())
        return 0;

    juce::StringArray modulatorTargets;
    // Script controls are left out, so their ids give 2 unless a modulator shares the id. A null
    // controller leaves the list empty, which also gives 2.
    fillModTargetList (mc, modulatorTargets, ModulatorTargets);
    return modulatorTargets.contains (targetId) ? 1 : 2;
}

NewConnection getNewConnectionSettings (MainController* mc, const juce::String& targetId)
{
    NewConnection settings { 0.0, 4 };

    if (mc == nullptr)
        return settings;

    if (auto* source = findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc)))
    {
        if (auto* properties = source->getMatrixTargetProperties())
        {
            if (const auto defaults = properties->getConnectionDefaults (targetId))
            {
                // Mode 0 takes the stored intensity as it is, without the conversion and centring
                // below.
                if (defaults->mode == 0)
                    return { (double) defaults->intensity, 0 };

                if (defaults->mode != 4)
                {
                    double intensity = defaults->intensity;

                    if (const auto target = properties->getTargetData (targetId))
                    {
                        // Limiting first puts a value outside the input range on its nearest end.
                        // In a linear range of -12 to 12, 6 becomes 0.75.
                        if (! defaults->intensityIsNormalised)
                            intensity = target->inputRange.convertTo0to1 (juce::jlimit (target->inputRange.start, target->inputRange.end, intensity));

                        // Maps 0 to 1 onto -1 to 1, so the middle gives 0 and 0.75 gives 0.5. An
                        // intensity stored as normalised is centred too.
                        if (target->useMidPositionAsZero)
                            intensity = (intensity - 0.5) * 2.0;
                    }

                    return { intensity, defaults->mode };
                }

                // Mode 4 keeps its intensity and takes the mode the target's module implies.
                settings.intensity = defaults->intensity;
            }
        }
    }

    auto* module = ModuleTreeWalk::findById (mc->getMainSynthChain(), targetId);

    // A matrix modulator may name its target by a custom id.
    if (module == nullptr && targetId.isNotEmpty())
    {
        for (const auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
        {
            if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()); links != nullptr && links->getMatrixTargetId() == targetId)
            {
                module = p.get();
                break;
            }
        }
    }

    if (module != nullptr)
    {
        if (auto* modulation = dynamic_cast<Modulation*> (module))
        {
            const int m = (int) modulation->getMode();

            // Keeps the index inside both tables, which must stay in step: m = 3 gives intensity
            // 1.0 in mode 0, m = 1 gives 0.0 in mode 2.
            if (m >= 0 && m <= 5)
            {
                static constexpr double intensities[] = { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };
                static constexpr int modes[] = { 0, 2, 2, 0, 2, 2 };
                settings = { intensities[m], modes[m] };
            }
        }
    }

    return settings;
}

juce::ValueTree addConnection (juce::ValueTree matrixData, MainController* mc, const juce::String& targetId, int sourceIndex)
{
    // An existing connection is returned before any settings are worked out. A source of -1 skips
    // the lookup, since it always appends.
    if (sourceIndex != -1)
        if (auto existing = getConnection (matrixData, sourceIndex, targetId); existing.isValid())
            return existing;

    return addConnection (matrixData, targetId, sourceIndex, mc != nullptr ? mc->getControlUndoManager() : nullptr,
                          getNewConnectionSettings (mc, targetId));
}

} // namespace Helpers
} // namespace MatrixIds
} // namespace kobu
