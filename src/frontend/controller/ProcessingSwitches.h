#pragma once

#include <atomic>

namespace kobu
{

/** The requests and switches that the engine's processing reads on any thread: the request
    that ends every voice, the counted suspension of processing, the soft-bypass switch, the
    playback ratio of the MIDI players, whether scripts are compiled, and whether a stored
    module tree is being built or the instance destroyed. A base of the main controller, which
    sets the last two itself.
*/
class ProcessingSwitches
{
public:
    ProcessingSwitches() = default;
    virtual ~ProcessingSwitches() = default;

    /** True while the instance is being destroyed: removed modules are then deleted at once. */
    bool isBeingDeleted() const noexcept                            { return beingDeleted.load(); }

    /** The soft-bypass switch: on, except while a ScopedSoftBypassDisabler lives. */
    bool isSoftBypassEnabled() const noexcept                       { return softBypassEnabled.load(); }
    void setSoftBypassEnabled (bool shouldBeEnabled) noexcept       { softBypassEnabled.store (shouldBeEnabled); }

    /** Asks the next audio block to end every voice. Any thread. */
    void requestAllNotesOff() noexcept                              { allNotesOffRequested.store (true); }
    bool isAllNotesOffRequested() const noexcept                    { return allNotesOffRequested.load(); }

    /** Clears the request and tells whether it was raised (the audio callback's side). */
    bool takeAllNotesOffRequest() noexcept                          { return allNotesOffRequested.exchange (false); }

    /** Suspends processing (counted: every suspension is resumed once). While suspended,
        the audio callback renders silence.
    */
    void setProcessingSuspended (bool shouldBeSuspended) noexcept;
    bool isProcessingSuspended() const noexcept                     { return processingSuspensions.load() > 0; }

    /** The factor by which every MIDI player multiplies its playback speed: 1 at
        construction, set (unclamped) by the script layer. Any thread.
    */
    double getGlobalPlaybackRatio() const noexcept                  { return globalPlaybackRatio.load (std::memory_order_relaxed); }
    void setGlobalPlaybackRatio (double newRatio) noexcept          { globalPlaybackRatio.store (newRatio, std::memory_order_relaxed); }

    /** True while a stored module tree is being built (see MainController::loadPresetInternal()). */
    bool isBuildingModuleTree() const noexcept                      { return buildingModuleTree.load(); }

    /** Whether the product compiles its scripts; while false, compiling all scripts does nothing. */
    bool isScriptCompilationEnabled() const noexcept                { return scriptCompilationEnabled.load(); }
    void setScriptCompilationEnabled (bool shouldCompile) noexcept  { scriptCompilationEnabled.store (shouldCompile); }

protected:
    std::atomic<bool> beingDeleted { false };
    std::atomic<bool> buildingModuleTree { false };

private:
    std::atomic<bool> softBypassEnabled { true };
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<int> processingSuspensions { 0 };
    std::atomic<double> globalPlaybackRatio { 1.0 };
    std::atomic<bool> scriptCompilationEnabled { true };

    ProcessingSwitches (const ProcessingSwitches&) = delete;
    ProcessingSwitches& operator= (const ProcessingSwitches&) = delete;
};

} // namespace kobu
