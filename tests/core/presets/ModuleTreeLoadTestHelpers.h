#pragma once

// A recorder of the loading-status texts of module-tree loads, for the load tests.

#include "PresetTestHelpers.h"

#include <string>
#include <vector>

namespace kobu::test
{

/** Records the status texts of module-tree loads, with the thread and kill state of each. */
struct StatusRecorder
{
    struct Entry
    {
        std::string text;
        bool voicesKilled;
        juce::Thread::ThreadID thread;
    };

    explicit StatusRecorder (MainController& m) : mc (m)
    {
        mc.getLoadingStatusBroadcaster().addListener (*this, [] (StatusRecorder& r, const juce::String& text)
        {
            const juce::ScopedLock sl (r.lock);
            r.entries.push_back ({ text.toStdString(), r.mc.getKillStateHandler().voicesAreKilled(),
                                   juce::Thread::getCurrentThreadId() });
        }, false);
    }

    ~StatusRecorder()
    {
        mc.getLoadingStatusBroadcaster().removeListener (*this);
    }

    std::vector<std::string> texts() const
    {
        const juce::ScopedLock sl (lock);
        std::vector<std::string> result;

        for (const auto& e : entries)
            result.push_back (e.text);

        return result;
    }

    MainController& mc;
    juce::CriticalSection lock;
    std::vector<Entry> entries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StatusRecorder)
};

} // namespace kobu::test
