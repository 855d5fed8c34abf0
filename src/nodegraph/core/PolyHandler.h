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

    A polyphonic host registers its voice resetter here; a node ends the voice being rendered
    with sendVoiceResetMessage().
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

    void setVoiceIndex (int newIndex) noexcept          { voiceIndex.store (newIndex); }
    int getRawVoiceIndex() const noexcept               { return voiceIndex.load(); }

    void setEnabled (bool shouldBeEnabled) noexcept     { enabled.store (shouldBeEnabled ? 1 : 0); }
    bool isEnabled() const noexcept                     { return enabled.load() != 0; }

    /** Marks the thread on which calls are about every voice; a default id clears it. */
    void setAllVoicesThread (std::thread::id id) noexcept   { allVoicesThread.store (id); }
    void clearAllVoicesThread() noexcept                    { allVoicesThread.store (std::thread::id()); }

    /** The module that ends voices for the network (held weakly), or null. Set it while the
        network does not run.
    */
    void setVoiceResetter (VoiceResetter* newResetter)  { resetter = newResetter; }
    VoiceResetter* getVoiceResetter() const noexcept    { return resetter.get(); }

    /** Asks the registered resetter to end the current voice (or every voice), unless the
        current voice is the one the resetter is starting. Nothing happens without a living
        resetter. Allocates nothing; runs on the calling thread.
    */
    void sendVoiceResetMessage (bool allVoices) const
    {
        if (auto* r = resetter.get())
        {
            const int v = getVoiceIndex();

            if (v != r->currentVoiceIndex)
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

private:
    std::atomic<int> voiceIndex { -1 };
    std::atomic<int> enabled;
    std::atomic<std::thread::id> allVoicesThread {};
    juce::WeakReference<VoiceResetter> resetter;

    PolyHandler (const PolyHandler&) = delete;
    PolyHandler& operator= (const PolyHandler&) = delete;
};

} // namespace brel::Types
