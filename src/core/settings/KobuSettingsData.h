#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include "core/settings/DesktopScaleTarget.h"
#include "update/SafeChangeBroadcaster.h"

namespace kobu
{

class MainController;
class AudioProcessorDriver;
class GlobalSettingManager;

namespace KobuSettings
{

/** The model of user, project and device settings: one subtree per settings category (a file
    id) with one entry per setting, each holding its value in the property "value".

    @code
    <SettingRoot>
      <OtherSettings>
        <UseOpenGL value="No"/>
        ...
      </OtherSettings>
      <AudioSettings/>
      <MidiSettings/>
    </SettingRoot>
    @endcode

    Reading a setting returns the stored value or, when it is not stored, a built-in default;
    the texts "Yes" and "No" read as booleans. This product loads the categories
    "OtherSettings", "AudioSettings" and "MidiSettings". The audio and MIDI categories live in
    "DeviceSettings.xml" and "GeneralSettings" in "GeneralSettings.xml"; the other categories
    have no file here, so their entries hold their defaults.

    The global setting manager owns the data; change listeners learn asynchronously that the
    audio driver changed.
*/
class Data : public SafeChangeBroadcaster
{
public:
    /** Builds the tree with the categories of getFileIds() and loads each from its file. */
    explicit Data (MainController* mc);
    ~Data() override;

    //==============================================================================
    /** The stored value of the setting (in the first category that holds it), else its
        default; "Yes" and "No" (case-sensitive) as true and false.
    */
    juce::var getSetting (const juce::Identifier& id) const;

    /** The built-in default of the setting; void for settings without one. */
    juce::var getDefaultSetting (const juce::Identifier& id) const;

    /** "OtherSettings", "AudioSettings", "MidiSettings". */
    juce::Array<juce::Identifier> getFileIds() const;

    /** The settings of a category in the order in which missing entries are added (empty
        for the categories without such a list).
    */
    static juce::Array<juce::Identifier> getSettingsForFileId (const juce::Identifier& fileId);

    /** "All channels", then "Channel 1" ... "Channel 16". */
    static juce::StringArray getMidiChannelNames();

    /** The names of the device's output channels in pairs ("Output 1 + 2"); empty for null. */
    static juce::StringArray getChannelPairs (juce::AudioIODevice* device);

    /** The pair that holds the device's highest active output channel; empty when none. */
    static juce::String getActiveOutputPairName (juce::AudioIODevice* device);

    /** Bit i set when the i-th MIDI input device is enabled; empty without a device manager. */
    static juce::BigInteger getEnabledMidiInputs (AudioProcessorDriver* driver);

    //==============================================================================
    /** "DeviceSettings.xml" for the audio and MIDI categories, "GeneralSettings.xml" for
        "GeneralSettings", no file for the others.
    */
    static juce::File getFileForSetting (const juce::Identifier& fileId);

    /** Replaces the category's subtree by the file's content (a "DEVICESETUP" root of the
        device file counts as empty) and adds the missing entries with their defaults. A
        missing or damaged file gives an empty subtree filled with defaults.
    */
    void loadSettingsFromFile (const juce::Identifier& fileId);

    /** The subtree as XML, without "RedirectSampleFolder" for "ProjectSettings"; null for an
        invalid tree.
    */
    static std::unique_ptr<juce::XmlElement> createSettingsXml (const juce::ValueTree& fileTree);

    /** Applies a changed setting to the running system (the caller stored it first). */
    void settingWasChanged (const juce::Identifier& id, const juce::var& newValue);

    /** The interval of the autosave timer for the stored switch and interval: -1 when
        autosave is off, else the interval (1 ... 30 minutes, 5 otherwise) in milliseconds.
    */
    static int getAutosaveIntervalMilliseconds (const juce::var& enabled, const juce::var& intervalMinutes);

    /** The desktop scale factor of a "GlobalKobuScaleFactor" text ("125%" gives 1.25), or 0
        when it lies outside 0.75 ... 1.5.
    */
    static double getScaleFactorFromText (const juce::String& text);

    /** Where a changed "GlobalKobuScaleFactor" goes: the desktop unless replaced. The target
        must outlive the data.
    */
    void setDesktopScaleTarget (DesktopScaleTarget& target) noexcept    { desktopScale = &target; }

    juce::ValueTree& getSettingsTree() noexcept             { return settingsTree; }

private:
    AudioProcessorDriver* getDriver() const;
    GlobalSettingManager* getManager() const;

    /** After a failed driver or device change: tells the user and opens the default device. */
    void checkDriver();

    juce::ValueTree settingsTree { "SettingRoot" };
    MainController* mainController;
    DesktopScaleTarget* desktopScale = &DesktopScaleTarget::getDesktop();

    JUCE_DECLARE_NON_COPYABLE (Data)
};

} // namespace KobuSettings
} // namespace kobu
