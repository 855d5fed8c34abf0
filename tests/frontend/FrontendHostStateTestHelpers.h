#pragma once

// Instances of the front-end processor as the product builds them, and their saved host
// state, for the host state tests.

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleStateManager.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "FrontendTestHelpers.h"
#include "update/ValueTreeStreamValidator.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/ScriptControls.h"

#include "support/MessageLoop.h"

#include <memory>

namespace kobu::test
{

namespace hostStateTest
{
    /** The product's sound generator, whose state the host state carries. */
    inline const juce::String soundGeneratorId { "Sampler" };

    /** The product's module tree with an interface script processor "Interface" in the root
        chain's MIDI chain.
    */
    inline juce::ValueTree readTreeWithInterface()
    {
        auto tree = readProductModuleTree();

        auto midiChain = tree.getChildWithName ("ChildProcessors").getChildWithProperty ("Type", "MidiProcessorChain");
        auto children = midiChain.getChildWithName ("ChildProcessors");

        if (! children.getChildWithProperty ("ID", "Interface").isValid())
        {
            juce::ValueTree script ("Processor");
            script.setProperty ("Type", "ScriptProcessor", nullptr);
            script.setProperty ("ID", "Interface", nullptr);
            script.setProperty ("Bypassed", false, nullptr);
            script.addChild (juce::ValueTree ("EditorStates"), -1, nullptr);
            script.addChild (juce::ValueTree ("ChildProcessors"), -1, nullptr);
            children.addChild (script, -1, nullptr);
        }

        return tree;
    }

    /** An instance as the product builds it, with the interface declared and its controls
        made (the interface script's work) and macros switched on.
    */
    inline std::unique_ptr<FrontendProcessor> makeInstance()
    {
        auto fp = makeProductProcessor (readTreeWithInterface());
        fp->setMacroControlsEnabled (true);

        if (auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get()); jmp == nullptr)
        {
            auto* midiChain = fp->getRootChain()->getMidiProcessorChain();

            for (int i = 0; i < midiChain->getNumChildProcessors(); ++i)
                if (auto* script = dynamic_cast<JavascriptMidiProcessor*> (midiChain->getChildProcessor (i)))
                    script->setFrontInterface (true);
        }

        if (auto* jmp = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get()))
        {
            auto* content = jmp->getScriptingContent();

            if (content == nullptr)
            {
                jmp->createContent();
                content = jmp->getScriptingContent();
            }

            addControl (*content, "ScriptSlider", "Drive", 0.0);
            addControl (*content, "ScriptButton", "Bypass", false);
        }

        auto registration = new juce::DynamicObject();
        registration->setProperty ("ID", soundGeneratorId);
        fp->getModuleStateManager().addModule (juce::var (registration));

        return fp;
    }

    inline Processor* findModule (FrontendProcessor& fp, const juce::String& id)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, fp.getRootChain());

        for (auto& p : list)
            if (p != nullptr && p->getId() == id)
                return p.get();

        return nullptr;
    }

    inline juce::MemoryBlock save (FrontendProcessor& fp)
    {
        juce::MemoryBlock block;
        fp.getStateInformation (block);
        return block;
    }

    inline juce::ValueTree decode (const juce::MemoryBlock& block)
    {
        // JUCE's own reader trusts the counts in damaged bytes.
        return ValueTreeStreamValidator::readSafely (block.getData(), block.getSize());
    }

    /** Delivers every message that the restore left for the message thread. */
    inline void settle()
    {
        dispatchPendingMessages();
    }
}

} // namespace kobu::test
