#pragma once

// The product's module tree with a compiled network that follows a global cable, as the host
// gets it: the network ("Cable" of RuntimeTargetNetworks.h, whose level is what the cable
// "Depth" last sent) in the third effect slot, and in place of the product's interface script
// one that makes that cable in its onInit and sends its knob "Depth" through it.

#include "../networks/hosts/RuntimeTargetNetworks.h"
#include "FrontendTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace kobu::test::productCableTree
{
    /** While it lives, every network slot made takes the test networks as its factory. */
    struct ScopedTestNetworks
    {
        ScopedTestNetworks()    { FrontendHandler::setNetworkFactoryCreator ([] { return std::make_unique<runtimenets::Factory>(); }); }
        ~ScopedTestNetworks()   { FrontendHandler::setNetworkFactoryCreator (FrontendHandler::getProductNetworkFactoryCreator()); }
    };

    /** The interface script: the knob "Depth", and with makesCable the cable "Depth" that the
        knob drives, made in onInit; onInitSend is more code of onInit after both (a first
        value it sends on the cable, say).
    */
    inline juce::String makeScript (bool makesCable, const juce::String& onInitSend = {})
    {
        juce::String onInit = "const var Depth = Content.addKnob(\"Depth\", 0, 0);\n";

        if (makesCable)
            onInit << "const var cable = Engine.getGlobalRoutingManager().getCable(\"" << runtimenets::cableId << "\");\n";

        onInit << onInitSend << "\n";

        return onInit
               + "function onNoteOn()\n{\n}\n"
                 "function onNoteOff()\n{\n}\n"
                 "function onController()\n{\n}\n"
                 "function onTimer()\n{\n}\n"
                 "function onControl(component, value)\n{\n"
                 "    if (component == Depth)\n"
                 "        cable.setValue(value);\n"
                 "}\n";
    }

    /** The product's tree with the script as its interface script and the network (none
        when empty) stored in "Effect Slot 3"; with storedDepth the tree also stores that value
        of the knob "Depth", which the interface restores after its compile.
    */
    inline juce::ValueTree makeTree (const juce::String& network, const juce::String& script,
                                     std::optional<float> storedDepth = {})
    {
        auto tree = readProductModuleTree();
        auto children = tree.getChildWithName ("ChildProcessors");
        auto midiChain = children.getChildWithProperty ("Type", "MidiProcessorChain");
        auto interface = midiChain.getChildWithName ("ChildProcessors").getChildWithProperty ("ID", "Interface");
        interface.setProperty ("Script", script, nullptr);

        if (storedDepth.has_value())
        {
            auto content = interface.getOrCreateChildWithName ("Content", nullptr);
            content.removeAllChildren (nullptr);
            content.appendChild (juce::ValueTree ("Control", { { "type", "ScriptSlider" }, { "id", "Depth" }, { "value", *storedDepth } }), nullptr);
        }

        auto effects = children.getChildWithProperty ("Type", "EffectChain").getChildWithName ("ChildProcessors");
        effects.getChildWithProperty ("ID", "Effect Slot 3").setProperty ("Network", network, nullptr);
        return tree;
    }

    inline JavascriptMidiProcessor* findInterface (FrontendProcessor& fp)
    {
        return dynamic_cast<JavascriptMidiProcessor*> (ProcessorHelpers::getFirstProcessorWithId (fp.getRootChain(), "Interface"));
    }

    /** Moves the interface's knob as the host does: its attribute, which runs onControl (on
        the script thread while audio runs); returns once the script has sent the value.
    */
    inline void setDepth (FrontendProcessor& fp, JavascriptMidiProcessor& interface, float value)
    {
        const auto index = interface.getScriptingContent()->getComponentIndex ("Depth");
        ASSERT_GE (index, 0);
        interface.setAttribute (index, value, dispatch::dispatchSync);

        // The run of onControl, when it was queued, comes before a task of its kind queued after it.
        auto done = std::make_shared<std::atomic<bool>> (false);
        fp.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, nullptr,
                                              [done] (Processor*) { done->store (true); return juce::Result::ok(); });
        ASSERT_TRUE (runMessageLoopUntil ("the interface script to send the value", [done] { return done->load(); }));
    }
} // namespace kobu::test::productCableTree
