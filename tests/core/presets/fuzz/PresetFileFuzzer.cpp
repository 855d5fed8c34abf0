// The fuzz targets of user preset files and settings files.
//
// runPresetFileInput() treats the bytes as a ".preset" file of an instrument with an interface,
// a mapped controller and registered module states: it reads the file the ways the engine
// does (tags, notes, the embedded-preset form) and loads it as a user preset, then restores
// its parts directly (MIDI automation, MPE data, macros) and loads it as a stored module tree.
// runSettingsFileInput() treats the bytes as "GeneralSettings.xml" and as "DeviceSettings.xml"
// of a new instance. The test run calls them over corpora of damaged files
// (PresetFuzzTest.cpp); compiled with KOBU_PRESET_FILE_FUZZER, this file also provides the
// entry point of a libFuzzer binary.

#include "PresetFuzzInstrument.h"

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"

namespace kobu::fuzz
{

/** Runs one preset input; always returns 0 (a crash or a sanitizer report is the failure). */
int runPresetFileInput (PresetFuzzInstrument& instrument, const juce::File& scratchFile, const std::uint8_t* data, std::size_t size)
{
    auto& mc = instrument.mc;

    scratchFile.replaceWithData (data, size);

    PresetFileHelpers::readTagsFromPresetFile (scratchFile);
    PresetFileHelpers::readNotesFromPresetFile (scratchFile);
    UserPresetHelpers::collectPresetFile (scratchFile);

    mc.getUserPresetHandler().loadUserPresetFromFile (scratchFile);

    // The tree's parts, restored directly, whatever their types.
    const auto tree = UserPresetHelpers::readPresetFile (scratchFile);

    if (tree.isValid())
    {
        auto& midi = mc.getMidiControllerAutomationHandler();

        for (const auto& child : tree)
        {
            midi.restoreFromValueTree (child);
            midi.getMPEData().restoreFromValueTree (child.hasType ("MPEData") ? child : juce::ValueTree ("MPEData"));
            mc.getModuleStateManager().restoreFromValueTree (child);
        }

        instrument.root->loadMacrosFromValueTree (tree, true);

        // Every controller and macro value through whatever was restored.
        {
            const juce::GenericScopedLock<RecursivePriorityMutex> sl (mc.getAudioLock());

            for (int value : { 0, 64, 127 })
                midi.handleControllerMessage (KobuEvent (KobuEvent::Type::Controller, 1, 7, (uint8_t) value));
        }

        for (int i = 0; i < instrument.root->getNumMacroControls(); ++i)
            instrument.root->getMacroControlData (i)->setValue (127.0f);

        midi.exportAsValueTree();
        instrument.root->storeAsValueTree();

        // And as a stored module tree (a "Preset" tree holds none: an empty tree is loaded).
        juce::ValueTree wrapped ("Preset");
        wrapped.addChild (tree.createCopy(), -1, nullptr);
        mc.loadPresetInternal (wrapped);
    }

    return 0;
}

/** Runs one settings input as both settings files of a new instance; always returns 0. */
int runSettingsFileInput (const std::uint8_t* data, std::size_t size)
{
    struct Instance : public MainController,
                      public AudioProcessorDriver
    {
        Instance()
        {
            root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 4);
            setMainSynthChain (root.get());
            setSettingsData (std::make_unique<KobuSettings::Data> (this));
            GlobalSettingManager::restoreGlobalSettings (this, true);
        }

        ~Instance() override
        {
            setMainSynthChain (nullptr);
            root.reset();
        }

        std::unique_ptr<ModulatorSynthChain> root;
    };

    const auto general = GlobalSettingManager::getGeneralSettingsFile();
    const auto device = GlobalSettingManager::getDeviceSettingsFile();

    general.replaceWithData (data, size);
    device.replaceWithData (data, size);

    {
        Instance instance;
        auto& settings = *instance.getSettingsData();

        for (const auto& id : settings.getFileIds())
            for (const auto& setting : KobuSettings::Data::getSettingsForFileId (id))
                settings.getSetting (setting);

        settings.getSetting ("MidiChannels");
        settings.getSetting ("MidiInput");
    }

    general.deleteFile();
    device.deleteFile();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_PRESET_FILE_FUZZER)
#include <cstdio>
#include <cstdlib>

namespace
{
    /** Makes a home of the fuzzer's own and points HOME to it, as the test executables do: the
        settings files that the inputs are written into never reach the user's, and fuzzers
        that run in parallel never share a folder (mkdtemp picks the name and creates it in one
        step).
    */
    juce::File makeOwnHome()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kobu-fuzz-home-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        setenv ("HOME", pattern.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
        return juce::File (juce::String (pattern));
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto home = makeOwnHome();
    static kobu::fuzz::PresetFuzzInstrument instrument;
    static const auto scratch = home.getChildFile ("Scratch.preset");

    kobu::fuzz::runPresetFileInput (instrument, scratch, data, size);
    return kobu::fuzz::runSettingsFileInput (data, size);
}
#endif
