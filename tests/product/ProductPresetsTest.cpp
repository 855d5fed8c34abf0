// The product's presets (product/UserPresets), as the plug-in saved them: each sets its own
// networks and values, the preset buttons step through them in a circle and the preset label
// follows; a preset that names a network the product does not have loads all the rest and
// reports the name.
//
// KOBU_WRITE_PRODUCT_PRESETS=1 saves the presets of the table below again, from the settings
// given there, into product/UserPresets (then rebuild: the plug-in embeds them).

#include "core/presets/UserPresetHandler.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace kobu::test
{

namespace
{
    const juce::StringArray productNetworkNames { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };

    /** A setting of a host parameter: a network's name for a slot's chooser, else a value
        (normalised for knobs, in dB for the gain).
    */
    struct PresetSetting
    {
        const char* parameter;
        const char* network;
        double value;
    };

    struct ShippedPreset
    {
        const char* name;
        std::vector<PresetSetting> settings;
    };

    const std::vector<ShippedPreset>& getShippedPresets()
    {
        static const std::vector<ShippedPreset> presets {
            { "Bright Hall", { { "Slot 5 Param 1", nullptr, 0.35 }, { "Slot 5 Param 4", nullptr, 0.85 },
                               { "Slot 8 Param 2", nullptr, 0.3 }, { "Slot 9 Param 1", nullptr, 0.4 },
                               { "Gain", nullptr, -3.0 } } },
            { "Warm Echo",   { { "Slot 1 Effect", "Saturation", 0.0 }, { "Slot 1 Param 1", nullptr, 0.4 },
                               { "Slot 2 Effect", "Delay", 0.0 }, { "Slot 2 Param 2", nullptr, 0.45 },
                               { "Slot 5 Effect", "Filter", 0.0 }, { "Gain", nullptr, -6.0 } } },
            { "Wide Chorus", { { "Slot 1 Effect", "Chorus", 0.0 }, { "Slot 1 Param 1", nullptr, 0.6 },
                               { "Slot 4 Effect", "Reverb", 0.0 }, { "Slot 4 Param 1", nullptr, 0.2 },
                               { "Slot 9 Effect", "Width", 0.0 }, { "Gain", nullptr, -1.0 } } },
        };

        return presets;
    }

    /** A press and a release of an interface button, as the button sends them. */
    void press (JavascriptMidiProcessor& interface, const juce::String& buttonId)
    {
        auto* button = interface.getScriptingContent()->getComponent (buttonId);
        ASSERT_NE (button, nullptr) << buttonId;

        button->setValue (1);
        interface.controlCallback (button, 1);
        button->setValue (0);
        interface.controlCallback (button, 0);
    }
} // namespace

class ProductPresets : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();
        fp = createProduct();
        ASSERT_NE (fp, nullptr);

        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());
        takeConsole();
    }

    void TearDown() override
    {
        fp.reset();
        ProductHomeTest::TearDown();
    }

    juce::String takeConsole()
    {
        juce::String all;
        fp->getConsoleHandler().takeMessages ([&all] (const MainController::CodeHandler::ConsoleMessage& m) { all << m.text << "\n"; });
        return all;
    }

    juce::AudioProcessorParameter* parameter (const juce::String& name)
    {
        for (auto* p : fp->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** Makes a setting as a host does, on the message thread (where it applies at once). */
    void apply (const PresetSetting& s)
    {
        auto* p = parameter (s.parameter);
        ASSERT_NE (p, nullptr) << s.parameter;

        if (s.network != nullptr)
            p->setValueNotifyingHost ((float) productNetworkNames.indexOf (s.network) / 8.0f);
        else if (juce::String (s.parameter) == "Gain")
            p->setValueNotifyingHost (p->getValueForText (juce::String (s.value)));
        else
            p->setValueNotifyingHost ((float) s.value);
    }

    /** True when the instance shows the preset's settings (the parameters read as set). */
    bool showsSettings (const ShippedPreset& preset, juce::String& mismatch)
    {
        for (const auto& s : preset.settings)
        {
            auto* p = parameter (s.parameter);

            if (p == nullptr)
            {
                mismatch = juce::String ("no parameter ") + s.parameter;
                return false;
            }

            const auto text = p->getText (p->getValue(), 100);
            bool same = false;

            if (s.network != nullptr)
                same = effectId (juce::String (s.parameter).fromFirstOccurrenceOf ("Slot ", false, false).getIntValue()) == s.network;
            else if (juce::String (s.parameter) == "Gain")
                same = std::abs (text.getDoubleValue() - s.value) < 0.05;
            else
                same = std::abs (p->getValue() - s.value) < 1.0e-3;

            if (! same)
            {
                mismatch = juce::String (s.parameter) + " reads " + text + " (" + juce::String (p->getValue()) + ")";
                return false;
            }
        }

        return true;
    }

    juce::String effectId (int slot)
    {
        ProcessorHelpers::ProcessorList list;
        ProcessorHelpers::collectAllProcessors (list, fp->getRootChain());

        for (auto& p : list)
            if (p != nullptr && p->getId() == "Effect Slot " + juce::String (slot))
                if (auto* fx = dynamic_cast<HardcodedMasterFX*> (p.get()))
                    return fx->getCurrentEffectId();

        return "no slot";
    }

    juce::File presetFile (const juce::String& name) const
    {
        return FrontendHandler::getUserPresetDirectory().getChildFile (name + ".preset");
    }

    /** Loads the file and waits until the instance shows the preset and the load has ended;
        an instance that plays renders silent blocks meanwhile, as a host goes on calling it.
    */
    void loadAndWait (const juce::File& file, const ShippedPreset& preset, std::function<void()> renderSilence = {})
    {
        ASSERT_TRUE (fp->getUserPresetHandler().loadUserPresetFromFile (file)) << file.getFullPathName();
        juce::String mismatch;
        EXPECT_TRUE (runMessageLoopUntil ("the preset " + std::string (preset.name) + " to load", [&]
        {
            if (renderSilence)
                renderSilence();

            return showsSettings (preset, mismatch) && fp->getKillStateHandler().getNumPendingTasks() == 0;
        })) << mismatch;
    }

    juce::String presetLabelText()
    {
        auto* label = interface->getScriptingContent()->getComponent ("PresetName");
        return label != nullptr ? label->getPropertyValue ("text").toString() : juce::String ("no label");
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
};

TEST_F (ProductPresets, EachShippedPresetSetsItsNetworksAndValues)
{
    if (juce::SystemStats::getEnvironmentVariable ("KOBU_WRITE_PRODUCT_PRESETS", {}).isNotEmpty())
    {
        // Each preset starts from a fresh instance's settings.
        for (const auto& preset : getShippedPresets())
        {
            fp.reset();
            fp = createProduct();
            ASSERT_NE (fp, nullptr);

            for (const auto& s : preset.settings)
                apply (s);

            juce::String mismatch;
            ASSERT_TRUE (runMessageLoopUntil ("the settings to apply", [&] { return showsSettings (preset, mismatch); })) << mismatch;

            const auto target = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("UserPresets").getChildFile (juce::String (preset.name) + ".preset");
            ASSERT_TRUE (UserPresetHelpers::writeUserPreset (fp->getRootChain(), target, false).wasOk()) << target.getFullPathName();
        }

        GTEST_SKIP() << "wrote the presets into product/UserPresets: rebuild and run again";
    }

    for (const auto& preset : getShippedPresets())
    {
        SCOPED_TRACE (preset.name);
        ASSERT_TRUE (presetFile (preset.name).existsAsFile()) << "the plug-in puts the shipped presets into the preset folder";
        loadAndWait (presetFile (preset.name), preset);
        EXPECT_TRUE (runMessageLoopUntil ("the preset label to follow", [&] { return presetLabelText() == preset.name; })) << presetLabelText();
    }

    // The presets differ from one another: the settings of each are not those of the next.
    for (size_t i = 0; i < getShippedPresets().size(); ++i)
    {
        const auto& next = getShippedPresets()[(i + 1) % getShippedPresets().size()];
        loadAndWait (presetFile (getShippedPresets()[i].name), getShippedPresets()[i]);
        juce::String mismatch;
        EXPECT_FALSE (showsSettings (next, mismatch)) << getShippedPresets()[i].name << " looks like " << next.name;
    }

    EXPECT_EQ (takeConsole(), "");
}

TEST_F (ProductPresets, EachPresetSoundsDifferentFromTheOthers)
{
    constexpr int blockSize = 512, numBlocks = 120;
    fp->setRateAndBufferSizeDetails (48000.0, blockSize);
    fp->prepareToPlay (48000.0, blockSize);

    // The same two notes through each preset, after the presets' effects have settled.
    const auto render = [this]
    {
        juce::AudioBuffer<float> all (2, blockSize * numBlocks), buffer (2, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;

            if (b == 4 || b == 40)
                midi.addEvent (juce::MidiMessage::noteOn (1, b == 4 ? 60 : 67, (juce::uint8) 110), 0);

            buffer.clear();
            fp->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
        }

        // Silence between, so that one preset's tail does not reach the next render.
        for (int b = 0; b < 400; ++b)
        {
            juce::MidiBuffer none;
            buffer.clear();
            fp->processBlock (buffer, none);
        }

        return all;
    };

    std::vector<juce::AudioBuffer<float>> renders;

    const auto renderSilence = [this]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer none;
        buffer.clear();
        fp->processBlock (buffer, none);
    };

    for (const auto& preset : getShippedPresets())
    {
        loadAndWait (presetFile (preset.name), preset, renderSilence);
        renders.push_back (render());
        EXPECT_GT (renders.back().getMagnitude (0, renders.back().getNumSamples()), 0.01f) << preset.name;
    }

    for (size_t i = 0; i < renders.size(); ++i)
    {
        for (size_t j = i + 1; j < renders.size(); ++j)
        {
            double difference = 0.0;

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < renders[i].getNumSamples(); ++n)
                    difference = juce::jmax (difference, (double) std::abs (renders[i].getSample (ch, n) - renders[j].getSample (ch, n)));

            EXPECT_GT (difference, 1.0e-3) << getShippedPresets()[i].name << " and " << getShippedPresets()[j].name;
        }
    }

    fp->releaseResources();
}

TEST_F (ProductPresets, APresetSavedInOneInstanceLoadsIntoAnotherWithItsNetworksAndValues)
{
    // Settings that no shipped preset makes: networks in three slots, knobs and the gain.
    const ShippedPreset saved { "Saved Here", { { "Slot 3 Effect", "Reverb", 0.0 }, { "Slot 3 Param 1", nullptr, 0.8 },
                                                { "Slot 6 Effect", "Delay", 0.0 }, { "Slot 6 Param 2", nullptr, 0.25 },
                                                { "Slot 9 Effect", "Gate", 0.0 }, { "Gain", nullptr, -9.0 } } };

    for (const auto& s : saved.settings)
        apply (s);

    juce::String mismatch;
    ASSERT_TRUE (runMessageLoopUntil ("the settings to apply", [&] { return showsSettings (saved, mismatch); })) << mismatch;

    const auto file = presetFile (saved.name);
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (fp->getRootChain(), file).wasOk());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (fp->getUserPresetHandler().getCurrentlyLoadedFile(), file);

    // A second instance beside the first (as a host opens two), starting from its defaults.
    auto first = std::move (fp);
    fp = createProduct();
    ASSERT_NE (fp, nullptr);
    interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    EXPECT_FALSE (showsSettings (saved, mismatch)) << "a new instance starts from its own defaults";

    loadAndWait (file, saved);
    EXPECT_TRUE (runMessageLoopUntil ("the preset label to follow", [&] { return presetLabelText() == saved.name; })) << presetLabelText();

    // The file holds the slot's network by name, as the plug-in stores its slots.
    const auto stored = juce::ValueTree::fromXml (file.loadFileAsString());
    const auto slot3 = stored.getChildWithName ("Modules").getChildWithProperty ("ID", "Effect Slot 3");
    ASSERT_TRUE (slot3.isValid());
    EXPECT_EQ (slot3["Network"].toString(), "Reverb");
    EXPECT_EQ (effectId (3), "Reverb");

    EXPECT_EQ (takeConsole(), "");
    first.reset();
}

TEST_F (ProductPresets, ThePresetButtonsStepThroughThePresetsInACircle)
{
    EXPECT_EQ (presetLabelText(), "No preset");

    // The presets in the order of their names.
    const juce::StringArray order { "Bright Hall", "Warm Echo", "Wide Chorus" };
    juce::StringArray seen;

    for (int step = 0; step < 4; ++step)
    {
        press (*interface, "PresetNext");
        const auto expected = order[step % 3];
        EXPECT_TRUE (runMessageLoopUntil ("the next preset", [&] { return presetLabelText() == expected; })) << presetLabelText();
        EXPECT_EQ (fp->getUserPresetHandler().getCurrentlyLoadedFile().getFileNameWithoutExtension(), expected);
    }

    // Back from the first is the last.
    press (*interface, "PresetPrevious");
    EXPECT_TRUE (runMessageLoopUntil ("the previous preset", [&] { return presetLabelText() == "Wide Chorus"; })) << presetLabelText();
    EXPECT_TRUE (runMessageLoopUntil ("its networks", [this] { return effectId (9) == "Width" && effectId (1) == "Chorus"; }));
}

TEST_F (ProductPresets, APresetWithAnUnknownNetworkLoadsTheRestAndReportsTheName)
{
    const auto& warm = getShippedPresets()[1];
    auto tree = UserPresetHelpers::readPresetFile (presetFile (warm.name));
    ASSERT_TRUE (tree.isValid());

    // Slot 2's network, in its module state, becomes one that the product does not have.
    auto modules = tree.getChildWithName ("Modules");
    ASSERT_TRUE (modules.isValid());
    auto slot2 = modules.getChildWithProperty ("ID", "Effect Slot 2");
    ASSERT_TRUE (slot2.isValid()) << modules.toXmlString();
    ASSERT_EQ (slot2["Network"].toString(), "Delay");
    slot2.setProperty ("Network", "Plate", nullptr);

    const auto damaged = FrontendHandler::getUserPresetDirectory().getChildFile ("Damaged.preset");
    ASSERT_TRUE (damaged.replaceWithText (tree.toXmlString()));

    ShippedPreset rest { "the rest", {} };

    for (const auto& s : warm.settings)
        if (juce::String (s.parameter) != "Slot 2 Param 2")
            rest.settings.push_back (s);

    loadAndWait (damaged, rest);

    juce::String console;
    EXPECT_TRUE (runMessageLoopUntil ("the report", [&] { console += takeConsole(); return console.contains ("Plate"); })) << console;
    EXPECT_EQ (juce::StringArray::fromLines (console.trim()).size(), 1) << console;
}

//==============================================================================
// Earlier versions wrote "tempFileBeforeMove.preset" beside a preset that "Save Preset" was
// about to replace and left it behind when the question went unanswered; it is the plug-in's
// own temporary file, never a preset that the user saved. The plug-in removes such files from
// the preset folder and its categories when it starts, and never offers one that appears
// later: the preset buttons step past it. The user's own presets stay.
class ProductPresetFolder : public ProductHomeTest
{
};

TEST_F (ProductPresetFolder, TheTemporaryFileOfAnEarlierSaveIsNoPresetAndGoesWhenThePluginStarts)
{
    const auto folder = FrontendHandler::getUserPresetDirectory();
    const auto shipped = getSourceTree().getChildFile ("product/UserPresets/Bright Hall.preset");
    ASSERT_TRUE (shipped.existsAsFile());

    const juce::StringArray presets { "Mine.preset", "Pads/Soft.preset" };
    const juce::StringArray leftovers { "tempFileBeforeMove.preset", "Pads/tempFileBeforeMove.preset" };

    for (const auto* list : { &presets, &leftovers })
    {
        for (const auto& path : *list)
        {
            const auto f = folder.getChildFile (path);
            ASSERT_TRUE (f.getParentDirectory().createDirectory());
            ASSERT_TRUE (shipped.copyFileTo (f)) << path;
        }
    }

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);

    for (const auto& path : leftovers)
        EXPECT_FALSE (folder.getChildFile (path).exists()) << path << " is still there";

    for (const auto& path : presets)
        EXPECT_TRUE (folder.getChildFile (path).existsAsFile()) << path << " went too";

    // One that an earlier version, running beside this one, leaves now.
    ASSERT_TRUE (shipped.copyFileTo (folder.getChildFile (leftovers[0])));

    juce::StringArray stepped;

    for (int step = 0; step < 4; ++step)
    {
        const auto before = fp->getUserPresetHandler().getCurrentlyLoadedFile();
        press (*interface, "PresetNext");
        EXPECT_TRUE (runMessageLoopUntil ("the next preset", [&] { return fp->getUserPresetHandler().getCurrentlyLoadedFile() != before; }));
        stepped.add (fp->getUserPresetHandler().getCurrentlyLoadedFile().getRelativePathFrom (folder));
    }

    EXPECT_EQ (stepped, juce::StringArray ({ "Mine.preset", "Pads/Soft.preset", "Mine.preset", "Pads/Soft.preset" }));

    fp.reset();
}

} // namespace kobu::test
