/*
 * One atomic word holds both sides: bit 0 marks the audio run and every script run adds 2, so two
 * nested script runs read 4.
 */
#include "scripting/processors/ScriptEngineGuard.h"

namespace kobu
{

bool ScriptEngineGuard::tryEnterAudio() noexcept
{
    auto expected = (juce::uint32) 0;

    // Succeeds only from exactly 0, so a second audio run fails as well.
    if (! state.compare_exchange_strong (expected, audioBit, std::memory_order_acquire))
        return false;

    audioThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    return true;
}

void ScriptEngineGuard::exitAudio() noexcept
{
    // Cleared while the bit is still held, so it cannot wipe the next run's id.
    audioThread.store (nullptr, std::memory_order_relaxed);
    state.fetch_sub (audioBit, std::memory_order_release);
}

void ScriptEngineGuard::enterScript() noexcept
{
    state.fetch_add (scriptStep, std::memory_order_acquire);

    // From now on no audio run starts; one that runs on another thread ends soon.
    const auto self = juce::Thread::getCurrentThreadId();

    while ((state.load (std::memory_order_acquire) & audioBit) != 0
           && audioThread.load (std::memory_order_relaxed) != self)
        juce::Thread::yield();
}

void ScriptEngineGuard::exitScript() noexcept
{
    state.fetch_sub (scriptStep, std::memory_order_release);
}

} // namespace kobu
