#pragma once

// The instrument that the preset-file fuzz target loads its inputs into.

#include "core/midi/MidiProcessorChain.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleStateManager.h"
#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/SineSynth.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/ScriptControls.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kobu::fuzz
{

/** An instrument to load presets into: a root chain with a sine generator and an interface
    script processor, the sine's balance mapped to controller 7, the sine registered as a
    module state and its gain driven by macro 1.
*/
struct PresetFuzzInstrument
{
    PresetFuzzInstrument()
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 16);
        mc.setMainSynthChain (root.get());
        mc.setMacroControlsEnabled (true);

        sine = new SineSynth (&mc, "Sine", 4);
        root->getHandler()->add (sine, nullptr);

        auto* interface = new JavascriptMidiProcessor (&mc, "Interface");
        interface->setOwnerSynth (root.get());
        root->getMidiProcessorChain()->getHandler()->add (interface, nullptr);
        interface->setFrontInterface (true);
        test::addControl (*interface->getScriptingContent(), "ScriptSlider", "Knob1", 0.5);

        auto& midi = mc.getMidiControllerAutomationHandler();
        midi.setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });
        midi.completeMidiLearn ({ -1, 7 });

        mc.getModuleStateManager().addModule (juce::JSON::parse (R"({ "ID": "Sine", "RemovedProperties": [ "Bypassed" ] })"));
        root->getMacroControlData (0)->addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false,
                                                     juce::dontSendNotification);
    }

    ~PresetFuzzInstrument()
    {
        mc.getMidiControllerAutomationHandler().clear();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
};

/** Runs one preset input; always returns 0 (a crash or a sanitizer report is the failure). */
int runPresetFileInput (PresetFuzzInstrument& instrument, const juce::File& scratchFile, const std::uint8_t* data, std::size_t size);

/** Runs one settings input as both settings files of a new instance; always returns 0. */
int runSettingsFileInput (const std::uint8_t* data, std::size_t size);

} // namespace kobu::fuzz
