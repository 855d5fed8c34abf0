#pragma once

#include "core/modules/ProcessorHelpers.h"

namespace kobu
{

/** Walks over the module tree for the preset services, from whatever thread they run on.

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
};

} // namespace kobu
