#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
    class AudioProcessorPlayer;
}

namespace kobu
{

class MainController;

namespace KobuSettings
{
    class Data;
}

/** The plug-in-wide settings that are not part of any module state: the streaming mode, the
    MIDI channel mask, the voice amount multiplier, the OpenGL switch, the interface scale
    factor, a global tempo and whether the samples were found. It owns the settings data.

    The front-end processor is a global setting manager (through AudioProcessorDriver). The
    values live in "GeneralSettings.xml" in the application data folder:

    @code
    <?xml version="1.0" encoding="UTF-8"?>
    <GLOBAL_SETTINGS DISK_MODE="0" SCALE_FACTOR="1.0" VOICE_AMOUNT_MULTIPLIER="2" MIDI_CHANNELS="1"
                     SAMPLES_FOUND="0" OPEN_GL="0"/>
    @endcode

    The constructor reads the scale factor and the OpenGL switch from "DeviceSettings.xml";
    restoreGlobalSettings() reads "GeneralSettings.xml" and applies it; the destructor writes
    "GeneralSettings.xml". A missing or damaged file leaves every value at its default.
*/
class GlobalSettingManager
{
public:
    /** Told when the scale factor changes. Held by weak reference. */
    class ScaleFactorListener
    {
    public:
        virtual ~ScaleFactorListener()                      { masterReference.clear(); }

        virtual void scaleFactorChanged (float newScaleFactor) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ScaleFactorListener)
    };

    GlobalSettingManager();
    virtual ~GlobalSettingManager();

    //==============================================================================
    /** Stores the factor; when it changed, the listeners are told: at once for
        sendNotificationSync, otherwise on the message thread (nothing when the manager is gone
        by then).
    */
    void setGlobalScaleFactor (double newFactor, juce::NotificationType n = juce::sendNotificationAsync);
    double getGlobalScaleFactor() const noexcept            { return scaleFactor; }

    /** Adds a listener unless it is registered already. */
    void addScaleFactorListener (ScaleFactorListener* l);

    /** Removes every entry of the listener; with null, the entries whose listener is gone. */
    void removeScaleFactorListener (ScaleFactorListener* l);

    int getNumScaleFactorListeners() const noexcept         { return scaleFactorListeners.size(); }

    /** Reads "GeneralSettings.xml" into the controller's manager and applies it: the disk mode
        to the sample manager, the MIDI channel mask to the root chain, the voice amount
        multiplier to the controller. With checkSampleReferences, the sample references are
        settled too: marked found when the file says so, else (also without a file) checked.
    */
    static void restoreGlobalSettings (MainController* mc, bool checkSampleReferences);

    /** Writes the members as the "GLOBAL_SETTINGS" element; false when writing failed. */
    bool saveGlobalSettings() const;

    /** The element that saveGlobalSettings() writes. */
    std::unique_ptr<juce::XmlElement> createGlobalSettingsXml() const;

    /** "GeneralSettings.xml" and "DeviceSettings.xml" in the application data folder. */
    static juce::File getGeneralSettingsFile();
    static juce::File getDeviceSettingsFile();

    /** The root element of a settings file, or null when it is missing or not a complete XML
        document.
    */
    static std::unique_ptr<juce::XmlElement> readSettingsFile (const juce::File& f);

    //==============================================================================
    /** Takes over the settings data (deleting any earlier one). */
    void setSettingsData (std::unique_ptr<KobuSettings::Data> newData);
    KobuSettings::Data* getSettingsData() const noexcept    { return settingsData.get(); }

    //==============================================================================
    int diskMode = 0;
    bool samplesFound = false;
    double globalBPM = -1.0;
    int voiceAmountMultiplier = 2;
    int channelData = 1;
    bool useOpenGL = false;

private:
    std::unique_ptr<KobuSettings::Data> settingsData;
    double scaleFactor = 1.0;
    juce::Array<juce::WeakReference<ScaleFactorListener>> scaleFactorListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSettingManager)
    JUCE_DECLARE_NON_COPYABLE (GlobalSettingManager)
};

//==============================================================================
/** A global setting manager with the audio device manager and the audio callback that a
    stand-alone host provides (both null in a plug-in).
*/
class AudioProcessorDriver : public GlobalSettingManager
{
public:
    AudioProcessorDriver() = default;

    /** Writes the device manager's explicit settings to "DeviceSettings.xml" when there is a
        device manager.
    */
    ~AudioProcessorDriver() override;

    /** Each reads the device manager's setup, replaces one value and applies the setup as the
        chosen device; nothing without a device manager. A setup equal to the current one is
        applied again (the device is reopened), so that setting a value again recovers a device
        that stopped. Message thread; the caller checks afterwards whether a device is open.
    */
    void setCurrentSampleRate (double newSampleRate);
    void setCurrentBlockSize (int newBlockSize);
    void setOutputDevice (const juce::String& deviceName);

    /** Opens the first device type that has devices with its default devices (0 inputs, 2
        outputs), forgetting the explicit settings, and enables again the MIDI inputs that
        were enabled before. Nothing without a device manager.
    */
    void resetToDefault();

    /** The system's MIDI inputs and their state in the device manager; tests replace them. */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableMidiInputs() const;
    virtual bool isMidiInputEnabled (const juce::MidiDeviceInfo& input) const;
    virtual void setMidiInputEnabled (const juce::MidiDeviceInfo& input, bool shouldBeEnabled);

    /** Writes the device manager's explicit settings to "DeviceSettings.xml". */
    void saveDeviceManagerSettings();

    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::AudioProcessorPlayer* audioCallback = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorDriver)
};

} // namespace kobu
