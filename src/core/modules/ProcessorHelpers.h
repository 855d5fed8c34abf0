#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

#include "core/modules/Processor.h"

namespace kobu
{

/** Services on whole module trees: collecting modules, searching them by id, finding parents,
    making unique ids, and exporting and importing a module's state as text.

    The searches take the main controller's IteratorLock only while they collect weak
    references to the modules, then work on the collected list and pass over modules that have
    died meanwhile. The collectors themselves take no lock: their callers keep the tree from
    changing during the walk.
*/
struct ProcessorHelpers
{
    using ProcessorList = juce::Array<juce::WeakReference<Processor>>;

    /** A stored attribute as a whole number, truncated as a cast would: a non-finite value (a
        damaged state) gives 0 and a huge one the nearest int, so the conversion is never
        undefined. Safe on the audio thread.
    */
    static int attributeToInt (float value) noexcept
    {
        return std::isfinite (value) ? (int) juce::jlimit (-2147483520.0f, 2147483520.0f, value) : 0;
    }

    /** The ids with which interface controls bind to the special parameters of a module. */
    static const juce::Identifier& getBypassParameterId();
    static const juce::Identifier& getEnabledParameterId();
    static const juce::Identifier& getIntensityParameterId();

    /** The indexes of the special parameters. */
    enum SpecialParameterIndex
    {
        NoParameter = -1,
        IntensityParameter = -2,
        BypassParameter = -3,
        EnabledParameter = -4
    };

    //==============================================================================
    /** Appends the root and all its descendants, depth first (a module before its children,
        children in index order). The list is appended to, never cleared.
    */
    static void collectAllProcessors (ProcessorList& list, Processor* root);

    /** Appends the root and every descendant that is of the class (subclasses count), in the
        same order as collectAllProcessors().
    */
    template <typename ProcessorType>
    static void collectAllOfType (ProcessorList& list, Processor* root)
    {
        if (root == nullptr)
            return;

        if (dynamic_cast<ProcessorType*> (root) != nullptr)
            list.add (root);

        for (int i = 0; i < root->getNumChildProcessors(); ++i)
            collectAllOfType<ProcessorType> (list, root->getChildProcessor (i));
    }

    /** Collects the subtree of the root under the main controller's IteratorLock. */
    static ProcessorList collectUnderIteratorLock (Processor* root);

    /** Append the root and every descendant (same order as collectAllProcessors()) that
        hosts a swappable unit (HotswappableProcessor: the hosts of compiled networks and the
        effect slots), or that is a runtime-target holder (the hosts of compiled networks).
    */
    static void collectHardcodedSwappableEffects (ProcessorList& list, Processor* root);
    static void collectRuntimeTargetHolders (ProcessorList& list, Processor* root);

    /** Appends, in the same order, every module with timers that follow the host's
        suspension of the interface (SuspendableTimer::Manager).
    */
    static void collectSuspendableTimerManagers (ProcessorList& list, Processor* root);

    //==============================================================================
    /** The root itself when its id matches, else the first module of its subtree (depth
        first) whose id equals the id exactly; null when there is none.
    */
    static Processor* getFirstProcessorWithId (Processor* root, const juce::String& id);

    /** The module that has the module among its direct children: the cached parent when there
        is one, else the result of a walk over the main controller's tree. The root of the tree
        has no parent.

        With getOwnerSynth, the sound generator the module belongs to instead: the first sound
        generator above it through the cached parents; without a whole chain of cached parents,
        for a sound generator the first chain of the tree that holds it, and for any other
        module the last sound generator before it in the tree's order.
    */
    static Processor* findParentProcessor (Processor* p, bool getOwnerSynth = false);

    /** An id for a new module: the base name (the module's id when empty), stripped of its
        trailing number, followed by the number of modules of the tree, up to and including the
        module, whose stripped id equals it. "LFO" for the third LFO gives "LFO3". The root of
        the tree keeps its id. The base name is emptied.
    */
    static juce::String createUniqueProcessorId (Processor* p, juce::String& baseName);

    //==============================================================================
    /** The module's state tree, gzip-compressed and written as base-64 text. With onlyContent,
        only the control values of the module's interface (any module with interface controls,
        InterfaceContentHolder::exportInterfaceValues(): every script processor); the empty
        text for any other module.
    */
    static juce::String exportStateAsBase64 (const Processor* p, bool onlyContent = false);

    /** Restores the module from a text made by exportStateAsBase64(). The module keeps its own
        id. A text that does not decode to a state tree leaves the module unchanged and gives
        false. With onlyContent only the control values of the module's interface are restored
        (false for a module without one).
    */
    static bool restoreStateFromBase64 (Processor* p, const juce::String& base64State, bool onlyContent = false);

    /** Decodes a base-64 state text into its tree; an invalid tree when the text is not one.
        Every size that the text claims is checked before anything is allocated for it.
    */
    static juce::ValueTree decodeStateFromBase64 (const juce::String& base64State);

    //==============================================================================
    /** "Bypass", "Enabled", "Intensity" for a modulator, then the id of each of the module's
        attributes in index order.
    */
    static juce::Array<juce::Identifier> getAllParameterIds (const Processor* p);

    /** -3 for "Bypass", -4 for "Enabled", -2 for "Intensity", else the index of the
        attribute with the id; -1 when there is none.
    */
    static int getParameterIndexForId (const Processor* p, const juce::Identifier& id);

    /** Sets the main controller's pending all-notes-off request: the next audio block starts
        with one all-notes-off. Lock-free.
    */
    static void requestAllNotesOff (MainController* mc) noexcept;

    /** Runs a voice host's reset of every voice where the audio thread cannot meet it: at once
        on the audio thread (a network that ends every voice while it renders) or while no
        audio runs; from any other thread (an editor's reset button) on the sample-loading
        thread, with the voices killed. The function gets the host (it is not called once the
        host is gone).
    */
    static void resetAllVoicesAwayFromTheAudio (Processor* host, const std::function<void (Processor&)>& resetAll);

    /** The main controller's interface updater, or null without a controller. */
    static PooledUIUpdater* getGlobalUIUpdater (MainController* mc) noexcept;

    /** The root of the main controller's module tree, or null without a controller. */
    static Processor* getMainSynthChain (MainController* mc) noexcept;

    /** True while the main controller is being destroyed; false without a controller. */
    static bool isBeingDeleted (MainController* mc) noexcept;
};

//==============================================================================
/** Small signal helpers of the modules. */
struct DspHelpers
{
    /** -90 dB: the silence floor of effect suspension and of meters. */
    static constexpr float silenceThreshold = 3.1622778e-5f;

    /** True when no examined sample has a magnitude above silenceThreshold (-90 dB).

        A one-channel block examines its channel; more channels are taken in pairs (0 and 1,
        2 and 3, ...), an odd last channel is not examined. No channel or no sample counts as
        silent. Allocation-free; stops at the first loud sample.
    */
    static bool isSilent (const float* const* channels, int numSamples, int numChannels) noexcept;
};

} // namespace kobu
