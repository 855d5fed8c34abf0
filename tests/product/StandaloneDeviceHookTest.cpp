// The stand-alone application's window makes the instance through createPluginFilter(), as
// the application does; the instance it runs gets the window's audio device manager and audio
// player once the message loop has run, so that its device settings act on the application's
// devices. An instance made again by "reset to default state" gets them too; an instance that
// the window does not run, or one made by a plug-in format, gets none.

#include "ProductHomeTest.h"

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace quillmere::test
{

class StandaloneDeviceHookTest : public kobu::test::ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();
        previousWrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

        // The standalone's window needs a desktop to be placed on (TearDown() still puts back
        // what was changed above).
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display: the standalone's window needs one";
    }

    void TearDown() override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previousWrapper;
        ProductHomeTest::TearDown();
    }

    static kobu::AudioProcessorDriver* driverOf (juce::AudioProcessor* p)
    {
        return dynamic_cast<kobu::AudioProcessorDriver*> (p);
    }

    juce::AudioProcessor::WrapperType previousWrapper = juce::AudioProcessor::wrapperType_Undefined;
};

TEST_F (StandaloneDeviceHookTest, TheRunningInstanceGetsTheWindowsDevicesAndItsSettingsReadThem)
{
    auto window = std::make_unique<juce::StandaloneFilterWindow> ("Quillmere", juce::Colours::black, nullptr, false);
    auto* driver = driverOf (window->getAudioProcessor());
    ASSERT_NE (driver, nullptr);

    // Before the message loop runs the holder is not reachable yet.
    EXPECT_EQ (driver->deviceManager, nullptr);

    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (driver->deviceManager, &window->getDeviceManager());
    EXPECT_EQ (driver->audioCallback, &window->getPluginHolder()->player);

    // The settings read the application's device type (void without a device manager).
    auto* settings = driver->getSettingsData();
    ASSERT_NE (settings, nullptr);
    const auto type = settings->getSetting ("Driver");
    EXPECT_TRUE (type.isString());
    EXPECT_EQ (type.toString(), window->getDeviceManager().getCurrentAudioDeviceType());

    // The instance made again on a reset gets the devices too.
    window->resetToDefaultState();
    auto* again = driverOf (window->getAudioProcessor());
    ASSERT_NE (again, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (again->deviceManager, &window->getDeviceManager());
    EXPECT_EQ (again->audioCallback, &window->getPluginHolder()->player);

    window = nullptr;
    kobu::test::dispatchPendingMessages();
}

TEST_F (StandaloneDeviceHookTest, AnInstanceTheWindowDoesNotRunOrAPluginsInstanceGetsNoDevices)
{
    auto window = std::make_unique<juce::StandaloneFilterWindow> ("Quillmere", juce::Colours::black, nullptr, false);

    // A second instance while the window runs its own.
    std::unique_ptr<juce::AudioProcessor> other (createPluginFilter());
    auto* otherDriver = driverOf (other.get());
    ASSERT_NE (otherDriver, nullptr);

    // An instance that a plug-in format makes while a stand-alone window is there.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* pluginDriver = driverOf (plugin.get());
    ASSERT_NE (pluginDriver, nullptr);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (otherDriver->deviceManager, nullptr);
    EXPECT_EQ (pluginDriver->deviceManager, nullptr);
    auto* running = driverOf (window->getAudioProcessor());
    ASSERT_NE (running, nullptr);
    EXPECT_EQ (running->deviceManager, &window->getDeviceManager());

    // An instance deleted before the message loop runs: the hand-over does nothing.
    std::unique_ptr<juce::AudioProcessor> gone (createPluginFilter());
    gone = nullptr;
    kobu::test::dispatchPendingMessages();

    plugin = nullptr;
    other = nullptr;
    window = nullptr;
    kobu::test::dispatchPendingMessages();
}

} // namespace quillmere::test
