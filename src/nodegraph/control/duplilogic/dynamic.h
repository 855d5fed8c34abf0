#pragma once

#include "nodegraph/NodeProperty.h"

#include <atomic>

namespace vantra::duplilogic
{

/** How the clone cable spreads one input value over the clones of a clone container: the
    node's text property "Mode" chooses one of nine distributions (exact, case-sensitive
    match; a text that is none of them gives 0 to every clone).

    getValue() is a pure function of the mode, the clone index i, the number of clones n, the
    input v and the gamma g:

    - "Spread": the clones spread evenly around 0.5 over the width v (0.5 for one clone); a
      gamma bends the spread towards a sine;
    - "Scale": v × i / (n - 1), raised to the power g + 1 unless g is exactly 1;
    - "Harmonics": v × (i + 1), not clamped;
    - "Random": i / (n - 1) moved by up to ± v at random, clamped to 0 ... 1 (a new random
      number on every call);
    - "Triangle": 1 - v at the edges of the row, 1 in its middle; a gamma rounds the tip;
    - "Fixed": v;
    - "Nyquist": the harmonics v × (i + 1) fade out on a smooth step below 1, over a width
      of 1 - g (1 % from a gamma of 0.99 on);
    - "Ducker": 1 / n (1 for one clone), raised to the power 1 - g;
    - "Toggle": 1 for the clones whose i / n is at most v, else 0.

    The mode index is written by the thread that changes "Mode" and read by the senders as an
    atomic integer.
*/
class dynamic
{
public:
    enum Mode
    {
        Spread = 0,
        Scale,
        Harmonics,
        Random,
        Triangle,
        Fixed,
        Nyquist,
        Ducker,
        Toggle,
        numModes
    };

    /** The clone cable's editor, which plots the distribution (defined on the interface
        side).
    */
    class editor;

    dynamic();
    ~dynamic();

    /** "Spread", "Scale", "Harmonics", "Random", "Triangle", "Fixed", "Nyquist", "Ducker",
        "Toggle".
    */
    static const juce::StringArray& getModeNames();

    /** The value for clone i of n under the mode (0 for an index outside the modes). */
    static double getValue (unsigned int mode, int i, int n, double v, double g) noexcept;

    /** The value for clone i of n under the current mode. */
    double getValue (int i, int n, double v, double g) const noexcept
    {
        return getValue ((unsigned int) getModeIndex(), i, n, v, g);
    }

    /** Binds "Mode" (default "Spread") to the node and applies it at once. */
    void initialise (ObjectWithValueTree* node);

    /** The change callback of "Mode": the index of the text among the mode names, -1 when it
        is none. Nothing is sent; the mode counts from the next send.
    */
    void setMode (const juce::Identifier& id, const juce::var& newValue);

    int getModeIndex() const noexcept                       { return modeIndex.load (std::memory_order_relaxed); }

    NodePropertyT<juce::String>& getModeProperty() noexcept { return mode; }

private:
    NodePropertyT<juce::String> mode { "Mode", "Spread" };
    std::atomic<int> modeIndex { Spread };

    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::duplilogic
