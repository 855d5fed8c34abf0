#pragma once

// The fixture of the panels bound to modules: a root chain with a sine generator, and a
// module of the tree found by its id.

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

class ProcessorPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** A panel layout object with a module id and an index. */
    static juce::var connection (const juce::String& moduleId, int index)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("ProcessorId", moduleId);
        obj->setProperty ("Index", index);
        return juce::var (obj);
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
};

} // namespace kobu::test
