#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A host parameter of the plug-in as the interface widget bound to the same target sees it.

    A widget that edits a module attribute or a custom automation slot looks through the host's
    parameters for the one of its target (by kind and data index) and tells it whether a macro
    drives the target. The plug-in's parameters implement this; the widgets hold them weakly.
*/
class LinkableHostParameter
{
public:
    virtual ~LinkableHostParameter() = default;

    /** 1 for a custom automation parameter, 2 for a scripted control parameter. */
    virtual int getParameterType() const = 0;

    /** The index of the backing data (a custom automation slot's index). */
    virtual int getDataIndex() const = 0;

    /** Set by the interface widget bound to the same target: false while a macro drives it. */
    virtual void setFreeOfMacroControl (bool isFree) noexcept = 0;

protected:
    /** Drops the widgets' links to the parameter; the implementation calls it first in its
        destructor.
    */
    void clearLinks() noexcept                              { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (LinkableHostParameter)
};

} // namespace kobu
