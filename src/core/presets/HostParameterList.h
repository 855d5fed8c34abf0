#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** The plug-in's host parameters as engine code sees them.

    The plug-in's processor implements it and hands itself to the user preset handler, so that
    scripts can order the host parameters and start and end host gestures without the engine
    knowing the plug-in module. Held by weak reference.
*/
class HostParameterList
{
public:
    /** What a host parameter tells about itself. */
    struct Description
    {
        int type = 0;               // 1 a custom automation slot, 2 an interface control
        int typeIndex = -1;         // the slot's or the control's index
        int parameterIndex = -1;    // the position in the list as it was made
        juce::String name;
        juce::String group;
    };

    /** Below 0 when the first parameter comes first. */
    using Comparator = std::function<int (const Description&, const Description&)>;

    virtual ~HostParameterList()                                { masterReference.clear(); }

    virtual int getNumHostParameters() const = 0;

    /** False when the index names no host parameter of the engine's kinds. */
    virtual bool getHostParameterDescription (int listIndex, Description& description) const = 0;

    /** Starts or ends a host gesture on the first parameter of the type and index, in list
        order. False when there is none.
    */
    virtual bool sendHostParameterGesture (int type, int typeIndex, bool starts) = 0;

    /** The order of the parameters when the list is built next; an empty function orders them
        by their parameter index.
    */
    virtual void setHostParameterComparator (Comparator comparator) = 0;

    /** Tells the host that parameters may read differently now (a knob that shows another
        network's parameter): the host is asked to read their descriptions again. Any thread.
    */
    virtual void parameterTextsChanged()                        {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (HostParameterList)
};

} // namespace kobu
