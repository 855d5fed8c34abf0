#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/smoothers/base.h"

#include <atomic>

namespace vantra::smoothers
{

/** The part of the dynamic smoother that editors see: the "Mode" node property, the last
    target and value, and a flag that advance() sets whenever the value changed (the editor
    clears it).

    The mode names, in the order of their index: "NoSmoothing", "Linear Ramp", "Low Pass". A
    text that is none of them (compared exactly) selects the linear ramp.
*/
class dynamic_base : public base
{
public:
    dynamic_base();
    ~dynamic_base() override;

    /** The smoothed parameter's editor: mode box, drag handle and activity dot (defined on
        the interface side).
    */
    class editor;

    /** The mode names in index order. */
    static const juce::StringArray& getModeNames();

    /** The index of a mode name, or -1 (compared exactly, case-sensitively). */
    static int getModeIndex (const juce::String& name);

    /** The change callback of the mode property. */
    virtual void setMode (const juce::Identifier& id, const juce::var& value)  { (void) id; (void) value; }

    double lastTarget = 0.0;
    NodePropertyT<juce::String> mode;
    std::atomic<int> valueChanged { 0 };
    float lastValue = 0.0f;

protected:
    std::atomic<base*> current { nullptr };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamic_base)
    JUCE_DECLARE_NON_COPYABLE (dynamic_base)
};

} // namespace vantra::smoothers
