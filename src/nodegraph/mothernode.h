#pragma once

#include <juce_core/juce_core.h>

namespace vantra
{

/** The root of node objects that editors and other parts of a network refer to weakly: a
    juce::WeakReference<mothernode> to a node object reads as null once the object is gone.

    Node objects live inside their wrapper's storage (or as members of a compiled network);
    the weak reference is the only safe way for a component on the message thread to reach
    one.
*/
class mothernode
{
public:
    mothernode() = default;
    virtual ~mothernode()                   { masterReference.clear(); }

    mothernode (const mothernode&) = delete;
    mothernode& operator= (const mothernode&) = delete;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (mothernode)
};

} // namespace vantra
