#pragma once

// A convolution effect in the master effect chain of a root synth chain that the main
// controller processes, as the product holds it, with its tails on the background thread.

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/ConvolutionEffect.h"

#include <memory>

namespace kobu::test
{

struct ConvolutionInModuleTree
{
    ConvolutionInModuleTree (MainController& controller, double sampleRate, int blockSize)
        : mc (controller)
    {
        mc.setMainSynthChain (root.get());
        root->getEffectChain()->getHandler()->add (reverb, nullptr);
        mc.prepareToPlay (sampleRate, blockSize);
        reverb->setAttribute (ConvolutionEffect::UseBackgroundThread, 1.0f, dispatch::dontDispatch);
    }

    ~ConvolutionInModuleTree()
    {
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    MainController& mc;
    std::unique_ptr<ModulatorSynthChain> root { std::make_unique<ModulatorSynthChain> (&mc, "Root", 8) };
    ConvolutionEffect* reverb { new ConvolutionEffect (&mc, "Reverb") };

    JUCE_DECLARE_NON_COPYABLE (ConvolutionInModuleTree)
};

} // namespace kobu::test
