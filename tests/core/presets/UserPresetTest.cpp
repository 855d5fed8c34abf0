#include "PresetTestHelpers.h"

#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "support/SpecialFiles.h"
#include "update/PresetHandler.h"

namespace kobu::test
{

class UserPresetTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        presets().addListener (&listener);
    }

    void TearDown() override
    {
        presets().removeListener (&listener);
        presets().setUseUndoForPresetLoad (false);
        presets().setCurrentlyLoadedFile ({});
        midiAutomation().clear();
        PresetTest::TearDown();
    }

    juce::File presetFile (const juce::String& name) const { return folder.getChildFile (name + ".preset"); }

    juce::Result save (const juce::File& f)             { return UserPresetHelpers::saveUserPreset (root.get(), f, true); }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock mb;
        f.loadFileAsData (mb);
        return mb;
    }

    TemporaryFolder folder;
    RecordingPresetListener listener;
};

TEST_F (UserPresetTest, SavedFileHoldsThePresetTreeInItsOrderAndIsValidXml)
{
    mc.setMacroControlsEnabled (true);
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0 });
    midiAutomation().completeMidiLearn ({ -1, 1 });
    mc.getModuleStateManager().addModule (juce::JSON::parse (R"({ "ID": "Sine" })"));

    const auto f = presetFile ("First");
    ASSERT_TRUE (save (f).wasOk());

    const auto tree = UserPresetHelpers::readPresetFile (f);
    ASSERT_TRUE (tree.hasType ("Preset"));
    EXPECT_EQ (tree.getProperty ("Version").toString(), "1.0.0");
    EXPECT_FALSE (tree.hasProperty ("RequiredExpansions"));
    EXPECT_EQ (childTypes (tree), (std::vector<std::string> { "Content", "Modules", "MidiAutomation", "MPEData", "macro_controls" }));

    const auto content = tree.getChildWithName ("Content");
    EXPECT_EQ (content.getProperty ("Processor").toString(), "Interface");
    EXPECT_EQ (content.getNumChildren(), 2);    // "Unsaved" is not stored

    EXPECT_TRUE (f.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto lint = runCommand ({ "xmllint", "--noout", f.getFullPathName() });
    EXPECT_EQ (lint.exitCode, 0) << lint.output;

    EXPECT_EQ (presets().getCurrentlyLoadedFile(), f);
    ASSERT_EQ (listener.saved.size(), 1u);
    EXPECT_TRUE (listener.saved[0].second);
    EXPECT_EQ (listener.listChanges, 1);

    mc.setMacroControlsEnabled (false);
}

TEST_F (UserPresetTest, ASavedPresetNamesTheExpansionsThatAreInUse)
{
    auto& expansions = *mc.getExpansionHandler();
    const auto expansionFolder = expansions.getExpansionFolder();

    for (const auto* name : { "Alpha", "Beta", "Gamma" })
    {
        auto f = expansionFolder.getChildFile (name);
        ASSERT_TRUE (f.createDirectory().wasOk());
        ASSERT_TRUE (f.getChildFile (Expansion::infoFileName).replaceWithText (juce::String ("<ExpansionInfo Name=\"") + name + "\"/>"));
    }

    expansions.setExpansionType<Expansion>();
    ASSERT_TRUE (expansions.scanForNewExpansions());
    ASSERT_EQ (expansions.getNumExpansions(), 3);

    // The current expansion is in use while it is current: a preset saved meanwhile names it,
    // and no longer once another one or none is current.
    struct Step { const char* current; bool found; const char* required; };

    const Step steps[] = {
        { "",      false, nullptr },
        { "Gamma", true,  "Gamma;" },
        { "Alpha", true,  "Alpha;" },
        { "Alpha", true,  "Alpha;" },       // the same one again is counted once
        { "Delta", false, nullptr },        // no such expansion: none is current
        { "Beta",  true,  "Beta;" },
        { "",      true,  nullptr },
    };

    const auto f = presetFile ("WithExpansions");

    // Saves the preset and checks what it names (nothing for null), right after "Version".
    auto expectRequired = [&] (const char* required)
    {
        ASSERT_TRUE (save (f).wasOk());
        const auto preset = UserPresetHelpers::readPresetFile (f);

        if (required != nullptr)
            EXPECT_EQ (preset.getProperty ("RequiredExpansions").toString(), required);
        else
            EXPECT_FALSE (preset.hasProperty ("RequiredExpansions"));

        EXPECT_EQ (preset.getPropertyName (0).toString(), "Version");
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.current);
        EXPECT_EQ (expansions.setCurrentExpansionByName (step.current), step.found);
        expectRequired (step.required);
    }

    for (int i = 0; i < expansions.getNumExpansions(); ++i)
        EXPECT_EQ (expansions.getExpansion (i)->getUsageCount(), 0) << expansions.getExpansion (i)->getName();

    // A state whose files lie in other expansions names those too: a sound chosen by a
    // reference, and a list of further files in an object of a child.
    struct SoundChoice : public UserPresetStateManager
    {
        juce::ValueTree exportAsValueTree() const override
        {
            juce::ValueTree v ("SoundChoice", { { "Sound", sound } });
            juce::Array<juce::var> files;

            for (const auto& f : extraFiles)
                files.add (f);

            auto* layer = new juce::DynamicObject();
            layer->setProperty ("Files", files);
            v.appendChild (juce::ValueTree ("Layers", { { "Top", juce::var (layer) } }), nullptr);
            return v;
        }

        void restoreFromValueTree (const juce::ValueTree&) override {}
        juce::Identifier getUserPresetStateId() const override      { return "SoundChoice"; }
        void resetUserPresetState() override                        {}

        juce::String sound;
        juce::StringArray extraFiles;
    };

    SoundChoice choice;
    presets().addStateManager (&choice);

    struct Reference { const char* current; const char* sound; juce::StringArray extraFiles; const char* required; };

    const Reference references[] = {
        { "",      "{EXP::Beta}Pads/Warm.wav",  {},                                        "Beta;" },
        // In the handler's order, the current one among them, each once.
        { "Gamma", "{EXP::Alpha}Keys",          { "{EXP::Gamma}a.wav", "{EXP::Alpha}b.wav" }, "Alpha;Gamma;" },
        { "",      "{PROJECT_FOLDER}Pad.wav",   { "{EXP::Gamma}Loops/c.wav" },            "Gamma;" },
        // An expansion that is not loaded cannot be named by the handler.
        { "",      "{EXP::Delta}Pad.wav",       {},                                        nullptr },
    };

    for (const auto& r : references)
    {
        SCOPED_TRACE (r.sound);
        expansions.setCurrentExpansionByName (r.current);
        choice.sound = r.sound;
        choice.extraFiles = r.extraFiles;
        expectRequired (r.required);
    }

    expansions.setCurrentExpansionByName ("");
    presets().removeStateManager (&choice);
    expansions.setExpansionType<ExpansionHandler::Disabled>();
    expansionFolder.deleteRecursively();
}

TEST_F (UserPresetTest, OverwriteKeepsTagsAndNotes)
{
    const auto f = presetFile ("Tagged");
    ASSERT_TRUE (save (f).wasOk());
    ASSERT_TRUE (PresetFileHelpers::writeTagsToPresetFile (f, { "Bass", "Dark" }));
    ASSERT_TRUE (PresetFileHelpers::writeNotesToPresetFile (f, "Use the mod wheel & \"listen\""));

    setKnob (0.9);
    ASSERT_TRUE (save (f).wasOk());

    EXPECT_EQ (PresetFileHelpers::readTagsFromPresetFile (f), juce::StringArray ("Bass", "Dark"));
    EXPECT_EQ (PresetFileHelpers::readNotesFromPresetFile (f), "Use the mod wheel & \"listen\"");
    EXPECT_EQ (UserPresetHelpers::readPresetFile (f).getChildWithName ("Content").getChild (0).getProperty ("value").toString(), "0.9");
}

TEST_F (UserPresetTest, AnOverwriteIsWrittenWhenTheUserAnswersOk)
{
    // Keeps the question open until the test answers, as a user does.
    struct LaterDialogs : public PresetHandler::DialogHandler
    {
        LaterDialogs()              { PresetHandler::setDialogHandler (this); }
        ~LaterDialogs() override    { PresetHandler::setDialogHandler (nullptr); }

        void showMessage (const juce::String&, const juce::String&, int) override {}
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        void askYesNo (const juce::String& title, const juce::String&, int, PresetHandler::Answer onAnswer) override
        {
            titles.add (title);
            pending = std::move (onAnswer);
        }

        juce::StringArray titles;
        PresetHandler::Answer pending;
    };

    const auto f = presetFile ("Asked");
    ASSERT_TRUE (save (f).wasOk());
    const auto before = bytesOf (f);
    listener.saved.clear();

    LaterDialogs dialogs;

    // Declined: the file stays as it was, the listeners hear that nothing was written.
    setKnob (0.2);
    EXPECT_TRUE (save (f).wasOk());
    EXPECT_EQ (dialogs.titles, juce::StringArray ("Confirm overwrite"));
    EXPECT_TRUE (listener.saved.empty());
    dialogs.pending (false);
    EXPECT_EQ (bytesOf (f), before);
    ASSERT_EQ (listener.saved.size(), 1u);
    EXPECT_FALSE (listener.saved[0].second);

    // Confirmed: written with the state of the moment of the answer.
    EXPECT_TRUE (save (f).wasOk());
    EXPECT_EQ (bytesOf (f), before);
    setKnob (0.4);
    dialogs.pending (true);
    EXPECT_EQ (UserPresetHelpers::readPresetFile (f).getChildWithName ("Content").getChild (0).getProperty ("value").toString(), "0.4");
    ASSERT_EQ (listener.saved.size(), 2u);
    EXPECT_TRUE (listener.saved[1].second);

    // The module tree went before the answer: nothing is written.
    EXPECT_TRUE (save (f).wasOk());
    const auto written = bytesOf (f);
    auto answer = dialogs.pending;
    PresetTest::TearDown();
    answer (true);
    EXPECT_EQ (bytesOf (f), written);
    PresetTest::SetUp();
}

TEST_F (UserPresetTest, SaveWithoutInterfaceLeavesTheOldFileAndReportsFailure)
{
    const auto f = presetFile ("Keep");
    ASSERT_TRUE (save (f).wasOk());
    const auto before = bytesOf (f);

    interface->setFrontInterface (false);
    setKnob (0.1);
    listener.saved.clear();
    listener.listChanges = 0;
    presets().setCurrentlyLoadedFile ({});

    const auto result = save (f);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (bytesOf (f), before);
    ASSERT_EQ (listener.saved.size(), 1u);
    EXPECT_FALSE (listener.saved[0].second);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), juce::File());
    EXPECT_EQ (listener.listChanges, 0);
    EXPECT_FALSE (UserPresetHelpers::createPresetTree (root.get()).isValid());
}

TEST_F (UserPresetTest, SaveIntoAnUnwritableFolderLeavesTheOldFile)
{
    const auto sub = folder.getChildFile ("Locked");
    ASSERT_TRUE (sub.createDirectory().wasOk());
    const auto f = sub.getChildFile ("Old.preset");
    ASSERT_TRUE (save (f).wasOk());
    const auto before = bytesOf (f);

    runCommand ({ "chattr", "+i", sub.getFullPathName() });
    const juce::ScopeGuard unlock { [&] { runCommand ({ "chattr", "-i", sub.getFullPathName() }); } };

    if (sub.getChildFile ("probe").replaceWithText ("x"))
        GTEST_SKIP() << "the folder cannot be made unwritable here";

    setKnob (0.2);
    const auto result = save (f);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (bytesOf (f), before);
    EXPECT_FALSE (listener.saved.back().second);
}

TEST_F (UserPresetTest, LoadRestoresInterfaceModulesAutomationAndMpe)
{
    mc.getModuleStateManager().addModule (juce::JSON::parse (R"({ "ID": "Sine" })"));
    midiAutomation().setPendingLearnTarget (sine, ModulatorSynth::Balance, { -100.0, 100.0 });
    midiAutomation().completeMidiLearn ({ -1, 7 });
    midiAutomation().getMPEData().enableMpe (true);
    sine->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);
    setKnob (0.75);

    const auto f = presetFile ("Full");
    ASSERT_TRUE (save (f).wasOk());

    midiAutomation().clear();
    midiAutomation().getMPEData().enableMpe (false);
    sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    setKnob (0.0);
    presets().setCurrentlyLoadedFile ({});

    ASSERT_TRUE (presets().loadUserPresetFromFile (f));

    EXPECT_DOUBLE_EQ ((double) knob(), 0.75);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_EQ (midiAutomation().findControllerForParameter (sine, ModulatorSynth::Balance).controller, 7);
    EXPECT_TRUE (midiAutomation().getMPEData().isMpeEnabled());
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), f);
    EXPECT_EQ (interface->getScriptingContent()->getComponentValue ("Unsaved").toString(), "text");

    ASSERT_EQ (listener.loaded.size(), 1u);
    EXPECT_EQ (listener.loaded[0], f);
}

TEST_F (UserPresetTest, MacrosTravelInPresetsOnlyWhileEnabled)
{
    auto* macro = root->getMacroControlData (0);
    macro->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false, juce::dontSendNotification);
    macro->setValue (127.0f);

    mc.setMacroControlsEnabled (true);
    const auto f = presetFile ("Macros");
    ASSERT_TRUE (save (f).wasOk());

    macro->setValue (0.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Balance), -100.0f);

    presets().loadUserPresetFromFile (f);
    EXPECT_FLOAT_EQ (macro->getCurrentValue(), 127.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Balance), 100.0f);

    // Switched off, the preset's macros are neither written nor read.
    mc.setMacroControlsEnabled (false);
    macro->setValue (0.0f);
    presets().loadUserPresetFromFile (f);
    EXPECT_FLOAT_EQ (macro->getCurrentValue(), 0.0f);
    EXPECT_FALSE (UserPresetHelpers::createPresetTree (root.get()).getChildWithName ("macro_controls").isValid());
}

TEST_F (UserPresetTest, UnreadableFileLoadsNothing)
{
    const auto damaged = presetFile ("Damaged");
    damaged.replaceWithText ("<Preset Version=\"1.0.0\"><Content Processor=\"Interface\">");

    presets().setCurrentlyLoadedFile (presetFile ("Current"));

    EXPECT_FALSE (presets().loadUserPresetFromFile (damaged));
    EXPECT_FALSE (presets().loadUserPresetFromFile (presetFile ("Missing")));
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), presetFile ("Current"));
    EXPECT_TRUE (listener.loaded.empty());
}

TEST_F (UserPresetTest, ADamagedBinaryBlockIsLeftOutAndTheRestLoads)
{
    setKnob (0.75);
    const auto f = presetFile ("Blob");
    ASSERT_TRUE (save (f).wasOk());

    // A block that names three gigabytes and holds three characters: reading it as it stands
    // reserves the three gigabytes (or throws std::bad_alloc into the host).
    const auto text = f.loadFileAsString();
    ASSERT_TRUE (text.contains ("<Preset "));
    ASSERT_TRUE (f.replaceWithText (text.replaceFirstOccurrenceOf ("<Preset ", "<Preset base64:Blob=\"3000000000.abc\" ")));
    const auto damaged = f.loadFileAsString();

    setKnob (0.0);
    ASSERT_TRUE (presets().loadUserPresetFromFile (f));
    EXPECT_DOUBLE_EQ ((double) knob(), 0.75);
    EXPECT_EQ (f.loadFileAsString(), damaged) << "the file is read, not mended";
}

TEST_F (UserPresetTest, UndoGoesBackToTheStateAndFileBeforeTheLoad)
{
    const auto a = presetFile ("A");
    setKnob (0.1);
    ASSERT_TRUE (save (a).wasOk());

    const auto b = presetFile ("B");
    setKnob (0.9);
    ASSERT_TRUE (save (b).wasOk());

    // Without the switch, no undo step is made.
    presets().loadUserPresetFromFile (a);
    EXPECT_FALSE (mc.getControlUndoManager()->canUndo());
    EXPECT_FLOAT_EQ ((float) (double) knob(), 0.1f) << "restored values pass through a float";

    presets().setUseUndoForPresetLoad (true);
    setKnob (0.5);
    presets().loadUserPresetFromFile (b);

    EXPECT_FLOAT_EQ ((float) (double) knob(), 0.9f);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), b);
    ASSERT_TRUE (mc.getControlUndoManager()->canUndo());

    mc.getControlUndoManager()->undo();

    EXPECT_DOUBLE_EQ ((double) knob(), 0.5);
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), a);

    // Listeners prepare each load with the file that is being loaded, not the one before it.
    EXPECT_EQ (listener.prepared, (std::vector<juce::File> { a, b, a }));

    mc.getControlUndoManager()->clearUndoHistory();
}

// A preset saved at a place that holds no regular file keeps what the place holds: a link is
// followed (the file it leads to gets the preset) and stays a link, a device or a FIFO that a
// program reads is written through and stays one, a socket is refused with the save's error.
TEST_F (UserPresetTest, APresetSavedWhereNoFileIsKeepsWhatThePlaceHolds)
{
    // What a save writes where the place is free: what every other place must get.
    const auto free = presetFile ("Free");
    ASSERT_TRUE (save (free).wasOk());
    const auto expected = bytesOf (free);
    ASSERT_TRUE (expected.toString().startsWith ("<?xml"));

    for (const auto kind : allSpecialFiles)
    {
        SCOPED_TRACE (describe (kind));
        const auto work = createUniqueFolder (folder.getFolder(), "place");
        const auto place = work.getChildFile ("Saved.preset");
        juce::String reason;

        if (! makeSpecialFile (kind, place, reason))
        {
            ASSERT_EQ (kind, SpecialFile::device) << reason;
            std::cout << "note: " << describe (kind) << " not tried (" << reason << ")\n";
            continue;
        }

        std::unique_ptr<FifoReader> reader;

        if (kind == SpecialFile::fifo)
            reader = std::make_unique<FifoReader> (place);

        const auto r = save (place);
        const auto read = reader != nullptr ? reader->finish() : juce::MemoryBlock();
        EXPECT_TRUE (stillHolds (kind, place));
        EXPECT_EQ (r.wasOk(), kind != SpecialFile::socket) << r.getErrorMessage();

        if (kind == SpecialFile::fifo)
        {
            EXPECT_TRUE (read == expected) << read.toString().substring (0, 200);
        }

        if (kind == SpecialFile::link)
        {
            EXPECT_TRUE (bytesOf (getLinkedFile (place)) == expected) << getLinkedFile (place).loadFileAsString().substring (0, 200);
        }

        for (const auto& name : folder.listContents())
            EXPECT_FALSE (name.endsWith (".part")) << name;
    }
}

TEST_F (UserPresetTest, PresetNamesAreFileNames)
{
    const struct { const char* name; const char* expected; } cases[] =
    {
        { "Lead", "Lead" },
        { "../../evil", "__evil" },
        { "sub/dir\\name", "sub_dir_name" },
        { "..", "" },
        { ".hidden", "hidden" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserPresetHelpers::sanitisePresetName (c.name), juce::String (c.expected)) << c.name;

    const auto current = presetFile ("Current");
    ASSERT_TRUE (save (current).wasOk());

    presets().savePreset ("../Escaped");
    presets().savePreset ("Named.preset");
    EXPECT_TRUE (runMessageLoopUntil ("both presets to be saved", [&]
    {
        return presetFile ("_Escaped").existsAsFile() && folder.getChildFile ("Named.preset.preset").existsAsFile();
    }));

    EXPECT_TRUE (presetFile ("_Escaped").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Named.preset.preset").existsAsFile());
    EXPECT_FALSE (folder.getFolder().getParentDirectory().getChildFile ("Escaped.preset").exists());
}

TEST_F (UserPresetTest, StateManagersAreProcessedOnlyInTheirOwnStep)
{
    struct Manager : public UserPresetStateManager
    {
        Manager (const juce::Identifier& i) : id (i) {}

        juce::ValueTree exportAsValueTree() const override          { ++exports; return juce::ValueTree (id); }
        void restoreFromValueTree (const juce::ValueTree&) override { ++restores; }
        juce::Identifier getUserPresetStateId() const override      { return id; }
        void resetUserPresetState() override                        { ++resets; }

        juce::Identifier id;
        mutable int exports = 0;
        int restores = 0, resets = 0;
    };

    Manager extra ("Extra"), builtInId ("CustomJSON");
    presets().addStateManager (&extra);
    presets().addStateManager (&extra);
    presets().addStateManager (&builtInId);

    juce::ValueTree preset ("Preset");
    presets().processStateManagers (true, preset, "AdditionalStates");
    EXPECT_EQ (childTypes (preset), (std::vector<std::string> { "Extra" }));
    EXPECT_EQ (builtInId.exports, 0);

    presets().processStateManagers (false, preset, "AdditionalStates");
    EXPECT_EQ (extra.restores, 1);

    juce::ValueTree empty ("Preset");
    presets().processStateManagers (false, empty, "AdditionalStates");
    EXPECT_EQ (extra.resets, 1);
    EXPECT_EQ (builtInId.resets, 0);

    presets().removeStateManager (&extra);
    presets().removeStateManager (&builtInId);
}

TEST_F (UserPresetTest, ListenerAddedTwiceIsCalledTwice)
{
    presets().addListener (&listener);

    const auto f = presetFile ("Twice");
    ASSERT_TRUE (save (f).wasOk());
    presets().loadUserPresetFromFile (f);

    EXPECT_EQ (listener.loaded.size(), 2u);
    presets().removeListener (&listener);
    presets().addListener (&listener);
}

TEST_F (UserPresetTest, CustomDataModelReplacesTheInterfaceContent)
{
    struct DataListener : public MainController::UserPresetHandler::Listener
    {
        void userPresetLoaded (const juce::File&) override   {}
        void userPresetListChanged() override                {}

        juce::var createCustomData (const juce::String&) override
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("Level", level);
            return juce::var (o);
        }

        void restoreCustomData (const juce::var& data) override { level = (double) data["Level"]; }

        double level = 0.0;
    };

    DataListener data;
    presets().addListener (&data);
    presets().setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (presets()));

    data.level = 0.7;
    const auto tree = UserPresetHelpers::createPresetTree (root.get());
    EXPECT_EQ (childTypes (tree), (std::vector<std::string> { "CustomJSON", "MidiAutomation", "MPEData" }));

    data.level = 0.0;
    setKnob (0.3);
    presets().loadUserPresetFromValueTree (tree, {}, {}, false);

    EXPECT_DOUBLE_EQ (data.level, 0.7);
    EXPECT_DOUBLE_EQ ((double) knob(), 0.3);

    presets().setCustomDataModel (nullptr);
    presets().removeListener (&data);
}

TEST_F (UserPresetTest, EmbeddedPresetsAreWrittenInsideTheFolderOnly)
{
    auto makePresetNode = [] (const juce::String& name, bool withTree)
    {
        juce::ValueTree node ("PresetFile");
        node.setProperty ("FileName", name, nullptr);

        if (withTree)
            node.addChild (juce::ValueTree ("Preset"), -1, nullptr);

        return node;
    };

    juce::ValueTree tree ("Presets");
    juce::ValueTree sub ("Folder");
    sub.setProperty ("isDirectory", true, nullptr);
    sub.setProperty ("FileName", "Bank", nullptr);
    sub.addChild (makePresetNode ("Inner", true), -1, nullptr);
    tree.addChild (sub, -1, nullptr);
    tree.addChild (makePresetNode ("Top", true), -1, nullptr);
    tree.addChild (makePresetNode ("Empty", false), -1, nullptr);
    tree.addChild (makePresetNode ("../Outside", true), -1, nullptr);
    tree.addChild (makePresetNode ("", true), -1, nullptr);

    const auto target = folder.getChildFile ("User Presets");
    ASSERT_TRUE (target.createDirectory().wasOk());
    UserPresetHelpers::extractUserPresets (tree, target);

    EXPECT_TRUE (target.getChildFile ("Bank/Inner.preset").existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Top.preset").existsAsFile());
    EXPECT_EQ (target.getChildFile ("Empty.preset").getSize(), 0);
    EXPECT_FALSE (folder.getChildFile ("Outside.preset").exists());
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, true, "*.preset").size(), 3);

    const auto collected = UserPresetHelpers::collectPresetFile (target.getChildFile ("Top.preset"));
    EXPECT_EQ (collected.getProperty ("FileName").toString(), "Top");
    EXPECT_TRUE (collected.getChild (0).hasType ("Preset"));
    EXPECT_FALSE (UserPresetHelpers::collectPresetFile (target.getChildFile ("Empty.preset")).isValid());
}

//==============================================================================
/** Three presets "A", "B", "C" in the user preset folder, with "Sub/D" below it. */
class PresetSteppingTest : public UserPresetTest
{
protected:
    void SetUp() override
    {
        UserPresetTest::SetUp();

        presetFolder = FrontendHandler::getUserPresetDirectory();
        presetFolder.deleteRecursively();
        ASSERT_TRUE (presetFolder.getChildFile ("Sub").createDirectory().wasOk());

        for (auto name : { "C", "A", "B", "Sub/D" })
            ASSERT_TRUE (save (presetFolder.getChildFile (juce::String (name) + ".preset")).wasOk());
    }

    void TearDown() override
    {
        presetFolder.deleteRecursively();
        UserPresetTest::TearDown();
    }

    juce::File inFolder (const juce::String& name) const { return presetFolder.getChildFile (name + ".preset"); }

    /** Steps from the file and returns the name of the file loaded ("-" for none). */
    juce::String step (const juce::File& from, bool next, bool stayInDirectory)
    {
        presets().setCurrentlyLoadedFile (from);
        listener.loaded.clear();
        presets().stepPreset (next, stayInDirectory);
        return listener.loaded.empty() ? juce::String ("-") : listener.loaded.back().getFileNameWithoutExtension();
    }

    juce::File presetFolder;
};

TEST_F (PresetSteppingTest, StepsWrapAroundTheList)
{
    const struct { const char* from; bool next; bool stay; const char* expected; } cases[] =
    {
        { "C", true, true, "A" },       // the folder alone: A, B, C
        { "C", false, true, "B" },
        { "A", false, true, "C" },
        { "C", true, false, "D" },      // the whole tree: A, B, C, Sub/D
        { "Sub/D", true, false, "A" },
        { "Sub/D", true, true, "-" },   // alone in its folder: nothing changes
    };

    for (const auto& c : cases)
        EXPECT_EQ (step (inFolder (c.from), c.next, c.stay), juce::String (c.expected))
            << c.from << (c.next ? " next" : " previous") << (c.stay ? " in its folder" : "");
}

TEST_F (PresetSteppingTest, CurrentFileMissingOrOutsideTheList)
{
    // A missing file: the first of the list, in both directions.
    EXPECT_EQ (step (inFolder ("Gone"), true, false), "A");
    EXPECT_EQ (step (inFolder ("Gone"), false, false), "A");

    // A file outside the folder: previous finds no place and loads nothing; next the first.
    const auto outside = presetFile ("Outside");
    ASSERT_TRUE (save (outside).wasOk());

    EXPECT_EQ (step (outside, false, false), "-");
    EXPECT_EQ (presets().getCurrentlyLoadedFile(), juce::File());
    EXPECT_EQ (step (outside, true, false), "A");
}

TEST_F (PresetSteppingTest, UndoOfAStepGoesBackToThePresetBeforeIt)
{
    presets().setUseUndoForPresetLoad (true);
    mc.getControlUndoManager()->clearUndoHistory();

    EXPECT_EQ (step (inFolder ("A"), true, true), "B");
    EXPECT_EQ (presets().getCurrentlyLoadedFile().getFullPathName(), inFolder ("B").getFullPathName());
    ASSERT_TRUE (mc.getControlUndoManager()->canUndo());

    // The preset shown after the undo is the one the state came back to.
    mc.getControlUndoManager()->undo();
    EXPECT_EQ (presets().getCurrentlyLoadedFile().getFullPathName(), inFolder ("A").getFullPathName());

    mc.getControlUndoManager()->redo();
    EXPECT_EQ (presets().getCurrentlyLoadedFile().getFullPathName(), inFolder ("B").getFullPathName());

    mc.getControlUndoManager()->clearUndoHistory();
}

TEST_F (PresetSteppingTest, SteppingIntoAnExpansionMakesItCurrentAndSteppingOutClearsIt)
{
    auto& expansions = *mc.getExpansionHandler();
    const auto expansionFolder = expansions.getExpansionFolder();
    const auto root = expansionFolder.getChildFile ("Alpha");
    ASSERT_TRUE (root.createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile (Expansion::infoFileName).replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>"));

    expansions.setExpansionType<Expansion>();
    ASSERT_TRUE (expansions.scanForNewExpansions());
    ASSERT_EQ (expansions.getNumExpansions(), 1);

    auto* alpha = expansions.getExpansion (0);
    const auto alphaPreset = alpha->getSubDirectory (FileHandlerBase::UserPresets).getChildFile ("E.preset");
    ASSERT_TRUE (alphaPreset.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (save (alphaPreset).wasOk());

    // The project's presets A, B, C, Sub/D, then the expansion's E; after D comes E.
    EXPECT_EQ (step (inFolder ("Sub/D"), true, false), "E");
    EXPECT_TRUE (runMessageLoopUntil ("the expansion to become current", [&] { return expansions.getCurrentExpansion() == alpha; }));
    EXPECT_EQ (expansions.getCurrentExpansion(), alpha);

    EXPECT_EQ (step (alphaPreset, true, false), "A");
    EXPECT_TRUE (runMessageLoopUntil ("the expansion to be cleared", [&] { return expansions.getCurrentExpansion() == nullptr; }));
    EXPECT_EQ (expansions.getCurrentExpansion(), nullptr);

    expansions.setExpansionType<ExpansionHandler::Disabled>();
    expansionFolder.deleteRecursively();
}

} // namespace kobu::test
