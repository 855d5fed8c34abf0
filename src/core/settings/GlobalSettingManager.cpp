#include "core/settings/GlobalSettingManager.h"
#include "update/WeakListenerArray.h"

#include "core/presets/PresetFileHelpers.h"
#include "update/FileReplacement.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

namespace globalSettingIds
{
    const juce::Identifier GLOBAL_SETTINGS ("GLOBAL_SETTINGS");
    const juce::Identifier DISK_MODE ("DISK_MODE");
    const juce::Identifier SCALE_FACTOR ("SCALE_FACTOR");
    const juce::Identifier VOICE_AMOUNT_MULTIPLIER ("VOICE_AMOUNT_MULTIPLIER");
    const juce::Identifier MIDI_CHANNELS ("MIDI_CHANNELS");
    const juce::Identifier SAMPLES_FOUND ("SAMPLES_FOUND");
    const juce::Identifier OPEN_GL ("OPEN_GL");
} // namespace globalSettingIds

namespace globalSettingHelpers
{
    /** The leading decimal integer of an attribute (0 when there is none), limited to the
        range of an int.
    */
    static int readInteger (const juce::XmlElement& xml, const juce::Identifier& id, int defaultValue)
    {
        if (! xml.hasAttribute (id.toString()))
            return defaultValue;

        // Read digit by digit: a text of many digits must not overflow.
        auto t = xml.getStringAttribute (id).trimStart().getCharPointer();
        const bool negative = *t == '-';

        if (*t == '-' || *t == '+')
            ++t;

        juce::int64 v = 0;

        for (; juce::CharacterFunctions::isDigit (*t); ++t)
            v = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, v * 10 + (juce::int64) (*t - '0'));

        v = negative ? -v : v;
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), v);
    }

    /** A scale factor that an interface can use: a finite, positive factor up to 8. */
    static bool isUsableScaleFactor (double factor)
    {
        return std::isfinite (factor) && factor > 0.0 && factor <= 8.0;
    }

    static bool isValidVoiceAmountMultiplier (int m)
    {
        return m == 1 || m == 2 || m == 4 || m == 8;
    }
} // namespace globalSettingHelpers

//==============================================================================
GlobalSettingManager::GlobalSettingManager()
{
    if (auto xml = readSettingsFile (getDeviceSettingsFile()))
    {
        const auto factor = (double) (float) xml->getDoubleAttribute (globalSettingIds::SCALE_FACTOR, 1.0);

        if (globalSettingHelpers::isUsableScaleFactor (factor))
            scaleFactor = factor;

        useOpenGL = xml->getBoolAttribute (globalSettingIds::OPEN_GL, false);
    }
}

GlobalSettingManager::~GlobalSettingManager()
{
    saveGlobalSettings();

    masterReference.clear();
    scaleFactorListeners.clear();
    settingsData.reset();
}

juce::File GlobalSettingManager::getGeneralSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml");
}

juce::File GlobalSettingManager::getDeviceSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml");
}

std::unique_ptr<juce::XmlElement> GlobalSettingManager::readSettingsFile (const juce::File& f)
{
    // The same strict reading as preset files: truncated documents are refused.
    return PresetFileHelpers::parseXmlFile (f);
}

std::unique_ptr<juce::XmlElement> GlobalSettingManager::createGlobalSettingsXml() const
{
    using namespace globalSettingIds;

    auto xml = std::make_unique<juce::XmlElement> (GLOBAL_SETTINGS);
    xml->setAttribute (DISK_MODE, diskMode);
    xml->setAttribute (SCALE_FACTOR, scaleFactor);
    xml->setAttribute (VOICE_AMOUNT_MULTIPLIER, voiceAmountMultiplier);
    xml->setAttribute (MIDI_CHANNELS, channelData);
    xml->setAttribute (SAMPLES_FOUND, samplesFound ? 1 : 0);
    xml->setAttribute (OPEN_GL, useOpenGL ? 1 : 0);
    return xml;
}

bool GlobalSettingManager::saveGlobalSettings() const
{
    const auto xml = createGlobalSettingsXml();
    const auto file = getGeneralSettingsFile();

    // Every instance saves the settings when it goes, and most find them as they are: a file
    // that already holds these very bytes is left alone, which spares a host that opens and
    // closes instances in turn a temporary file, a flush to the disk and a rename each time.
    juce::MemoryOutputStream text;
    xml->writeTo (text);
    juce::MemoryBlock existing;

    if (file.getSize() == (juce::int64) text.getDataSize() && file.loadFileAsData (existing)
        && existing.matches (text.getData(), text.getDataSize()))
        return true;

    // Replaced as a whole, the new file flushed to the disk before it takes the old one's place.
    return FileReplacement::writeData (file, text.getData(), text.getDataSize(), FileReplacement::productOptions()).wasOk();
}

void GlobalSettingManager::restoreGlobalSettings (MainController* mc, bool checkSampleReferences)
{
    using namespace globalSettingIds;
    using globalSettingHelpers::readInteger;

    auto* manager = dynamic_cast<GlobalSettingManager*> (mc);

    if (manager == nullptr)
        return;

    auto xml = readSettingsFile (getGeneralSettingsFile());

    // The samples count as found only where the file says so; otherwise (no file yet, as on
    // the first start on a machine) they are checked.
    const auto settleSampleReferences = [mc, manager] (bool foundBefore)
    {
        manager->samplesFound = foundBefore;

        if (auto* handler = mc->getSampleManager().getProjectHandler())
        {
            if (foundBefore)
                handler->setSamplesFound (true);
            else
                handler->checkAllSampleReferences();
        }
    };

    if (xml == nullptr)
    {
        // Without a file the manager keeps its values; the controller still limits its voices
        // by the manager's multiplier, as every instance after the one that writes the file does.
        mc->setVoiceAmountMultiplier (manager->voiceAmountMultiplier);

        if (checkSampleReferences)
            settleSampleReferences (false);

        return;
    }

    manager->diskMode = readInteger (*xml, DISK_MODE, 0);

    const auto factor = xml->getDoubleAttribute (SCALE_FACTOR, 1.0);
    manager->scaleFactor = globalSettingHelpers::isUsableScaleFactor (factor) ? factor : 1.0;

    manager->channelData = readInteger (*xml, MIDI_CHANNELS, 1);

    // Voice limits are divided by the multiplier: only its four values are taken.
    const auto multiplier = readInteger (*xml, VOICE_AMOUNT_MULTIPLIER, 2);
    manager->voiceAmountMultiplier = globalSettingHelpers::isValidVoiceAmountMultiplier (multiplier) ? multiplier : 2;

    manager->useOpenGL = xml->getBoolAttribute (OPEN_GL, false);

    mc->getSampleManager().setDiskMode (manager->diskMode);
    mc->setVoiceAmountMultiplier (manager->voiceAmountMultiplier);

    if (auto* root = dynamic_cast<ModulatorSynthChain*> (mc->getMainSynthChain()))
        root->getChannelFilter().channelFlagsFromBitMask (manager->channelData);

    if (checkSampleReferences)
        settleSampleReferences (xml->getBoolAttribute (SAMPLES_FOUND, false));
}

//==============================================================================
void GlobalSettingManager::setGlobalScaleFactor (double newFactor, juce::NotificationType n)
{
    if (std::isnan (newFactor) || newFactor == scaleFactor)
        return;

    scaleFactor = newFactor;

    if (n == juce::dontSendNotification)
        return;

    const auto factor = (float) newFactor;

    if (n == juce::sendNotificationSync)
    {
        for (int i = 0; i < scaleFactorListeners.size(); ++i)
            if (auto* l = scaleFactorListeners.getReference (i).get())
                l->scaleFactorChanged (factor);

        return;
    }

    juce::WeakReference<GlobalSettingManager> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, factor]()
    {
        if (auto* m = weakThis.get())
            for (int i = 0; i < m->scaleFactorListeners.size(); ++i)
                if (auto* l = m->scaleFactorListeners.getReference (i).get())
                    l->scaleFactorChanged (factor);
    });
}

void GlobalSettingManager::addScaleFactorListener (ScaleFactorListener* l)
{
    weakListeners::addOnce (scaleFactorListeners, l);
}

void GlobalSettingManager::removeScaleFactorListener (ScaleFactorListener* l)
{
    weakListeners::remove (scaleFactorListeners, l);
}

void GlobalSettingManager::setSettingsData (std::unique_ptr<KobuSettings::Data> newData)
{
    settingsData = std::move (newData);
}

//==============================================================================
AudioProcessorDriver::~AudioProcessorDriver()
{
    if (deviceManager != nullptr)
        saveDeviceManagerSettings();

    deviceManager = nullptr;
    audioCallback = nullptr;
}

void AudioProcessorDriver::saveDeviceManagerSettings()
{
    if (deviceManager == nullptr)
        return;

    if (auto xml = deviceManager->createStateXml())
        FileReplacement::writeText (getDeviceSettingsFile(), xml->toString(), FileReplacement::productOptions());
}

namespace
{
    /** Applies a setup as the chosen device; an unchanged setup reopens the device, which
        juce::AudioDeviceManager would otherwise skip.
    */
    void applyDriverSetup (juce::AudioDeviceManager& dm, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
    {
        if (setup == dm.getAudioDeviceSetup() && dm.getCurrentAudioDevice() != nullptr)
            dm.closeAudioDevice();

        // The error text is not used: the caller checks whether a device is open.
        dm.setAudioDeviceSetup (setup, true);
    }
} // namespace

void AudioProcessorDriver::setCurrentSampleRate (double newSampleRate)
{
    if (deviceManager == nullptr)
        return;

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.sampleRate = newSampleRate;
    applyDriverSetup (*deviceManager, setup);
}

void AudioProcessorDriver::setCurrentBlockSize (int newBlockSize)
{
    if (deviceManager == nullptr)
        return;

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.bufferSize = newBlockSize;
    applyDriverSetup (*deviceManager, setup);
}

void AudioProcessorDriver::setOutputDevice (const juce::String& deviceName)
{
    if (deviceManager == nullptr)
        return;

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.outputDeviceName = deviceName;
    applyDriverSetup (*deviceManager, setup);
}

juce::Array<juce::MidiDeviceInfo> AudioProcessorDriver::getAvailableMidiInputs() const
{
    return juce::MidiInput::getAvailableDevices();
}

bool AudioProcessorDriver::isMidiInputEnabled (const juce::MidiDeviceInfo& input) const
{
    return deviceManager != nullptr && deviceManager->isMidiInputDeviceEnabled (input.identifier);
}

void AudioProcessorDriver::setMidiInputEnabled (const juce::MidiDeviceInfo& input, bool shouldBeEnabled)
{
    if (deviceManager != nullptr)
        deviceManager->setMidiInputDeviceEnabled (input.identifier, shouldBeEnabled);
}

void AudioProcessorDriver::resetToDefault()
{
    if (deviceManager == nullptr)
        return;

    // Re-initialising forgets the enabled MIDI inputs along with the audio settings.
    const auto inputs = getAvailableMidiInputs();
    juce::BigInteger enabled;

    for (int i = 0; i < inputs.size(); ++i)
        enabled.setBit (i, isMidiInputEnabled (inputs.getReference (i)));

    deviceManager->closeAudioDevice();

    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        if (! type->getDeviceNames().isEmpty())
        {
            deviceManager->setCurrentAudioDeviceType (type->getTypeName(), true);
            break;
        }
    }

    deviceManager->initialiseWithDefaultDevices (0, 2);

    for (int i = 0; i <= enabled.getHighestBit(); ++i)
        setMidiInputEnabled (inputs[i], enabled[i]);
}

} // namespace kobu
