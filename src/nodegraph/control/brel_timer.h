#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/OptionalBrelSource.h"
#include "nodegraph/core/PolyData.h"

namespace vantra::control
{

/** The run-time logic of the interpreted timer node: the text node property "Mode" chooses
    what a tick produces.

    | index | "Mode"   | value of a tick                                             |
    |-------|----------|-------------------------------------------------------------|
    | 0     | "Ping"   | 1                                                           |
    | 1     | "Toggle" | the voice's toggle state after flipping it (0, 1, 0 ...)   |
    | 2     | "Random" | the next value of JUCE's shared random generator, in [0, 1) |
    | 3     | "Custom" | 0 (there is no user code to run)                            |
    | -1    | other    | 0                                                           |

    The mode text is compared exactly. A change of mode clears the errors the network keeps
    for the node; switching to "Toggle" restarts the toggle of the voices in scope at 0.
    The toggle states exist for 256 voices whatever the voice count of the node.

    As a source that could take user code it is the "timer" type, takes code, starts from an
    empty text and has a tester without callbacks; attach() binds it to a node as initialise()
    does.
*/
class brel_timer : public OptionalBrelSource
{
public:
    enum Mode { Ping = 0, Toggle, Random, Custom, numModes };

    brel_timer();
    ~brel_timer() override;

    static const juce::StringArray& getModeNames();

    /** Binds "Mode" to the node (an ObjectWithValueTree) and applies the stored mode. */
    void initialise (void* node);

    void prepare (const PrepareSpecs& specs) noexcept   { toggles.prepare (specs); }

    /** A "Toggle" logic starts again at 0 for the voices in scope. */
    void reset() noexcept;

    double tickValue() noexcept;

    /** Applies a mode text (what a change of "Mode" does). */
    void setMode (const juce::String& modeText);

    std::unique_ptr<BrelTestBase> makeTester() const override;
    void attach (NodeBase* node) override;
    juce::Identifier typeId() const override;
    bool acceptsCode() const override                   { return true; }

    int getModeIndex() const noexcept                   { return modeIndex; }
    double getToggleState (int voice) noexcept          { return toggles[voice]; }

private:
    void resetToggles() noexcept                        { toggles.forEach ([] (double& t) { t = 0.0; }); }

    NodePropertyT<juce::String> mode { "Mode", "Ping" };
    int modeIndex = 0;
    PolyData<double, 256> toggles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (brel_timer)
    JUCE_DECLARE_NON_COPYABLE (brel_timer)
};

} // namespace vantra::control

namespace vantra::timer_logic
{

/** The fixed logic of the compiled timers: every tick flips a 0/1 state and produces the new
    state. A reset starts again at 0 and produces 1, which the timer publishes (as the "Toggle"
    mode of the run-time timer does).
*/
template <int NV>
struct toggle
{
    void prepare (const PrepareSpecs& specs) noexcept   { states.prepare (specs); }
    void reset() noexcept                               { states.forEach ([] (double& t) { t = 0.0; }); }

    double tickValue() noexcept
    {
        double last = 0.0;
        states.forEach ([&last] (double& t) { t = 1.0 - t; last = t; });
        return last;
    }

    PolyData<double, NV> states;
};

} // namespace vantra::timer_logic
