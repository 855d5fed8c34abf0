#pragma once

#include "nodegraph/core/VoiceResetter.h"

#include <atomic>
#include <thread>

namespace brel::Types
{

/** The voice handler of a polyphonic owner (a network, or the sampler's time stretching):
    tells per-voice state which voice the current call is about.

    It holds the voice index being worked on, an enabled flag and an all-voices thread. The
    current voice as a reader sees it (getVoiceIndex()): on the all-voices thread, minus the
    enabled flag (-1, every voice, when enabled); on any other thread, the voice index times
    the enabled flag, so that a disabled handler always names voice 0. The index and the
    thread are exchanged atomically: the audio thread reads them while another thread sets them.

    A polyphonic host registers its voice resetter here (weakly held): nodes that end voices
    call sendVoiceResetMessage(), which reaches it on the calling thread. Register it before
    the network runs; a resetter that is gone is skipped.
*/
class PolyHandler
{
public:
    explicit PolyHandler (bool shouldBeEnabled = false) noexcept : enabled (shouldBeEnabled ? 1 : 0) {}

    /** The voice the current call is about, -1 for every voice. */
    int getVoiceIndex() const noexcept
    {
        const int e = enabled.load();

        if (allVoicesThread.load() == std::this_thread::get_id())
            return -e;

        return voiceIndex.load() * e;
    }

    /** True when the calling thread is the all-voices thread and the handler is enabled: the
        one case in which getVoiceIndex() answers -1 for every voice rather than for "no voice
        being rendered".
    */
    bool isAllVoicesCall() const noexcept
    {
        return enabled.load() != 0 && allVoicesThread.load() == std::this_thread::get_id();
    }

    void setVoiceIndex (int newIndex) noexcept          { voiceIndex.store (newIndex); }
    int getRawVoiceIndex() const noexcept               { return voiceIndex.load(); }

    void setEnabled (bool shouldBeEnabled) noexcept     { enabled.store (shouldBeEnabled ? 1 : 0); }
    bool isEnabled() const noexcept                     { return enabled.load() != 0; }

    /** Marks the thread on which calls are about every voice; a default id clears it. The mark
        belongs to the calling thread, not to the voice state: a reader that holds the handler
        as const may set it too.
    */
    void setAllVoicesThread (std::thread::id id) const noexcept   { allVoicesThread.store (id); }
    void clearAllVoicesThread() const noexcept                    { allVoicesThread.store (std::thread::id()); }

    /** The voice resetter that sendVoiceResetMessage() reaches (null for none). */
    void setVoiceResetter (VoiceResetter* newResetter) noexcept   { resetter = newResetter; }
    VoiceResetter* getVoiceResetter() const noexcept              { return resetter.get(); }

    /** Asks the registered resetter to end the current voice (or every voice): nothing
        without a live resetter, when the current voice is -1 (no voice rendered, or the
        all-voices scope) or when it is the voice the resetter is starting right now.
        Allocates nothing.
    */
    void sendVoiceResetMessage (bool allVoices) const noexcept
    {
        if (auto* r = resetter.get())
        {
            const int v = getVoiceIndex();

            if (v != -1 && v != r->currentVoiceIndex)
                r->onVoiceReset (allVoices, v);
        }
    }

    /** Sets the voice index for the lifetime of the object (while the handler is enabled) and
        puts -1 back afterwards: the frame of a voice-start hook.
    */
    struct ScopedVoiceSetter
    {
        ScopedVoiceSetter (PolyHandler& h, int index) noexcept : handler (h), active (h.isEnabled())
        {
            if (active)
                handler.setVoiceIndex (index);
        }

        ~ScopedVoiceSetter() noexcept
        {
            if (active)
                handler.setVoiceIndex (-1);
        }

        PolyHandler& handler;
        const bool active;
    };

    /** Marks the calling thread as the all-voices thread for the lifetime of the object (a
        null handler is skipped) and puts the previous mark back afterwards: the frame of a
        parameter change that every voice must see, whichever voice another thread renders.
    */
    struct ScopedAllVoiceSetter
    {
        explicit ScopedAllVoiceSetter (const PolyHandler* h) noexcept : handler (h)
        {
            if (handler != nullptr)
            {
                previous = handler->allVoicesThread.load();
                handler->setAllVoicesThread (std::this_thread::get_id());
            }
        }

        ~ScopedAllVoiceSetter() noexcept
        {
            if (handler != nullptr)
                handler->setAllVoicesThread (previous);
        }

        const PolyHandler* const handler;
        std::thread::id previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedAllVoiceSetter)
    };

private:
    std::atomic<int> voiceIndex { -1 };
    std::atomic<int> enabled;
    mutable std::atomic<std::thread::id> allVoicesThread {};
    juce::WeakReference<VoiceResetter> resetter;

    PolyHandler (const PolyHandler&) = delete;
    PolyHandler& operator= (const PolyHandler&) = delete;
};

} // namespace brel::Types
