#pragma once

// A small live module tree for the runtime-target tests: a root synth chain with one sine
// generator, whose master effect chain holds a network slot with the networks of
// RuntimeTargetNetworks.h (the generator computes its pitch chain every block, the root chain's
// is switched off), and the instance's cable "Depth".

#include "RuntimeTargetNetworks.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/PitchwheelModulator.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "nodegraph/routing/CableRuntimeTarget.h"

#include <memory>

namespace kobu::test
{

struct RuntimeTargetTree
{
    using GlobalRoutingManager = vantra::routing::GlobalRoutingManager;

    explicit RuntimeTargetTree (MainController& controller, int blockSize = 512, bool makeCable = true)
        : mc (controller),
          root (std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 16))
    {
        mc.setMainSynthChain (root.get());
        root->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        generator = new SineSynth (&mc, "Sine", 4);
        root->getHandler()->add (generator, nullptr);
        generator->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);

        slot = new HardcodedMasterFX (&mc, "Slot");
        generator->getEffectChain()->getHandler()->add (slot, nullptr);
        slot->setNetworkFactory (std::make_unique<runtimenets::Factory>());

        manager = GlobalRoutingManager::getOrCreate (mc);

        if (makeCable)
            cable = makeCableNow();

        // The whole tree, prepared and live, as the host's preparation leaves it.
        mc.prepareToPlay (48000.0, blockSize);
    }

    ~RuntimeTargetTree()
    {
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    GlobalRoutingManager::Cable* makeCableNow()
    {
        return dynamic_cast<GlobalRoutingManager::Cable*> (manager->getSlotBase (runtimenets::cableId, GlobalRoutingManager::SlotType::Cable).get());
    }

    /** Adds a pitch-wheel modulator to the generator's pitch chain (the caller prepares again). */
    PitchwheelModulator* addPitchWheel()
    {
        auto* wheel = new PitchwheelModulator (&mc, "Wheel", Modulation::Pitch);
        generator->getPitchChain()->getHandler()->add (wheel, nullptr);
        return wheel;
    }

    /** The number of nodes of compiled networks that follow the cable now. */
    int getNumCableNodes() const
    {
        auto* t = cable->getRuntimeTarget();
        return t != nullptr ? t->getNumTypedTargets() : 0;
    }

    /** Renders one block of the root chain and returns its last sample on the left. */
    float render (int numSamples = 512)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        KobuEventBuffer events;
        root->renderWithModulators (out, events);
        return out.getSample (0, numSamples - 1);
    }

    MainController& mc;
    std::unique_ptr<ModulatorSynthChain> root;
    ModulatorSynth* generator = nullptr;
    HardcodedMasterFX* slot = nullptr;
    GlobalRoutingManager::Ptr manager;
    GlobalRoutingManager::Cable* cable = nullptr;
};

} // namespace kobu::test
