#pragma once

#include "nodegraph/parameter/Definition.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace project
{
struct ParameterDisplay;
}

namespace kobu
{

/** The knobs that show the parameters of one loaded network, as the window draws them and the
    host reads them: the one way from a knob's position (0 ... 1) to its parameter's value and
    its text, and back.

    A knob turns through its parameter's range with the range's skew (the range's middle at
    the knob's middle, for a skew that puts it there) and snaps to its step. A parameter's
    label and text come from the product's table of parameter displays
    (project::ParameterDisplay); a parameter the table does not know reads as its id and its
    plain value with two decimals. A parameter that its network does not use, and a knob past
    the network's parameters, has no knob: its text says so ("Not used by Tone") and no text
    sets it.

    @code
    NetworkKnobs knobs ("Gate", node.getParameterList());
    knobs.getText (3, 0.5);                  // "50.0 ms", the gate's release half-way
    knobs.getKnobValueForText (3, "250 ms"); // 1.0, the end of the knob
    @endcode

    Made when a network loads and never changed afterwards: any thread may read it.
*/
class NetworkKnobs : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NetworkKnobs>;

    NetworkKnobs (const juce::String& networkId, const juce::Array<vantra::parameter::Definition>& parameters);
    ~NetworkKnobs() override;

    const juce::String& getNetworkId() const noexcept       { return networkId; }

    /** The number of the network's parameters (a knob past them has no parameter). */
    int getNumParameters() const noexcept                   { return knobs.size(); }

    /** Whether knob `index` has a parameter that its network uses. */
    bool hasKnob (int index) const noexcept;

    /** The word on the knob (empty for a knob without a parameter). */
    juce::String getLabel (int index) const;

    /** The parameter value of a knob position: through the range, its skew and its step. */
    double getParameterValue (int index, double knobValue) const noexcept;

    /** The knob position of a parameter value (the inverse, before the step; a value outside
        the range is at the nearer end).
    */
    double getKnobValue (int index, double parameterValue) const noexcept;

    /** The text of a knob position: its parameter's value with its unit. */
    juce::String getText (int index, double knobValue) const;

    /** The knob position that a text names (limited to 0 ... 1), or nothing for a text that
        names no value of the parameter, or a knob without one.
    */
    std::optional<double> getKnobValueForText (int index, const juce::String& text) const;

private:
    struct Knob
    {
        juce::String id;
        juce::NormalisableRange<double> range;
        const project::ParameterDisplay* display = nullptr;
    };

    const juce::String networkId;
    juce::Array<Knob> knobs;

    JUCE_DECLARE_NON_COPYABLE (NetworkKnobs)
};

} // namespace kobu
