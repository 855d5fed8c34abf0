/*
 * Points an instance's device settings at the stand-alone holder's device manager and player.
 * attachWhenRunning() posts a message, and attachToRunningHolder() does the work when the message
 * loop reaches it and the holder can be found.
 */
#include "StandaloneDeviceHook.h"

#include "core/settings/GlobalSettingManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#include <juce_events/juce_events.h>

namespace quillmere
{

void StandaloneDeviceHook::attachWhenRunning (juce::AudioProcessor& instance)
{
    if (juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        return;

    auto* driver = dynamic_cast<kobu::AudioProcessorDriver*> (&instance);

    if (driver == nullptr)
        return;

    // Lets the message outlive the instance: once that has gone, target.get() is null and so is
    // the cast.
    juce::WeakReference<kobu::GlobalSettingManager> target (driver);

    juce::MessageManager::callAsync ([target]
    {
        if (auto* processor = dynamic_cast<juce::AudioProcessor*> (target.get()))
            attachToRunningHolder (*processor);
    });
}

bool StandaloneDeviceHook::attachToRunningHolder (juce::AudioProcessor& instance)
{
    auto* holder = juce::StandalonePluginHolder::getInstance();

    if (holder == nullptr || holder->processor.get() != &instance)
        return false;

    auto* driver = dynamic_cast<kobu::AudioProcessorDriver*> (&instance);

    if (driver == nullptr)
        return false;

    // Both pointers lead to members of the holder, which keeps owning them.
    driver->deviceManager = &holder->deviceManager;
    driver->audioCallback = &holder->player;
    return true;
}

} // namespace quillmere
