#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra::control
{

/** The drawing that the control nodes' displays share: the dark panel with its outline, the
    rounded box behind a pair of inputs, and transfer curves (the whole curve dashed, the
    stretch that belongs to the current input solid), which keep their thickness in physical
    pixels on every display scale.
*/
struct NodeEditorPainter
{
    static constexpr juce::uint32 panelColour = 0xff262626;
    static constexpr juce::uint32 outlineColour = 0xff060609;

    /** The rectangle less d on every side, never below 0 in size. */
    static juce::Rectangle<float> reduced (juce::Rectangle<float> r, float d) noexcept;

    /** Fills the area in the panel colour and outlines it, 1 unit thick. */
    static void fillPanel (juce::Graphics& g, juce::Rectangle<float> area);

    /** A rounded box (corners half its smaller side) in the panel colour, outlined inside
        by half a unit.
    */
    static void fillRoundedBox (juce::Graphics& g, juce::Rectangle<float> box);

    /** The faint grid of a curve display: the centre lines and the outline of the area less
        5, one physical pixel wide.
    */
    static void paintGrid (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> area);

    /** The outline of the whole curve dashed: 2 physical pixels thick, dashes and gaps of 4
        (pixelSize is one physical pixel in the component's units).
    */
    static void createDashedCurve (juce::Path& dest, const juce::Path& fullPath, float pixelSize);

    /** Fills the dashed outline of the whole curve and strokes the value's stretch solid (4
        physical pixels), in the colour set on the context.
    */
    static void paintCurves (juce::Graphics& g, const juce::Path& dashedOutline, const juce::Path& valuePath);

    /** Maps the path by its own bounds onto the target, x and y stretched independently
        (nothing for a path without extent).
    */
    static void stretchInto (juce::Path& p, juce::Rectangle<float> target);

    /** Scales the path into the target keeping its proportions, centred; a path or target
        with a bound that is no finite number stays as it is.
    */
    static void scaleInto (juce::Path& p, juce::Rectangle<float> target);

    /** The two inputs and the result of a logic editor (comparison, logic operator): a
        rounded box around the first two cells, the outline of a circle in each of the three
        cells and the operator's symbol centred between the inputs, in white (alpha 0xe6,
        which stays set for the dots the editor fills next).
    */
    static void paintInputPair (juce::Graphics& g, const juce::Array<juce::Rectangle<float>>& cells, const juce::String& symbol);

    /** The code font ("Menlo", here its monospaced stand-in) at the height. */
    static juce::Font getCodeFont (float height);
};

} // namespace vantra::control
