#pragma once

// A module tree for the preset tests: a root synth chain with a sine generator and an
// interface script processor whose content has a few controls.

#include "../modules/ModuleTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ScriptComponent.h"
#include "support/ScriptControls.h"
#include "scripting/processors/SnippetDocument.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <string>
#include <vector>

namespace kobu::test
{

/** The root chain "Master Chain" with the sine generator "Sine" and, in the root's MIDI
    processor chain, the interface script processor "Interface" (front interface) with the
    controls "Knob1" (0.5), "Button1" (0) and "Unsaved" (a button not stored in presets, whose
    value is the text "text").
*/
class PresetTest : public ModuleTreeTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());

        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);

        if (withInterface)
            addInterface();
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    void addInterface()
    {
        interface = new JavascriptMidiProcessor (&mc, "Interface");
        interface->setOwnerSynth (root.get());

        // Added as a tree is built: its controls are made below, and its script compiles when
        // a test asks for it (a chain compiles a script processor that it takes in).
        const auto wasCompiling = mc.isScriptCompilationEnabled();
        mc.setScriptCompilationEnabled (false);
        root->getMidiProcessorChain()->getHandler()->add (interface, nullptr);
        mc.setScriptCompilationEnabled (wasCompiling);
        interface->setFrontInterface (true);

        auto* content = interface->getScriptingContent();
        addControl (*content, "ScriptSlider", "Knob1", 0.5);
        addControl (*content, "ScriptButton", "Button1", 0.0);
        addControl (*content, "ScriptButton", "Unsaved", "text", false);

        // The script that makes the same controls: a module tree stored from here builds them
        // again when its copy compiles.
        if (auto* onInit = interface->getSnippet (0))
            onInit->replaceContentWithoutUndo ("const var Knob1 = Content.addKnob(\"Knob1\", 0, 0);\n"
                                               "Knob1.set(\"defaultValue\", 0.5);\n"
                                               "const var Button1 = Content.addButton(\"Button1\", 0, 0);\n"
                                               "const var Unsaved = Content.addButton(\"Unsaved\", 0, 0);\n"
                                               "Unsaved.set(\"saveInPreset\", false);\n");
    }

    MainController::UserPresetHandler& presets()                { return mc.getUserPresetHandler(); }
    MidiControllerAutomationHandler& midiAutomation()           { return mc.getMidiControllerAutomationHandler(); }

    juce::var knob() const                                      { return interface->getScriptingContent()->getComponentValue ("Knob1"); }
    void setKnob (const juce::var& v)                           { interface->getScriptingContent()->setComponentValue ("Knob1", v); }

    /** The custom automation slots of a JSON array text. */
    MainController::UserPresetHandler::CustomAutomationData::List makeSlots (const juce::String& json)
    {
        return MainController::UserPresetHandler::CustomAutomationData::createList (&mc, juce::JSON::parse (json));
    }

    bool withInterface = true;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    JavascriptMidiProcessor* interface = nullptr;
};

/** The types of a tree's children, in order. */
inline std::vector<std::string> childTypes (const juce::ValueTree& v)
{
    std::vector<std::string> types;

    for (const auto& c : v)
        types.push_back (c.getType().toString().toStdString());

    return types;
}

/** Records what the user preset handler tells its listeners. */
struct RecordingPresetListener : public MainController::UserPresetHandler::Listener
{
    void userPresetLoaded (const juce::File& f) override             { loaded.push_back (f); }
    void userPresetSaved (const juce::File& f, bool written) override { saved.push_back ({ f, written }); }
    void userPresetListChanged() override                            { ++listChanges; }

    juce::ValueTree prepareForLoad (const juce::ValueTree& preset, const juce::File& f) override
    {
        prepared.push_back (f);
        return preset;
    }

    std::vector<juce::File> prepared, loaded;
    std::vector<std::pair<juce::File, bool>> saved;
    int listChanges = 0;
};

/** A controller event of channel 1. */
inline KobuEvent controllerEvent (int number, int value, int channel = 1)
{
    return KobuEvent (KobuEvent::Type::Controller, (uint8_t) channel, (uint8_t) number, (uint8_t) value);
}

} // namespace kobu::test
