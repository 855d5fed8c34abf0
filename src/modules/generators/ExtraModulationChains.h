#pragma once

#include "core/modulation/ModulationQuery.h"
#include "core/synth/ModulatorSynth.h"

namespace kobu
{

/** The two extra modulation chains of the sound generators whose voices a network renders:
    "Extra1" and "Extra2", chains 2 and 3 after the gain and pitch chains and children 4 and 5
    after the four internal chains, grey, offered to the network's modulation slots from chain
    2 on.

    @code
    ExtraModulationChains::declare (*this, getModulationChains(), Modulation::Combined);
    finaliseModChains();
    ExtraModulationChains::finish (getModulationChains(), runtimeTargets);
    @endcode
*/
struct ExtraModulationChains
{
    enum ChildIndex
    {
        Extra1 = ModulatorSynth::numInternalChains,
        Extra2,
        numChildren
    };

    static constexpr int firstChain = 2;

    /** Declares the two chains (before the generator creates its chains). */
    static void declare (ModulatorSynth& synth, ModulatorChainList& chains, Modulation::Mode mode)
    {
        for (auto* id : { "Extra1", "Extra2" })
            chains.addDeclaration (&synth, id, ModulatorChainList::Kind::Normal, mode);
    }

    /** Colours the created chains and binds them to the network's modulation source. */
    static void finish (ModulatorChainList& chains, ModulatorChain::ExtraModulatorRuntimeTargetSource& targets)
    {
        targets.setChains (chains, firstChain);

        for (int i = firstChain; i < chains.size(); ++i)
            chains.getChain (i)->setColour (juce::Colour (0xff888888));
    }

    /** Extra1 or Extra2 for children 4 and 5, null for any other index. */
    static Processor* getChild (ModulatorChainList& chains, int index)
    {
        if (index == Extra1 || index == Extra2)
            return chains.getChain (firstChain + index - Extra1);

        return nullptr;
    }
};

} // namespace kobu
