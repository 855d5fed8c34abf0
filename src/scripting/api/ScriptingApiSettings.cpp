/*
 * Gives scripts access to the application's settings: zoom, disk mode, audio device, MIDI input
 * and channels, and a few global switches. The object keeps no settings of its own. Each call
 * finds the main controller through the script processor and casts it to the interface it needs,
 * the settings manager or the audio driver. Where that part is absent, a setter does nothing and a
 * getter returns a fixed fallback. Pure helpers at the end shape the device's raw lists into the
 * choices that a script shows.
 */
#include "scripting/api/ScriptingApiSettings.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/DesktopServices.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    // Unchecked cast, valid because only the Settings constructor registers the functions that use
    // it.
    Settings& asSettings (ApiClass* o)            { return static_cast<Settings&> (*o); }
    juce::var settingsNothing()                     { return juce::var::undefined(); }

    juce::var settingsList (const juce::StringArray& list)
    {
        juce::Array<juce::var> result;

        for (const auto& s : list)
            result.add (s);

        return result;
    }

    juce::var settingsList (const juce::Array<int>& list)
    {
        juce::Array<juce::var> result;

        for (auto i : list)
            result.add (i);

        return result;
    }

    // Null both without a device manager and while no device is open, so callers need just one
    // test.
    juce::AudioIODevice* settingsDevice (juce::AudioDeviceManager* dm)
    {
        return dm != nullptr ? dm->getCurrentAudioDevice() : nullptr;
    }

    // Scripts name MIDI inputs by their visible name, but the device manager identifies them by
    // identifier. If two devices share a name, the first one found is used; an unknown name gives
    // an empty text.
    juce::String settingsMidiInputId (const juce::String& name)
    {
        for (const auto& d : juce::MidiInput::getAvailableDevices())
            if (d.name == name)
                return d.identifier;

        return {};
    }
} // namespace

//==============================================================================
Settings::Settings (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    // As the registration is shared, the method functions capture nothing and reach their object
    // through the argument o. One that captured "this" would stay tied to the object that happened
    // to be created first.
    useClassMethods (classMethods, [this]
    {
        registerMethod0 ("getZoomLevel", [] (ApiClass* o) { return juce::var (asSettings (o).getZoomLevel()); });
        registerMethod1 ("setZoomLevel", [] (ApiClass* o, V z) { asSettings (o).setZoomLevel ((double) z); return settingsNothing(); });
        registerMethod0 ("getDiskMode", [] (ApiClass* o) { return juce::var (asSettings (o).getDiskMode()); });
        registerMethod1 ("setDiskMode", [] (ApiClass* o, V m) { asSettings (o).setDiskMode ((int) m); return settingsNothing(); });

        registerMethod0 ("getAvailableDeviceTypes", [] (ApiClass* o)
        {
            juce::StringArray names;

            if (auto* dm = asSettings (o).getDeviceManager())
                for (auto* type : dm->getAvailableDeviceTypes())
                    names.add (type->getTypeName());

            return settingsList (names);
        });

        registerMethod0 ("getCurrentAudioDeviceType", [] (ApiClass* o)
        {
            auto* dm = asSettings (o).getDeviceManager();
            return juce::var (dm != nullptr ? dm->getCurrentAudioDeviceType() : juce::String());
        });

        registerMethod1 ("setAudioDeviceType", [] (ApiClass* o, V name)
        {
            // The second argument marks the type as the user's own choice, which lets JUCE keep it
            // in the saved device state.
            if (auto* dm = asSettings (o).getDeviceManager())
                dm->setCurrentAudioDeviceType (name.toString(), true);

            return settingsNothing();
        });

        registerMethod0 ("getAvailableDeviceNames", [] (ApiClass* o)
        {
            juce::StringArray names;

            if (auto* dm = asSettings (o).getDeviceManager())
            {
                auto* type = dm->getCurrentDeviceTypeObject();

                // Without a current type, the first available one supplies the names, so the
                // script still gets a list to show.
                if (type == nullptr && ! dm->getAvailableDeviceTypes().isEmpty())
                    type = dm->getAvailableDeviceTypes().getFirst();

                if (type != nullptr)
                {
                    // JUCE requires a scan before the names of a device type are read. The false
                    // below asks for output devices, not inputs.
                    type->scanForDevices();
                    names = type->getDeviceNames (false);
                }
            }

            return settingsList (names);
        });

        registerMethod0 ("getCurrentAudioDevice", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());
            return juce::var (device != nullptr ? device->getName() : juce::String());
        });

        registerMethod1 ("setAudioDevice", [] (ApiClass* o, V name)
        {
            // Goes through the driver and not the device manager, as do the setters for buffer
            // size and sample rate. If the main controller is no AudioProcessorDriver, the call
            // has no effect.
            if (auto* driver = asSettings (o).getDriver())
                driver->setOutputDevice (name.toString());

            return settingsNothing();
        });

        registerMethod0 ("getAvailableOutputChannels", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());
            return settingsList (device != nullptr ? getOutputChannelPairs (device->getOutputChannelNames()) : juce::StringArray());
        });

        registerMethod0 ("getCurrentOutputChannel", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());

            // No device gives 0, while an open device without active outputs gives -1 below.
            if (device == nullptr)
                return juce::var (0);

            // Works back from the highest active channel to its pair: channels 2 and 3 give (3 -
            // 1) / 2 = 1. With channel 0 alone, -1 / 2 is cut towards zero and gives pair 0.
            const auto highest = device->getActiveOutputChannels().getHighestBit();
            return juce::var (highest < 0 ? -1 : (highest - 1) / 2);
        });

        registerMethod1 ("setOutputChannel", [] (ApiClass* o, V pair)
        {
            auto* dm = asSettings (o).getDeviceManager();
            const auto n = (int) pair;

            // A pair outside 0 to 511 is ignored; the limit keeps the highest channel bit at 1023.
            if (dm != nullptr && n >= 0 && n < 512)
            {
                // Starts from the current setup so that device, rate and buffer size stay the
                // same. The default channels must be switched off, or JUCE would ignore the bits
                // set here. Pair 1 sets bits 2 and 3.
                auto setup = dm->getAudioDeviceSetup();
                setup.useDefaultOutputChannels = false;
                setup.outputChannels.clear();
                setup.outputChannels.setBit (2 * n);
                setup.outputChannels.setBit (2 * n + 1);
                dm->setAudioDeviceSetup (setup, true);
            }

            return settingsNothing();
        });

        registerMethod0 ("getAvailableBufferSizes", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());

            if (device == nullptr)
                return settingsList (juce::Array<int>());

            // The current and default sizes are passed along so that both stay in the list after
            // it is shortened.
            return settingsList (getBufferSizesToOffer (device->getAvailableBufferSizes(), device->getCurrentBufferSizeSamples(),
                                                 device->getDefaultBufferSize()));
        });

        registerMethod0 ("getCurrentBufferSize", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());
            return juce::var (device != nullptr ? device->getCurrentBufferSizeSamples() : 0);
        });

        registerMethod1 ("setBufferSize", [] (ApiClass* o, V size)
        {
            if (auto* driver = asSettings (o).getDriver())
                driver->setCurrentBlockSize ((int) size);

            return settingsNothing();
        });

        registerMethod1 ("isIppEnabled", [] (ApiClass*, V v) { return juce::var ((bool) v); });

        registerMethod0 ("getAvailableSampleRates", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());
            return settingsList (device != nullptr ? getSampleRatesToOffer (device->getAvailableSampleRates()) : juce::StringArray());
        });

        registerMethod0 ("getCurrentSampleRate", [] (ApiClass* o)
        {
            auto* device = settingsDevice (asSettings (o).getDeviceManager());
            // Without a device the rate is -1, whereas the buffer size above falls back to 0.
            return juce::var (device != nullptr ? device->getCurrentSampleRate() : -1.0);
        });

        registerMethod1 ("setSampleRate", [] (ApiClass* o, V rate)
        {
            if (auto* driver = asSettings (o).getDriver())
                driver->setCurrentSampleRate ((double) rate);

            return settingsNothing();
        });

        registerMethod0 ("getCurrentVoiceMultiplier", [] (ApiClass* o)
        {
            auto* gsm = asSettings (o).getGlobalSettings();
            return juce::var (gsm != nullptr ? gsm->voiceAmountMultiplier : 0);
        });

        registerMethod1 ("setVoiceMultiplier", [] (ApiClass* o, V m)
        {
            if (auto* gsm = asSettings (o).getGlobalSettings())
                gsm->voiceAmountMultiplier = (int) m;

            return settingsNothing();
        });

        registerMethod0 ("clearMidiLearn", [] (ApiClass* o)
        {
            // Clears the whole automation handler, not the assignment of a single control.
            if (auto* mc = asSettings (o).getMainController())
                mc->getMidiControllerAutomationHandler().clear();

            return settingsNothing();
        });

        registerMethod0 ("getMidiInputDevices", [] (ApiClass*)
        {
            juce::StringArray names;

            for (const auto& d : juce::MidiInput::getAvailableDevices())
                names.add (d.name);

            return settingsList (names);
        });

        registerMethod2 ("toggleMidiInput", [] (ApiClass* o, V name, V enable)
        {
            auto* dm = asSettings (o).getDeviceManager();
            // An empty name is never looked up, so it cannot match a device that reports an empty
            // name.
            const auto identifier = name.toString().isNotEmpty() ? settingsMidiInputId (name.toString()) : juce::String();

            if (dm != nullptr && identifier.isNotEmpty())
                dm->setMidiInputDeviceEnabled (identifier, (bool) enable);

            return settingsNothing();
        });

        registerMethod1 ("isMidiInputEnabled", [] (ApiClass* o, V name)
        {
            auto* dm = asSettings (o).getDeviceManager();
            const auto identifier = dm != nullptr ? settingsMidiInputId (name.toString()) : juce::String();
            // The identifier is empty whenever dm is null, so the first condition also protects
            // the call on dm.
            return juce::var (identifier.isNotEmpty() && dm->isMidiInputDeviceEnabled (identifier));
        });

        registerMethod2 ("toggleMidiChannel", [] (ApiClass* o, V index, V enable) { asSettings (o).toggleMidiChannel ((int) index, (bool) enable); return settingsNothing(); });
        registerMethod1 ("isMidiChannelEnabled", [] (ApiClass* o, V index) { return juce::var (asSettings (o).isMidiChannelEnabled ((int) index)); });

        registerMethod0 ("getUserDesktopSize", [] (ApiClass*)
        {
            // The script receives an array with the width first and the height second.
            const auto size = DesktopServices::getMainDisplaySize();
            return juce::var (juce::Array<juce::var> { size.x, size.y });
        });

        registerMethod0 ("isOpenGLEnabled", [] (ApiClass* o)
        {
            auto* gsm = asSettings (o).getGlobalSettings();
            return juce::var (gsm != nullptr && gsm->useOpenGL);
        });

        registerMethod1 ("setEnableOpenGL", [] (ApiClass* o, V enable)
        {
            if (auto* gsm = asSettings (o).getGlobalSettings())
                gsm->useOpenGL = (bool) enable;

            return settingsNothing();
        });

        registerMethod1 ("setEnableDebugMode", [] (ApiClass* o, V enable)
        {
            if (auto* mc = asSettings (o).getMainController())
            {
                if ((bool) enable)
                    mc->getDebugLogger().startLogging();
                else
                    mc->getDebugLogger().stopLogging();
            }

            return settingsNothing();
        });

        registerMethod1 ("setSampleFolder", [] (ApiClass*, V folder)
        {
            // Anything but a file object that points to an existing directory is ignored, and the
            // previous folder stays in use.
            if (auto* f = ScriptingObjects::ScriptFile::fromVar (folder); f != nullptr && f->getFile().isDirectory())
                FrontendHandler::setSampleFolder (f->getFile());

            return settingsNothing();
        });

        // Tracing is not built into the product: both calls are only reported.
        registerMethod0 ("startPerfettoTracing", [] (ApiClass* o) { asSettings (o).reportTracingMissing(); return settingsNothing(); });
        registerMethod1 ("stopPerfettoTracing", [] (ApiClass* o, V) { asSettings (o).reportTracingMissing(); return settingsNothing(); });

        // A script may not end the host's process.
        registerMethod0 ("crashAndBurn", [] (ApiClass*) { return settingsNothing(); });
    });
}

Settings::~Settings() = default;

juce::Identifier Settings::getObjectName() const
{
    static const juce::Identifier id ("Settings");
    return id;
}

//==============================================================================
MainController* Settings::getMainController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

// The settings manager is a side of the main controller, found by a cast at run time. A null
// controller passes through the cast as null, so callers test only the result.
GlobalSettingManager* Settings::getGlobalSettings() const
{
    return dynamic_cast<GlobalSettingManager*> (getMainController());
}

AudioProcessorDriver* Settings::getDriver() const
{
    return dynamic_cast<AudioProcessorDriver*> (getMainController());
}

// Null without a driver, and also when the driver has no device manager.
juce::AudioDeviceManager* Settings::getDeviceManager() const
{
    auto* driver = getDriver();
    return driver != nullptr ? driver->deviceManager : nullptr;
}

void Settings::reportTracingMissing() const
{
    reportSilently ("Perfetto is not enabled, make sure to compile your project / KOBU with PERFETTO=1");
}

// Limits the factor to 0.25 to 2.0 before it is stored: 3.0 becomes 2.0 and 0.1 becomes 0.25.
// Listeners are told asynchronously, so they have not necessarily reacted when the call returns.
void Settings::setZoomLevel (double newZoom)
{
    if (auto* gsm = getGlobalSettings())
        gsm->setGlobalScaleFactor (juce::jlimit (0.25, 2.0, newZoom), juce::sendNotificationAsync);
}

// The factor passes through float, so a script can read 1.1 back as about 1.10000002 and should
// not compare it exactly. Without settings the zoom is 1.0.
double Settings::getZoomLevel() const
{
    auto* gsm = getGlobalSettings();
    return gsm != nullptr ? (double) (float) gsm->getGlobalScaleFactor() : 1.0;
}

// The mode goes to two places: the global settings, which getDiskMode() reads back, and the sample
// manager, which works with it. Updating just one would let the reported and the used mode drift
// apart.
void Settings::setDiskMode (int mode)
{
    if (auto* gsm = getGlobalSettings())
        gsm->diskMode = mode;

    if (auto* mc = getMainController())
        mc->getSampleManager().setDiskMode (mode);
}

int Settings::getDiskMode() const
{
    auto* gsm = getGlobalSettings();
    return gsm != nullptr ? gsm->diskMode : 0;
}

// Index 0 is the flag for all channels, and 1 to 16 are the MIDI channels counted from one. Other
// numbers are ignored.
void Settings::toggleMidiChannel (int index, bool enabled)
{
    // The filter has the all-channels flag and 16 channel flags, nothing else.
    if (! juce::isPositiveAndNotGreaterThan (index, MidiChannelFilterData::numChannels))
        return;

    auto* mc = getMainController();
    // The filter belongs to the main synth chain, so without a main controller or a chain of this
    // type nothing is changed.
    auto* chain = mc != nullptr ? dynamic_cast<ModulatorSynthChain*> (mc->getMainSynthChain()) : nullptr;

    if (chain == nullptr)
        return;

    if (index == 0)
        chain->getChannelFilter().setEnableAllChannels (enabled);
    else
        chain->getChannelFilter().setEnableMidiChannel (index, enabled);
}

// Uses the same numbering as toggleMidiChannel(). An index out of range or a missing chain reads
// as not enabled.
bool Settings::isMidiChannelEnabled (int index) const
{
    if (! juce::isPositiveAndNotGreaterThan (index, MidiChannelFilterData::numChannels))
        return false;

    auto* mc = getMainController();
    auto* chain = mc != nullptr ? dynamic_cast<ModulatorSynthChain*> (mc->getMainSynthChain()) : nullptr;

    if (chain == nullptr)
        return false;

    return index == 0 ? chain->getChannelFilter().areAllChannelsEnabled() : chain->getChannelFilter().getChannelFlag (index);
}

//==============================================================================
juce::Array<int> Settings::getBufferSizesToOffer (juce::Array<int> sizes, int currentSize, int defaultSize)
{
    // Shortens long lists only, and only if at least three common sizes remain. For 32, 64, 96,
    // 128, 192, 256, 384 and 512 it keeps 64, 128, 256 and 512; with fewer than three matches the
    // full list stays.
    if (sizes.size() >= 8)
    {
        juce::Array<int> common;

        for (auto s : { 64, 128, 256, 512, 1024 })
            if (sizes.contains (s))
                common.add (s);

        if (common.size() >= 3)
            sizes = common;
    }

    // Added after the shortening, which could have removed them. In the example above, a current
    // size of 96 and a default of 512 give 64, 96, 128, 256 and 512, as 512 is already there.
    sizes.addIfNotAlreadyThere (currentSize);
    sizes.addIfNotAlreadyThere (defaultSize);

    if (sizes.size() > 1)
        sizes.sort();

    return sizes;
}

// Walks the fixed list rather than the device's, so the result is ascending whatever order the
// device reports. A rate outside the list, such as 32000, is left out even if the device supports
// it.
juce::StringArray Settings::getSampleRatesToOffer (const juce::Array<double>& deviceRates)
{
    juce::StringArray rates;

    for (auto r : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        if (deviceRates.contains (r))
            rates.add (juce::String (r));

    return rates;
}

// Joins neighbouring channel names, and a last one without a partner stands alone: A, B, C gives
// "A + B" and "C". The position in this list is the pair number that setOutputChannel expects, so
// the order must be kept.
juce::StringArray Settings::getOutputChannelPairs (const juce::StringArray& names)
{
    juce::StringArray pairs;

    for (int i = 0; i < names.size(); i += 2)
        pairs.add (i + 1 < names.size() ? names[i] + " + " + names[i + 1] : names[i]);

    return pairs;
}

} // namespace kobu::ScriptingApi
