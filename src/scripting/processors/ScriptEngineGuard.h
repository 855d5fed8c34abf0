#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** Keeps one script engine from running code on an audio thread and on another thread at the
    same time, without the audio thread ever waiting.

    An audio thread tries to enter (tryEnterAudio()): that fails at once while script code of
    the processor runs on another thread, and the caller hands its work to the script thread
    instead. Other threads enter with enterScript(): it waits for an audio-thread run in
    progress to end (a short callback) and keeps new ones out until the last script run has
    left. Script runs nest, and the thread that holds the audio side may start script runs of
    its own without waiting for itself.

    @code
    if (ScriptEngineGuard::ScopedAudioRun run (guard); run.entered)
        runTheCallback();
    else
        deferTheEvent();
    @endcode
*/
class ScriptEngineGuard
{
public:
    ScriptEngineGuard() = default;

    /** True when the audio side was free and is now taken by the calling thread. Never waits. */
    bool tryEnterAudio() noexcept;
    void exitAudio() noexcept;

    /** Takes the script side (waits for an audio run of another thread to end). */
    void enterScript() noexcept;
    void exitScript() noexcept;

    /** True while script code runs on the script side. */
    bool isScriptRunning() const noexcept           { return state.load() >= scriptStep; }

    /** True while an audio thread runs script code. */
    bool isAudioRunning() const noexcept            { return (state.load() & audioBit) != 0; }

    struct ScopedScriptRun
    {
        explicit ScopedScriptRun (ScriptEngineGuard& g) noexcept : guard (g)    { guard.enterScript(); }
        ~ScopedScriptRun() noexcept                                             { guard.exitScript(); }

        ScriptEngineGuard& guard;
        JUCE_DECLARE_NON_COPYABLE (ScopedScriptRun)
    };

    struct ScopedAudioRun
    {
        explicit ScopedAudioRun (ScriptEngineGuard& g) noexcept : guard (g), entered (g.tryEnterAudio()) {}
        ~ScopedAudioRun() noexcept                                              { if (entered) guard.exitAudio(); }

        ScriptEngineGuard& guard;
        const bool entered;
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioRun)
    };

private:
    static constexpr juce::uint32 audioBit = 1;
    static constexpr juce::uint32 scriptStep = 2;

    std::atomic<juce::uint32> state { 0 };
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (ScriptEngineGuard)
};

} // namespace kobu
