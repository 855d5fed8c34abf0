#pragma once

#include "core/modules/ProcessorHelpers.h"

namespace kobu
{

class EngineLocks;

/** Walks over the module tree for the preset services and the main controller's tree-wide
    services, from whatever thread they run on.

    The modules are collected under the IteratorLock. A thread that the lock rules refuse it
    (one that holds the SampleLock, or a host thread that holds the message manager's lock
    while the message thread waits) still gets the list: the host thread takes the mutex
    directly, and a thread that must not wait for it walks the tree as it is.
*/
struct ModuleTreeWalk
{
    /** The root and every module below it, a module before its children. */
    static ProcessorHelpers::ProcessorList collect (Processor* root);

    /** What one of the collectors of ProcessorHelpers appends for the root (the modules of a
        kind, in the same order), collected under the lock in the same way.
    */
    using Collector = void (*) (ProcessorHelpers::ProcessorList&, Processor*);
    static ProcessorHelpers::ProcessorList collect (Processor* root, Collector collector);

    /** The root when its id matches, else the first module below it with the id; null when
        there is none or the id is empty.
    */
    static Processor* findById (Processor* root, const juce::String& id);

    //==============================================================================
    /** After all notes were turned off: every sound generator of the tree (collected under the
        IteratorLock of the locks) keeps its bypass state, and the master effects of its effect
        chain leave any tail phase and follow their own bypass state again.
    */
    static void restoreSynthsAfterAllNotesOff (Processor* root, EngineLocks& locks);

    /** Before the modules of a tree are cleared: no compiled network of theirs follows a
        source any more (the sources of the new tree take over), and none of them waits for a
        rebuild, which would hold back the rebuild of the new tree.
    */
    static void releaseModulesBeforeClear (const ProcessorHelpers::ProcessorList& modules);

    /** Every runtime-target holder of the tree leaves its sources and joins them again, so
        that its network reaches the cables and networks that a new tree and its scripts made.
    */
    static void reconnectRuntimeTargets (Processor* root);

    /** Retries the pending connection of every global modulator of the tree. */
    static void connectPendingGlobalModulators (Processor* root);
};

} // namespace kobu
