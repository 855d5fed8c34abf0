#include "PluginInstanceReports.h"

#include "core/settings/GlobalSettingManager.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "plugin/PluginParameters.h"

#include <cstring>

namespace quillmere
{

namespace
{
    /** An instance as the registry holds it: a weak reference that tells whether it still
        exists, and its overlay broadcaster, found once when it was made.
    */
    struct RegisteredInstance
    {
        juce::WeakReference<kobu::GlobalSettingManager> alive;
        kobu::OverlayMessageBroadcaster* overlay = nullptr;
        juce::AudioProcessor* processor = nullptr;
    };

    struct Registry
    {
        juce::CriticalSection lock;
        juce::Array<RegisteredInstance> instances;
    };

    Registry& getRegistry()
    {
        static Registry registry;
        return registry;
    }

    bool isMissingSamplesState (int state)
    {
        return state == kobu::OverlayMessageBroadcaster::SamplesNotFound
            || state == kobu::OverlayMessageBroadcaster::SamplesNotInstalled;
    }
} // namespace

void PluginInstanceReports::add (juce::AudioProcessor& instance)
{
    auto* settings = dynamic_cast<kobu::GlobalSettingManager*> (&instance);
    auto* overlay = dynamic_cast<kobu::OverlayMessageBroadcaster*> (&instance);

    if (settings == nullptr || overlay == nullptr)
        return;

    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);

    // The instances that are gone leave the list as new ones join it.
    registry.instances.removeIf ([] (const RegisteredInstance& r) { return r.alive.get() == nullptr; });
    registry.instances.add ({ settings, overlay, &instance });
}

PluginInstanceReports::Samples PluginInstanceReports::findMissingSamples (juce::String& text)
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);
    text = {};

    for (int i = registry.instances.size(); --i >= 0;)
    {
        const auto& r = registry.instances.getReference (i);

        if (r.alive.get() == nullptr)
            continue;

        const auto state = r.overlay->getCurrentOverlayState();

        if (! r.overlay->wasMessageSent() || ! isMissingSamplesState (state))
            return Samples::present;

        // The sample check names the missing file; without it the overlay's own text says
        // what is missing.
        text = r.overlay->getCurrentOverlayMessage().trim();

        if (text.isEmpty())
            text = kobu::OverlayMessageBroadcaster::getOverlayTextMessage (state).upToFirstOccurrenceOf ("\n", false, false).trim();

        return Samples::missing;
    }

    return Samples::noInstance;
}

PluginInstanceReports::HostWork PluginInstanceReports::findHostWork()
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);

    for (int i = registry.instances.size(); --i >= 0;)
    {
        const auto& r = registry.instances.getReference (i);

        if (r.alive.get() == nullptr)
            continue;

        if (auto* mc = dynamic_cast<kobu::MainController*> (r.processor); mc != nullptr && mc->getNumHostValuesAwaitingScript() > 0)
            return HostWork::pending;

        for (auto* p : r.processor->getParameters())
            if (auto* kp = dynamic_cast<kobu::KobuPluginParameterBase*> (p); kp != nullptr && kp->hasChangeOnItsWay())
                return HostWork::pending;

        return HostWork::done;
    }

    return HostWork::noInstance;
}

} // namespace quillmere

int kobu_plugin_missing_samples (char* text, int textSize)
{
    using Samples = quillmere::PluginInstanceReports::Samples;

    juce::String report;
    const auto samples = quillmere::PluginInstanceReports::findMissingSamples (report);

    if (text != nullptr && textSize > 0)
    {
        // Whole characters only: the text is cut at a character's start.
        auto utf8 = report.toUTF8();
        auto length = juce::jmin ((int) std::strlen (utf8), textSize - 1);

        while (length > 0 && (((unsigned char) utf8[length]) & 0xc0) == 0x80)
            --length;

        std::memcpy (text, utf8.getAddress(), (size_t) length);
        text[length] = 0;
    }

    return samples == Samples::noInstance ? -1 : (samples == Samples::missing ? 1 : 0);
}

int kobu_plugin_host_work_pending()
{
    using HostWork = quillmere::PluginInstanceReports::HostWork;

    const auto work = quillmere::PluginInstanceReports::findHostWork();
    return work == HostWork::noInstance ? -1 : (work == HostWork::pending ? 1 : 0);
}
