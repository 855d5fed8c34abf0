#pragma once

// The fixture of the MPE panel: a root chain with a sine generator whose gain chain holds MPE
// modulators, the panel in a tile of its own, a clipboard of the test's own and a recorder of
// message boxes.

#include "complexdata/ui/TextClipboard.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ui/mpe/MPEPanel.h"
#include "ui/tiles/FloatingTile.h"
#include "update/PresetHandler.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

class MPEPanelTest : public ::testing::Test
{
protected:
    using MPEData = MidiControllerAutomationHandler::MPEData;

    struct Clipboard : public TextClipboard
    {
        void copyText (const juce::String& t) override  { text = t; }
        juce::String getText() const override           { return text; }
        juce::String text;
    };

    struct Dialogs : public PresetHandler::DialogHandler
    {
        Dialogs()                                       { PresetHandler::addDialogHandler (this); }
        ~Dialogs() override                             { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int iconType) override
        {
            messages.add (title + "|" + text + "|" + juce::String (iconType));
        }

        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override    { onChosen ({}); }

        juce::StringArray messages;
    };

    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
        sine = new SineSynth (&mc, "Sine", 8);
        root->getHandler()->add (sine, nullptr);
    }

    void TearDown() override
    {
        panel.reset();
        mpe().resetUserPresetState();
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    MPEModulator* addModulator (const juce::String& id, Modulation::Mode mode = Modulation::Gain)
    {
        auto* chain = mode == Modulation::Pitch ? sine->getPitchChain() : sine->getGainChain();
        auto* m = new MPEModulator (&mc, id, 8, mode);
        chain->getHandler()->add (m, nullptr);
        return m;
    }

    MPEData& mpe()                                      { return mc.getMidiControllerAutomationHandler().getMPEData(); }

    /** A panel of the size, made (and, with a layout, restored) in the tile. */
    MPEPanel& makePanel (int width = 900, int height = 400, const juce::String& json = {})
    {
        panel = std::make_unique<MPEPanel> (&tile);
        panel->setClipboard (clipboard);

        if (json.isNotEmpty())
            panel->fromDynamicObject (juce::JSON::parse (json));

        panel->setSize (width, height);
        return *panel;
    }

    /** Lets the MPE data's notifications arrive and the panel apply them. */
    void settle()
    {
        dispatchPendingMessages();

        if (panel != nullptr)
            panel->applyPendingUpdate();
    }

    /** Switches MPE on through the panel's switch. */
    void switchOn()
    {
        panel->getEnableButton().triggerClick();
        dispatchPendingMessages();
        ASSERT_TRUE (runMessageLoopUntil ("MPE to be on", [this] { return mpe().isMpeEnabled(); }));
        settle();
    }

    MainController mc;
    std::unique_ptr<ModulatorSynthChain> root;
    SineSynth* sine = nullptr;
    FloatingTile tile { &mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})") };
    Clipboard clipboard;
    std::unique_ptr<MPEPanel> panel;
};

} // namespace kobu::test
