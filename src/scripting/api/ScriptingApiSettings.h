#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace juce
{
class AudioDeviceManager;
}

namespace kobu
{
class AudioProcessorDriver;
class GlobalSettingManager;
class MainController;
}

namespace kobu::ScriptingApi
{

/** The script object "Settings": the user's settings of the instance.

    It holds no settings of its own: every method reads or writes the main controller's
    global settings (GlobalSettingManager), its audio driver (AudioProcessorDriver) and its
    services.

    - zoom ("getZoomLevel", "setZoomLevel": 0.25 ... 2, read back in single precision), disk
      mode, voice multiplier (stored unchecked) and OpenGL switch;
    - the audio device, its type, output channels, buffer sizes and sample rates: these need
      the driver's device manager, which only a stand-alone build has. Without one they
      answer empty values ("", [], 0 for the current buffer size, -1 for the current sample
      rate, 0 for the current output channel) and change nothing;
    - MIDI: "clearMidiLearn", "getMidiInputDevices" (the system's inputs),
      "toggleMidiInput" and "isMidiInputEnabled" (device manager only), "toggleMidiChannel"
      (index, enable) and "isMidiChannelEnabled" (index) on the root chain's channel filter:
      index 0 is the all-channels flag, 1 to 16 the channels; any other index is refused;
    - "getUserDesktopSize" (the main display's usable size, through DesktopServices),
      "setEnableDebugMode" (the debug logger), "setSampleFolder" (a File object of an
      existing folder);
    - "isIppEnabled" gives its argument; the Perfetto methods are not available in this
      product (each call is reported silently) and "crashAndBurn" does nothing (a script may not end the host's process).

    Each script module that has settings registers one per compile.
*/
class Settings : public ConstScriptingObject
{
public:
    explicit Settings (ProcessorWithScriptingContent* processor);
    ~Settings() override;

    juce::Identifier getObjectName() const override;

    /** The sizes that "getAvailableBufferSizes" gives for a device's sizes, current size and
        default size (see the class).
    */
    static juce::Array<int> getBufferSizesToOffer (juce::Array<int> deviceSizes, int currentSize, int defaultSize);

    /** The common rates (44.1 to 192 kHz) that the device offers, as texts. */
    static juce::StringArray getSampleRatesToOffer (const juce::Array<double>& deviceRates);

    /** The stereo pairs of a device's output channel names ("L + R"). */
    static juce::StringArray getOutputChannelPairs (const juce::StringArray& channelNames);

    MainController* getMainController() const;
    GlobalSettingManager* getGlobalSettings() const;
    juce::AudioDeviceManager* getDeviceManager() const;

    void setZoomLevel (double newZoom);
    double getZoomLevel() const;
    void setDiskMode (int mode);
    int getDiskMode() const;
    void toggleMidiChannel (int index, bool enabled);
    bool isMidiChannelEnabled (int index) const;

private:
    AudioProcessorDriver* getDriver() const;

    /** The silent report of the tracing methods, which this product lacks. */
    void reportTracingMissing() const;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace kobu::ScriptingApi
