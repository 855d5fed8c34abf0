// The standalone's device operations: sample rate, block size, output device and the reset to
// the default devices, over a device type of the test's own and a replaced MIDI input list.

#include "core/settings/GlobalSettingManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace audioDeviceSettingsTest
{
    /** Counts how often a device of the type was opened, and with what. */
    struct DeviceOpenLog
    {
        // Counts the opens made by the manager's own initialise() as well, so a test compares it
        // with a value read beforehand, not with zero.
        int numOpens = 0;
        double lastRate = 0.0;
        int lastBufferSize = 0;
        juce::String lastName;
    };

    class CountingAudioDevice : public juce::AudioIODevice
    {
    public:
        // The second argument repeats the type name that CountingDeviceType passes to its base.
        // JUCE's manager takes its current device type from the name of the device it has opened,
        // so the two strings must stay equal.
        CountingAudioDevice (const juce::String& name, DeviceOpenLog& l)
            : juce::AudioIODevice (name, "Counting Devices"), log (l) {}

        juce::StringArray getOutputChannelNames() override          { return { "L", "R" }; }
        juce::StringArray getInputChannelNames() override           { return {}; }
        // The tests may only request rates and block sizes from these two lists, since the manager
        // replaces an unlisted value with one it picks itself.
        juce::Array<double> getAvailableSampleRates() override      { return { 44100.0, 48000.0, 96000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override         { return { 128, 256, 512 }; }
        int getDefaultBufferSize() override                         { return 512; }

        // Stores the requested rate and block size unchecked, so the getters below report exactly
        // what the manager asked for. The empty string returned at the end is JUCE's sign of
        // success.
        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int bufferSize) override
        {
            ++log.numOpens;
            log.lastRate = rate;
            log.lastBufferSize = bufferSize;
            log.lastName = getName();
            activeOutputs = outputs;
            sampleRate = rate;
            blockSize = bufferSize;
            opened = true;
            return {};
        }

        void close() override                                       { opened = false; }
        bool isOpen() override                                      { return opened; }
        // The callback is dropped and only the flag changes, so no audio block is ever rendered
        // and the tests need no audio thread.
        void start (juce::AudioIODeviceCallback*) override          { playing = true; }
        void stop() override                                        { playing = false; }
        bool isPlaying() override                                   { return playing; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return blockSize; }
        double getCurrentSampleRate() override                      { return sampleRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override    { return {}; }
        int getOutputLatencyInSamples() override                    { return 0; }
        int getInputLatencyInSamples() override                     { return 0; }

    private:
        DeviceOpenLog& log;
        juce::BigInteger activeOutputs;
        double sampleRate = 44100.0;
        int blockSize = 512;
        bool opened = false, playing = false;
    };

    // Offers two fixed outputs and no inputs. Each device it creates gets the same log reference,
    // so the counts run on when one device replaces another.
    class CountingDeviceType : public juce::AudioIODeviceType
    {
    public:
        explicit CountingDeviceType (DeviceOpenLog& l) : juce::AudioIODeviceType ("Counting Devices"), log (l) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            return wantInputNames ? juce::StringArray() : juce::StringArray ("First Output", "Second Output");
        }
        // Index 0 is "First Output", the name that the reset test expects to find open afterwards.
        int getDefaultDeviceIndex (bool) const override             { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
        {
            // "Second Output" gives 1 as an output, but -1 as an input, because the input list is
            // empty.
            return d == nullptr ? -1 : getDeviceNames (asInput).indexOf (d->getName());
        }
        bool hasSeparateInputsAndOutputs() const override           { return true; }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            // The caller owns the returned device. A name outside the list, the empty one
            // included, gives null.
            return getDeviceNames (false).contains (outputName) ? new CountingAudioDevice (outputName, log) : nullptr;
        }

    private:
        DeviceOpenLog& log;
    };

    /** A driver whose MIDI inputs are three made-up devices. */
    struct MidiListDriver : public AudioProcessorDriver
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableMidiInputs() const override
        {
            juce::Array<juce::MidiDeviceInfo> inputs;
            inputs.add ({ "Keys", "id-keys" });
            inputs.add ({ "Pads", "id-pads" });
            inputs.add ({ "Pedal", "id-pedal" });
            return inputs;
        }

        bool isMidiInputEnabled (const juce::MidiDeviceInfo& input) const override
        {
            return enabled.contains (input.identifier);
        }

        void setMidiInputEnabled (const juce::MidiDeviceInfo& input, bool shouldBeEnabled) override
        {
            // Logged before the state is touched and even when nothing changes, so switching on an
            // input that is already on still leaves an entry.
            calls.add (input.name + (shouldBeEnabled ? " on" : " off"));

            if (shouldBeEnabled)
                enabled.addIfNotAlreadyThere (input.identifier);
            else
                enabled.removeString (input.identifier);
        }

        // The first list holds identifiers, the second holds names with the new state, such as
        // "id-keys" and "Keys on".
        juce::StringArray enabled, calls;
    };
} // namespace audioDeviceSettingsTest

using namespace audioDeviceSettingsTest;

class AudioDeviceSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before initialise(): JUCE creates the platform's own device types only if
        // none has been added, so this keeps real sound hardware out of the tests.
        devices.addAudioDeviceType (std::make_unique<CountingDeviceType> (log));
        // Asks for no inputs and two outputs without a saved state; an empty result means that the
        // default device was opened.
        ASSERT_TRUE (devices.initialise (0, 2, nullptr, true).isEmpty());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
        driver.deviceManager = &devices;
    }

    void TearDown() override
    {
        // The driver would save the device settings into the application data folder.
        driver.deviceManager = nullptr;
        devices.closeAudioDevice();
    }

    // The log is declared first so that it is destroyed last: the device type and its devices,
    // owned by the manager, hold references to it.
    DeviceOpenLog log;
    juce::AudioDeviceManager devices;
    MidiListDriver driver;
};

TEST_F (AudioDeviceSettingsTest, EachSetterAppliesItsValueAndSettingItAgainReopensTheDevice)
{
    const int opensBefore = log.numOpens;

    driver.setCurrentSampleRate (48000.0);
    EXPECT_EQ (log.numOpens, opensBefore + 1);
    EXPECT_EQ (devices.getAudioDeviceSetup().sampleRate, 48000.0);

    // The manager by itself skips a setup equal to its current one, so the second open shows that
    // the driver forces it.
    driver.setCurrentSampleRate (48000.0);
    EXPECT_EQ (log.numOpens, opensBefore + 2);
    EXPECT_EQ (log.lastRate, 48000.0);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    driver.setCurrentBlockSize (256);
    EXPECT_EQ (log.lastBufferSize, 256);
    EXPECT_EQ (devices.getAudioDeviceSetup().bufferSize, 256);
    EXPECT_EQ (log.lastRate, 48000.0);

    driver.setOutputDevice ("Second Output");
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getName(), "Second Output");
    // A new device would default to 512, so 256 shows that the chosen block size survives the
    // change of output.
    EXPECT_EQ (log.lastBufferSize, 256);

    // A device that does not exist leaves none open; the caller sees it and resets.
    driver.setOutputDevice ("Missing Output");
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);
}

TEST_F (AudioDeviceSettingsTest, TheResetOpensTheDefaultDeviceAndKeepsTheEnabledMidiInputs)
{
    driver.setOutputDevice ("Second Output");
    driver.setCurrentSampleRate (96000.0);
    // Filled directly, not through setMidiInputEnabled(), so the call log gets no entries from
    // this preparation.
    driver.enabled = { "id-keys", "id-pedal" };

    driver.resetToDefault();

    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getName(), "First Output");
    EXPECT_EQ (devices.getAudioDeviceSetup().outputChannels.countNumberOfSetBits(), 2);

    EXPECT_EQ (driver.enabled, juce::StringArray ("id-keys", "id-pedal"));
    // One call per input in list order: the two enabled ones are switched on again and "Pads" is
    // explicitly switched off.
    EXPECT_EQ (driver.calls, juce::StringArray ("Keys on", "Pads off", "Pedal on"));
}

TEST (AudioDeviceSettingsPlugInTest, WithoutADeviceManagerNothingHappens)
{
    MidiListDriver driver;
    driver.enabled = { "id-pads" };

    driver.setCurrentSampleRate (48000.0);
    driver.setCurrentBlockSize (256);
    driver.setOutputDevice ("First Output");
    driver.resetToDefault();

    // A reset that got as far as the MIDI inputs would have logged a call for each of the three.
    EXPECT_TRUE (driver.calls.isEmpty());
    EXPECT_EQ (driver.enabled, juce::StringArray ("id-pads"));
}

} // namespace kobu::test
