/*
 * Keeps one list of the binary's instances and answers three questions from it: missing samples,
 * restored states and unfinished host work. add() appends an instance, and the find methods walk
 * the list from its end, skip entries that are gone and answer from the first usable one. The
 * exported C functions turn those answers into plain integers and, where there is text, fill the
 * caller's buffer. The lock guards the list alone: an instance is deleted without taking it, so
 * callers must not ask while one is being made or deleted.
 */
#include "PluginInstanceReports.h"

#include "core/settings/GlobalSettingManager.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/MainController.h"
#include "plugin/FrontendProcessor.h"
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
        // Plain pointers into the same object as alive: use them only after alive.get() has
        // returned non-null.
        kobu::OverlayMessageBroadcaster* overlay = nullptr;
        // Null when the instance is not a FrontendProcessor; the restore and host-work queries
        // then skip the entry, while the sample query still uses it.
        kobu::FrontendProcessor* processor = nullptr;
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

    // Without the weak reference an entry could not tell that its instance has gone, and without
    // the overlay it has no sample report.
    if (settings == nullptr || overlay == nullptr)
        return;

    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);

    // The instances that are gone leave the list as new ones join it.
    registry.instances.removeIf ([] (const RegisteredInstance& r) { return r.alive.get() == nullptr; });
    registry.instances.add ({ settings, overlay, dynamic_cast<kobu::FrontendProcessor*> (&instance) });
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

        // Both must hold: a missing-samples state counts only once its message was sent. The
        // newest living instance settles the answer, so an older one with missing samples is not
        // looked at.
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

int PluginInstanceReports::findStateRestores (juce::String& problem)
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);
    problem = {};

    for (int i = registry.instances.size(); --i >= 0;)
    {
        const auto& r = registry.instances.getReference (i);

        if (r.alive.get() == nullptr || r.processor == nullptr)
            continue;

        const auto record = r.processor->getStateRestoreRecord();
        problem = record.problem;
        return record.numRestores;
    }

    return -1;
}

PluginInstanceReports::HostWork PluginInstanceReports::findHostWork()
{
    auto& registry = getRegistry();
    const juce::ScopedLock sl (registry.lock);

    for (int i = registry.instances.size(); --i >= 0;)
    {
        const auto& r = registry.instances.getReference (i);

        if (r.alive.get() == nullptr || r.processor == nullptr)
            continue;

        // The script is asked before the parameters: a change it makes just before its count drops
        // to zero is then still seen by the loop below. In the other order it could slip between
        // the two checks.
        if (r.processor->getNumHostValuesAwaitingScript() > 0)
            return HostWork::pending;

        for (auto* p : r.processor->getParameters())
            if (auto* kp = dynamic_cast<kobu::KobuPluginParameterBase*> (p); kp != nullptr && kp->hasChangeOnItsWay())
                return HostWork::pending;

        return HostWork::done;
    }

    return HostWork::noInstance;
}

} // namespace quillmere

namespace
{
    /** Copies the text into the caller's buffer, whole characters only, ended by a zero. */
    void copyReportText (const juce::String& report, char* text, int textSize)
    {
        if (text == nullptr || textSize <= 0)
            return;

        auto utf8 = report.toUTF8();
        // One byte is kept for the zero, so a textSize of 1 gives an empty text.
        auto length = juce::jmin ((int) std::strlen (utf8), textSize - 1);

        // Steps back while the first byte left out is a UTF-8 continuation byte. For "Grün", five
        // bytes, and a textSize of 4, length starts at 3, the second byte of the ü; it drops to 2
        // and "Gr" is copied. When the whole text fits, that byte is the closing zero and nothing
        // is dropped.
        while (length > 0 && (((unsigned char) utf8[length]) & 0xc0) == 0x80)
            --length;

        std::memcpy (text, utf8.getAddress(), (size_t) length);
        text[length] = 0;
    }
} // namespace

int kobu_plugin_missing_samples (char* text, int textSize)
{
    using Samples = quillmere::PluginInstanceReports::Samples;

    juce::String report;
    const auto samples = quillmere::PluginInstanceReports::findMissingSamples (report);
    copyReportText (report, text, textSize);
    return samples == Samples::noInstance ? -1 : (samples == Samples::missing ? 1 : 0);
}

int kobu_plugin_state_restores (char* text, int textSize)
{
    juce::String problem;
    const auto numRestores = quillmere::PluginInstanceReports::findStateRestores (problem);
    copyReportText (problem, text, textSize);
    return numRestores;
}

int kobu_plugin_host_work_pending()
{
    using HostWork = quillmere::PluginInstanceReports::HostWork;

    const auto work = quillmere::PluginInstanceReports::findHostWork();
    return work == HostWork::noInstance ? -1 : (work == HostWork::pending ? 1 : 0);
}
