#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class ObjectWithValueTree;
class ParameterSourceObject;

/** The base of the extra editors that the graph shows inside a node's box.

    The component that hosts an editor calls initialise() once after construction with the
    node, so that the editor can bind itself to the node's tree.

    Editors read their node's parameter values through the nearest enclosing
    ParameterSourceObject (the node's component in the graph) and draw their node-coloured
    parts in the colour that component sets under nodeColourId.
*/
class VantraExtraComponentBase : public juce::Component
{
public:
    /** The colour id under which a node's component gives the node colour to its editors. */
    static constexpr int nodeColourId = 0x8b3e4b;

    /** What editors draw in when the node has no colour (a fully transparent one). */
    static constexpr juce::uint32 defaultNodeColour = 0xffaaaaaa;

    VantraExtraComponentBase() = default;
    ~VantraExtraComponentBase() override = default;

    /** Binds the editor to its node's data; the default binds nothing. */
    virtual void initialise (ObjectWithValueTree* node)     { juce::ignoreUnused (node); }

    /** The first ParameterSourceObject among the parents of the component (not the
        component itself), or null.
    */
    static ParameterSourceObject* findParameterSource (const juce::Component& c);

    /** The colour set under nodeColourId on the component or its nearest parent that has
        one; defaultNodeColour when none does or the colour is fully transparent.
    */
    static juce::Colour getNodeColour (const juce::Component& c);

    /** Equal square cells from left to right, one per parameter or output of an editor (the
        circles of the comparison and logic-operator editors, the dots of the branch editor).

        Each cell gets a slice of the editor's whole width divided by numCells (integer
        division), limited to what is left of the area, and its square of the given side is
        centred in that slice and in the area's height. The area defaults to the editor's
        local bounds (also when it has no positive width or height). A side that is not
        positive gives no cells. On a 256 x 60 editor three cells of side 16 lie at x 34.5,
        119.5 and 204.5, y 22.
    */
    static juce::Array<juce::Rectangle<float>> createCellLayout (const VantraExtraComponentBase& editor, int numCells,
                                                                 float side, juce::Rectangle<float> area = {});

private:
    JUCE_DECLARE_NON_COPYABLE (VantraExtraComponentBase)
};

} // namespace vantra
