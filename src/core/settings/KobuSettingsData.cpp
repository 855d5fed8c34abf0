#include "core/settings/KobuSettingsData.h"
#include "update/ValueTreeXmlValidator.h"

#include "core/presets/ModuleStateHelpers.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "update/PresetHandler.h"

#include <kobu_product_settings.h>

#include <map>

namespace kobu::KobuSettings
{

namespace settingsDataHelpers
{
    /** A stored value as settings read it: the texts "Yes" and "No" as booleans. */
    static juce::var readStoredValue (const juce::var& v)
    {
        if (v.isString() || v.isInt() || v.isDouble() || v.isInt64() || v.isBool())
        {
            const auto text = v.toString();

            if (text == "Yes")
                return true;

            if (text == "No")
                return false;
        }

        return v;
    }

    const juce::Identifier value ("value");
    const juce::Identifier DEVICESETUP ("DEVICESETUP");

    /** The settings lists of the categories, in the order in which missing entries are added. */
    static juce::StringArray getFillList (const juce::String& fileId)
    {
        if (fileId == "ProjectSettings")
            return { "Name", "Version", "Description", "BundleIdentifier", "PluginCode", "EmbedAudioFiles",
                     "EmbedImageFiles", "SupportFullDynamicsMAVO", "AdditionalDspLibraries", "OSXStaticLibs",
                     "WindowsStaticLibFolder", "ExtraDefinitionsWindows", "ExtraDefinitionsOSX", "ExtraDefinitionsIOS",
                     "ExtraDefinitionsLinux", "ExtraDefinitionsNetworkDll", "AppGroupID", "RedirectSampleFolder",
                     "AAXCategoryFX", "VST3Category", "SupportMonoFX", "EnableMidiInputFX", "EnableMidiOut",
                     "EnableSoundGeneratorsFX", "VST3Support", "UseRawFrontend", "ExpansionType",
                     "LinkExpansionsToProject", "ReadOnlyFactoryPresets", "ForceStereoOutput", "AdminPermissions",
                     "EmbedUserPresets", "OverwriteOldUserPresets", "EnableGlobalPreprocessor",
                     "UseGlobalAppDataFolderWindows", "UseGlobalAppDataFolderMacOS", "DefaultUserPreset",
                     "CompileWithPerfetto", "CompileWithDebugSymbols", "IncludeLorisInFrontend", "ProjectType" };

        if (fileId == "UserSettings")
            return { "Company", "CompanyCode", "CompanyURL", "CompanyCopyright", "TeamDevelopmentID" };

        if (fileId == "CompilerSettings")
            return { "KobuPath", "VisualStudioVersion", "UseIPP", "LegacyCPUSupport", "RebuildPoolFiles",
                     "Support32BitMacOS", "CustomNodePath", "FaustPath", "FaustExternalEditor", "EnableLoris",
                     "DefaultProjectFolder" };

        if (fileId == "ScriptingSettings")
            return { "EnableCallstack", "EnableOptimizations", "GlobalScriptPath", "CompileTimeout", "CodeFontSize",
                     "EnableDebugMode", "SaveConnectedFilesOnCompile", "RecompileOnFileChange",
                     "EnableMousePositioning", "WarnIfUndefinedParameters" };

        if (fileId == "OtherSettings")
            return { "UseOpenGL", "GlobalSamplePath", "EnableAutosave", "AutosaveInterval", "AudioThreadGuardEnabled",
                     "ExternalEditorPath", "AutoShowWorkspace", "EnableShaderLineNumbers", "ShowWelcomeScreen",
                     "GlobalKobuScaleFactor" };

        if (fileId == "ExpansionSettings")
            return { "UUID", "Tags", "Description" };

        if (fileId == "DocSettings")
            return { "DocRepository", "RefreshOnStartup" };

        if (fileId == "BrelWorkbenchSettings")
        {
            juce::StringArray ids;

            for (const auto& id : KobuSettings::getBrelWorkbenchSettingIds())
                ids.add (id.toString());

            return ids;
        }

        return {};
    }

    static const juce::StringArray& getYesDefaults()
    {
        static const juce::StringArray ids { "EmbedAudioFiles", "EmbedImageFiles", "EmbedUserPresets", "VST3Support",
                                             "EnableAutosave", "AudioThreadGuardEnabled", "AutoShowWorkspace",
                                             "ShowWelcomeScreen", "RefreshOnStartup", "EnableMousePositioning",
                                             "RebuildPoolFiles", "Support32BitMacOS", "AddFade", "PlayOnRecompile",
                                             "WarnIfUndefinedParameters" };
        return ids;
    }

    static const juce::StringArray& getNoDefaults()
    {
        static const juce::StringArray ids { "OverwriteOldUserPresets", "SupportFullDynamicsMAVO", "SupportMonoFX",
                                             "EnableMidiInputFX", "EnableMidiOut", "EnableSoundGeneratorsFX",
                                             "ReadOnlyFactoryPresets", "ForceStereoOutput", "AdminPermissions",
                                             "UseRawFrontend", "CompileWithPerfetto", "ExportSetup",
                                             "CompileWithDebugSymbols", "LinkExpansionsToProject",
                                             "EnableGlobalPreprocessor", "UseGlobalAppDataFolderWindows",
                                             "UseGlobalAppDataFolderMacOS", "IncludeLorisInFrontend", "UseOpenGL",
                                             "EnableCallstack", "EnableOptimizations", "SaveConnectedFilesOnCompile",
                                             "UseIPP", "LegacyCPUSupport", "FaustExternalEditor", "EnableLoris" };
        return ids;
    }

    static const juce::StringArray& getEmptyTextDefaults()
    {
        static const juce::StringArray ids { "VST3Category", "ExternalEditorPath", "DocRepository", "GlobalSamplePath" };
        return ids;
    }

    /** The leading integer of a text (0 when there is none), without overflowing. */
    static juce::int64 leadingInteger (const juce::String& text)
    {
        auto t = text.trimStart().getCharPointer();
        const bool negative = *t == '-';

        if (*t == '-' || *t == '+')
            ++t;

        juce::int64 v = 0;

        for (; juce::CharacterFunctions::isDigit (*t); ++t)
            v = juce::jmin ((juce::int64) 1 << 62, v * 10 + (juce::int64) (*t - '0'));

        return negative ? -v : v;
    }

    static void applyChannelMask (MainController* mc, int mask)
    {
        if (auto* root = dynamic_cast<ModulatorSynthChain*> (mc->getMainSynthChain()))
            root->getChannelFilter().channelFlagsFromBitMask (mask);
    }

    /** The driver's device manager; null without a driver. */
    static juce::AudioDeviceManager* deviceManagerOf (AudioProcessorDriver* driver)
    {
        return driver != nullptr ? driver->deviceManager : nullptr;
    }

} // namespace settingsDataHelpers

//==============================================================================
Data::Data (MainController* mc)
    : SafeChangeBroadcaster ("Settings"),
      mainController (mc)
{
    for (const auto& id : getFileIds())
        settingsTree.addChild (juce::ValueTree (id), -1, nullptr);

    for (const auto& id : getFileIds())
        loadSettingsFromFile (id);
}

Data::~Data() = default;

AudioProcessorDriver* Data::getDriver() const
{
    return dynamic_cast<AudioProcessorDriver*> (mainController);
}

GlobalSettingManager* Data::getManager() const
{
    return dynamic_cast<GlobalSettingManager*> (mainController);
}

juce::Array<juce::Identifier> Data::getFileIds() const
{
    return { "OtherSettings", "AudioSettings", "MidiSettings" };
}

juce::Array<juce::Identifier> Data::getSettingsForFileId (const juce::Identifier& fileId)
{
    juce::Array<juce::Identifier> ids;

    for (const auto& name : settingsDataHelpers::getFillList (fileId.toString()))
        ids.add (juce::Identifier (name));

    return ids;
}

//==============================================================================
juce::var Data::getSetting (const juce::Identifier& id) const
{
    juce::var v;
    bool found = false;

    for (const auto& fileTree : settingsTree)
    {
        const auto entry = fileTree.getChildWithName (id);

        if (entry.isValid())
        {
            v = entry.getProperty (settingsDataHelpers::value);
            found = true;
            break;
        }
    }

    if (! found)
        v = getDefaultSetting (id);

    return settingsDataHelpers::readStoredValue (v);
}

juce::var Data::getDefaultSetting (const juce::Identifier& id) const
{
    using namespace settingsDataHelpers;

    const auto name = id.toString();

    if (name == "Version")                  return "1.0.0";
    if (name == "BundleIdentifier")         return "com.myCompany.product";
    if (name == "PluginCode")               return "Abcd";
    if (name == "CompanyCode")              return "Abcd";
    if (name == "Company")                  return "My Company";
    if (name == "CompanyURL")               return "https://www.mycompany.example";
    if (name == "CompanyCopyright")         return "(c)" + juce::String (juce::Time::getCurrentTime().getYear()) + ", My Company";
    if (name == "AAXCategoryFX")            return "AAX_ePlugInCategory_Modulation";
    if (name == "ProjectType")              return "Instrument";
    if (name == "ExpansionType")            return "Disabled";
    if (name == "VisualStudioVersion")      return "Visual Studio 2017";
    if (name == "GlobalKobuScaleFactor")    return "100%";
    if (name == "AutosaveInterval")         return 5;
    if (name == "CodeFontSize")             return 17.0;
    if (name == "CompileTimeout")           return 5.0;

    if (name == "DefaultProjectFolder")
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("KOBU Projects").getFullPathName();

    if (name == "GlobalScriptPath")
    {
        auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("scripts");

        if (! folder.isDirectory())
            folder.createDirectory();

        return folder.getFullPathName();
    }

    if (name == "EnableDebugMode")
        return mainController != nullptr && mainController->getDebugLogger().isLogging() ? "Yes" : "No";

    if (getYesDefaults().contains (name))
        return "Yes";

    if (getNoDefaults().contains (name))
        return "No";

    if (getEmptyTextDefaults().contains (name))
        return juce::String();

    if (name == "MidiChannels")
    {
        const auto* manager = getManager();
        const auto mask = manager != nullptr ? manager->channelData : 0;
        const auto highest = juce::BigInteger (mask).getHighestBit();
        return highest >= 0 ? getMidiChannelNames()[highest] : juce::String();
    }

    if (name == "MidiInput")
    {
        const auto inputs = getEnabledMidiInputs (getDriver());
        juce::int64 bits = 0;

        for (int i = 0; i < 63; ++i)
            if (inputs[i])
                bits |= (juce::int64) 1 << i;

        return inputs.isNegative() ? -bits : bits;
    }

    // The audio defaults come from a stand-alone host's device manager and player; without
    // them (in a plug-in) they are void.
    auto* driver = getDriver();
    auto* dm = driver != nullptr ? driver->deviceManager : nullptr;

    if (name == "Driver")
        return dm != nullptr ? juce::var (dm->getCurrentAudioDeviceType()) : juce::var();

    if (name == "Device")
    {
        if (dm == nullptr)
            return {};

        auto* device = dm->getCurrentAudioDevice();
        return device != nullptr ? device->getName() : "No Device";
    }

    if (name == "Output")
        return dm != nullptr ? juce::var (getActiveOutputPairName (dm->getCurrentAudioDevice())) : juce::var();

    if (name == "Samplerate" || name == "BufferSize")
    {
        auto* device = dm != nullptr ? dm->getCurrentAudioDevice() : nullptr;

        if (device == nullptr)
            return {};

        return name == "Samplerate" ? juce::var (device->getCurrentSampleRate())
                                    : juce::var (device->getCurrentBufferSizeSamples());
    }

    return {};
}

//==============================================================================
juce::StringArray Data::getMidiChannelNames()
{
    juce::StringArray names ("All channels");

    for (int i = 1; i <= 16; ++i)
        names.add ("Channel " + juce::String (i));

    return names;
}

juce::StringArray Data::getChannelPairs (juce::AudioIODevice* device)
{
    juce::StringArray pairs;

    if (device == nullptr)
        return pairs;

    const auto names = device->getOutputChannelNames();

    for (int i = 0; i < names.size(); i += 2)
    {
        const auto a = names[i];

        if (i + 1 >= names.size())
        {
            pairs.add (a);
            break;
        }

        const auto b = names[i + 1];

        // The longest common prefix that is shorter than the first name...
        int common = 0;

        while (common < a.length() - 1 && common < b.length()
               && juce::CharacterFunctions::toLowerCase (a[common]) == juce::CharacterFunctions::toLowerCase (b[common]))
            ++common;

        // ...cut back to end in a blank (or to nothing).
        while (common > 0 && ! juce::CharacterFunctions::isWhitespace (a[common - 1]))
            --common;

        pairs.add (a.trim() + " + " + b.substring (common).trim());
    }

    return pairs;
}

juce::String Data::getActiveOutputPairName (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return {};

    const auto highest = device->getActiveOutputChannels().getHighestBit();

    if (highest < 0)
        return {};

    // Channels 2n and 2n + 1 form pair n.
    const auto pairs = getChannelPairs (device);
    const auto index = highest / 2;
    return juce::isPositiveAndBelow (index, pairs.size()) ? pairs[index] : juce::String();
}

juce::BigInteger Data::getEnabledMidiInputs (AudioProcessorDriver* driver)
{
    juce::BigInteger result;

    if (driver == nullptr || driver->deviceManager == nullptr)
        return result;

    const auto devices = juce::MidiInput::getAvailableDevices();

    for (int i = 0; i < devices.size(); ++i)
        if (driver->deviceManager->isMidiInputDeviceEnabled (devices[i].identifier))
            result.setBit (i);

    return result;
}

//==============================================================================
juce::File Data::getFileForSetting (const juce::Identifier& fileId)
{
    const auto folder = FrontendHandler::getAppDataDirectory();

    if (fileId == juce::Identifier ("AudioSettings") || fileId == juce::Identifier ("MidiSettings"))
        return folder.getChildFile ("DeviceSettings.xml");

    if (fileId == juce::Identifier ("GeneralSettings"))
        return folder.getChildFile ("GeneralSettings.xml");

    return {};
}

void Data::loadSettingsFromFile (const juce::Identifier& fileId)
{
    using namespace settingsDataHelpers;

    const auto f = getFileForSetting (fileId);
    juce::ValueTree v;

    if (auto xml = f != juce::File() ? GlobalSettingManager::readSettingsFile (f) : nullptr)
    {
        v = kobu::ValueTreeXmlValidator::readSafely (*xml);

        const bool isDeviceCategory = fileId == juce::Identifier ("AudioSettings") || fileId == juce::Identifier ("MidiSettings");

        if (v.hasType (DEVICESETUP) && isDeviceCategory)
            v = juce::ValueTree (fileId);
    }

    if (! v.isValid())
        v = juce::ValueTree (fileId);

    const auto existing = settingsTree.getChildWithName (fileId);

    if (existing.isValid())
        settingsTree.removeChild (existing, nullptr);

    settingsTree.addChild (v, -1, nullptr);

    for (const auto& id : getSettingsForFileId (fileId))
    {
        if (v.getChildWithName (id).isValid())
            continue;

        juce::ValueTree entry (id);
        entry.setProperty (value, getDefaultSetting (id), nullptr);
        v.addChild (entry, -1, nullptr);
    }
}

std::unique_ptr<juce::XmlElement> Data::createSettingsXml (const juce::ValueTree& fileTree)
{
    if (! fileTree.isValid())
        return {};

    auto copy = fileTree.createCopy();

    if (copy.hasType ("ProjectSettings"))
    {
        const auto redirect = copy.getChildWithName ("RedirectSampleFolder");

        if (redirect.isValid())
            copy.removeChild (redirect, nullptr);
    }

    return copy.createXml();
}

int Data::getAutosaveIntervalMilliseconds (const juce::var& enabled, const juce::var& intervalMinutes)
{
    if (! (bool) enabled)
        return -1;

    const auto n = (int) settingsDataHelpers::leadingInteger (intervalMinutes.toString());
    return (n >= 1 && n <= 30) ? n * 60000 : 300000;
}

double Data::getScaleFactorFromText (const juce::String& text)
{
    const auto factor = (double) settingsDataHelpers::leadingInteger (text) / 100.0;
    return (factor >= 0.75 && factor <= 1.5) ? factor : 0.0;
}

//==============================================================================
void Data::checkDriver()
{
    auto* driver = getDriver();

    if (driver == nullptr || driver->deviceManager == nullptr)
        return;

    if (driver->deviceManager->getCurrentAudioDevice() == nullptr)
    {
        PresetHandler::showMessageWindow ("Error initialising driver",
                                          "The audio driver could not be opened. The default settings will be loaded.",
                                          PresetHandler::Error);
        driver->resetToDefault();
    }

    sendAsynchronousChangeMessage();
}

void Data::settingWasChanged (const juce::Identifier& id, const juce::var& newValue)
{
    using namespace settingsDataHelpers;

    // What a change of each setting does to the running system; a setting without an entry
    // only needs to be stored.
    using Reaction = void (*) (Data&, const juce::Identifier&, const juce::var&);

    static const auto autosave = [] (Data& d, const juce::Identifier& changed, const juce::var& v)
    {
        if (d.mainController == nullptr)
            return;

        // The changed one is the value given; the other is read as stored.
        const auto enabled = changed.toString() == "EnableAutosave" ? readStoredValue (v) : d.getSetting ("EnableAutosave");
        const auto interval = changed.toString() == "AutosaveInterval" ? v : d.getSetting ("AutosaveInterval");
        d.mainController->getAutoSaver().setInterval (getAutosaveIntervalMilliseconds (enabled, interval));
    };

    static const std::map<juce::String, Reaction> reactions
    {
        { "UseOpenGL", [] (Data&, const juce::Identifier&, const juce::var&)
          {
              PresetHandler::showMessageWindow ("Reopen KOBU window",
                                                "Restart KOBU (or reopen this window) in order to apply the new Graphics setting",
                                                PresetHandler::Info);
          } },

        { "EnableCallstack", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              if (auto* mc = d.mainController)
                  mc->getCodeSettings().setCallStackEnabled ((bool) readStoredValue (v));
          } },

        { "CodeFontSize", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              if (auto* mc = d.mainController)
                  mc->getCodeSettings().setCodeFontSize ((float) (double) readStoredValue (v));
          } },

        { "EnableAutosave", autosave },
        { "AutosaveInterval", autosave },

        { "AudioThreadGuardEnabled", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              d.mainController->getKillStateHandler().setGuardEnabled ((bool) v);
          } },

        { "GlobalKobuScaleFactor", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              const auto factor = getScaleFactorFromText (v.toString());

              if (factor > 0.0)
                  d.desktopScale->setGlobalScaleFactor ((float) factor);
          } },

        { "EnableOptimizations", [] (Data& d, const juce::Identifier&, const juce::var&)
          {
              d.mainController->recompileAllScriptProcessors();
          } },

        { "Samplerate", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              if (auto* driver = d.getDriver())
                  driver->setCurrentSampleRate (v.toString().getDoubleValue());
          } },

        { "BufferSize", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              if (auto* driver = d.getDriver())
                  driver->setCurrentBlockSize ((int) leadingInteger (v.toString()));
          } },

        { "Driver", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              auto* dm = deviceManagerOf (d.getDriver());

              if (dm != nullptr && v.toString().isNotEmpty())
              {
                  dm->setCurrentAudioDeviceType (v.toString(), true);
                  d.checkDriver();
              }
          } },

        { "Device", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              auto* driver = d.getDriver();

              if (deviceManagerOf (driver) != nullptr && v.toString().isNotEmpty())
              {
                  driver->setOutputDevice (v.toString());
                  d.checkDriver();
              }
          } },

        { "Output", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              auto* dm = deviceManagerOf (d.getDriver());

              if (dm == nullptr || v.toString().isEmpty())
                  return;

              const auto index = getChannelPairs (dm->getCurrentAudioDevice()).indexOf (v.toString());

              if (index != -1)
              {
                  auto setup = dm->getAudioDeviceSetup();
                  setup.outputChannels.clear();
                  setup.outputChannels.setBit (2 * index);
                  setup.outputChannels.setBit (2 * index + 1);
                  setup.useDefaultOutputChannels = false;
                  dm->setAudioDeviceSetup (setup, true);
              }
          } },

        { "MidiInput", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              auto* dm = deviceManagerOf (d.getDriver());

              if (dm == nullptr)
                  return;

              const auto bits = leadingInteger (v.toString());
              const juce::BigInteger mask ((juce::int64) std::abs (bits));
              const auto devices = juce::MidiInput::getAvailableDevices();

              for (int i = 0; i < devices.size(); ++i)
                  if (devices[i].name.isNotEmpty())
                      dm->setMidiInputDeviceEnabled (devices[i].identifier, i <= mask.getHighestBit() && mask[i]);
          } },

        { "LinkExpansionsToProject", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              // The folder in which the product's expansion handler looks for the link: the
              // "Expansions" folder of the product's application data folder (its company and
              // name are those of the build; the project settings of this build name none).
              const auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Expansions");

              if ((bool) v)
              {
                  if (auto* expansions = d.mainController->getExpansionHandler())
                      FileHandlerBase::writeLinkFile (folder, expansions->getExpansionFolder());
              }
              else
              {
                  folder.getChildFile (FileHandlerBase::linkFileName).deleteFile();
              }
          } },

        { "MidiChannels", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              const auto index = d.getMidiChannelNames().indexOf (v.toString());
              const auto mask = index >= 0 ? (1 << index) : 0;

              if (auto* manager = d.getManager())
                  manager->channelData = mask;

              applyChannelMask (d.mainController, mask);
          } },

        { "EnableDebugMode", [] (Data& d, const juce::Identifier&, const juce::var& v)
          {
              if (auto* mc = d.mainController)
              {
                  auto& logger = mc->getDebugLogger();

                  if ((bool) v)
                      logger.startLogging();
                  else
                      logger.stopLogging();
              }
          } },
    };

    if (const auto reaction = reactions.find (id.toString()); reaction != reactions.end())
        reaction->second (*this, id, newValue);
}

} // namespace kobu::KobuSettings
