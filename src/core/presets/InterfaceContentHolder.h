#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class Processor;

/** A module that owns interface controls of its own: every script processor, whose content
    holds the components its script made.

    The values of its controls travel as a "Content" tree: in the content-only state texts of
    a module (ProcessorHelpers::exportStateAsBase64()), and, for the module that is the front
    interface (FrontInterface), in user presets and the host's state. Code below the script
    layer reaches the controls through this class, so that it need not know which kind of
    script processor it has.
*/
class InterfaceContentHolder
{
public:
    virtual ~InterfaceContentHolder();

    /** The values of the controls that presets store, as a "Content" tree; an invalid tree
        when the module has no content.
    */
    virtual juce::ValueTree exportInterfaceValues() const = 0;

    /** Sets the controls from a "Content" tree (see exportInterfaceValues()); nothing without
        content.
    */
    virtual void restoreInterfaceValues (const juce::ValueTree& contentTree) = 0;

    /** The module as a holder of interface controls, or null when it has none. */
    static InterfaceContentHolder* of (Processor* p);
};

} // namespace kobu
