#pragma once

#include "frontend/controller/HostSetOrder.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

/** The switches that the automation sources of an instance share: host parameters, MIDI
    automation and macros read and set them on any thread. A base of the main controller.
*/
class AutomationSwitches
{
public:
    AutomationSwitches() = default;
    virtual ~AutomationSwitches() = default;

    /** While false, no host parameter passes a value change on to the host: MIDI automation
        and macros clear it while they apply values, a restored state while it is applied.
    */
    bool areHostNotificationsEnabled() const noexcept               { return hostNotificationsEnabled.load(); }
    void setHostNotificationsEnabled (bool shouldBeEnabled) noexcept { hostNotificationsEnabled.store (shouldBeEnabled); }

    /** True while a script component's control callback runs: host parameters then defer
        every notification to the message thread.

        Callbacks on several threads may overlap, so the callbacks are counted: each one marks
        its start with true and its end with false, and the mark stands while any of them runs
        (an end without a start changes nothing).
    */
    bool isControlCallbackActive() const noexcept                   { return numActiveControlCallbacks.load() > 0; }

    void setControlCallbackActive (bool isActive) noexcept
    {
        if (isActive)
        {
            numActiveControlCallbacks.fetch_add (1);
            return;
        }

        for (auto n = numActiveControlCallbacks.load(); n > 0 && ! numActiveControlCallbacks.compare_exchange_weak (n, n - 1);)
        {
        }
    }

    /** Set while the interface names the macros: a macro restore then keeps their names. */
    bool areFrontendMacrosEnabled() const noexcept                  { return frontendMacrosEnabled.load(); }
    void setFrontendMacrosEnabled (bool shouldBeEnabled) noexcept   { frontendMacrosEnabled.store (shouldBeEnabled); }

    /** While set, a macro keeps only its first target when another one is added. */
    bool isExclusiveMacroMode() const noexcept                      { return exclusiveMacroMode.load(); }
    void setExclusiveMacroMode (bool shouldBeExclusive) noexcept    { exclusiveMacroMode.store (shouldBeExclusive); }

    /** Whether the product uses macro controls: only then do presets carry them. */
    bool areMacroControlsEnabled() const noexcept                   { return macroControlsEnabled.load(); }
    void setMacroControlsEnabled (bool shouldBeEnabled) noexcept    { macroControlsEnabled.store (shouldBeEnabled); }

    /** The blocks that the host has had rendered so far, counted as each ends. A report to
        the host that a wrapper hands over with the next block it renders (the LV2 wrapper's)
        is on its way until then.
    */
    uint64_t getNumRenderedBlocks() const noexcept                  { return renderedBlocks.load(); }
    void countRenderedBlock() noexcept                              { renderedBlocks.fetch_add (1); }

    /** The number (HostSetOrder) taken when a restored state last replaced the instance's
        values, 0 before the first. A control callback that a host's set made before then and
        that waited for the script thread belongs to the values that are gone: it is not run
        (it would give the restored controls' targets what the host had set before).
    */
    uint64_t getStateReplacedAt() const noexcept                    { return stateReplacedAt.load(); }
    void markStateReplaced() noexcept                               { stateReplacedAt.store (HostSetOrder::takeNext()); }

    /** The values that a host set and that wait for the script thread (a host sets them in its
        audio callback, see ScriptedControlAudioParameter), each counted from the moment it is
        taken until the control callback that it runs there has returned. An offline block
        waits for them, so that it plays what they start (MainController::processAudioBlock).
    */
    int getNumHostValuesAwaitingScript() const noexcept             { return hostValuesAwaitingScript.load(); }
    void countHostValueAwaitingScript (bool isAwaiting) noexcept    { hostValuesAwaitingScript.fetch_add (isAwaiting ? 1 : -1); }

    /** The macro slot that waits for a widget to connect to it (learn mode), -1 for none. */
    int getMacroLearnIndex() const noexcept                         { return macroLearnIndex.load(); }
    void setMacroLearnIndex (int newIndex) noexcept                 { macroLearnIndex.store (newIndex); }

    /** The user-interaction mark: set when the user presses a widget bound to a live module
        (a slider, combo box or toggle button); a loaded user preset or module tree clears it.
    */
    bool isChanged() const noexcept                                 { return changed.load(); }
    void setChanged (bool hasChanged) noexcept                      { changed.store (hasChanged); }

private:
    std::atomic<uint64_t> renderedBlocks { 0 };
    std::atomic<uint64_t> stateReplacedAt { 0 };
    std::atomic<int> macroLearnIndex { -1 };
    std::atomic<int> hostValuesAwaitingScript { 0 };
    std::atomic<bool> hostNotificationsEnabled { true };
    std::atomic<int> numActiveControlCallbacks { 0 };
    std::atomic<bool> frontendMacrosEnabled { false };
    std::atomic<bool> exclusiveMacroMode { false };
    std::atomic<bool> macroControlsEnabled { false };
    std::atomic<bool> changed { false };

    AutomationSwitches (const AutomationSwitches&) = delete;
    AutomationSwitches& operator= (const AutomationSwitches&) = delete;
};

} // namespace kobu
