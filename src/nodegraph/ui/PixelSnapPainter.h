#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** Draws hairlines of one physical pixel that sit on the physical pixel grid, however the
    component is zoomed (its transforms and those of its parents) and whatever the display
    scale: lines of a grid that stay crisp.

    Built for one paint call from the graphics context and the component being painted.
    Coordinates are snapped in the top-level component's space to multiples of q = a / f (a:
    the component's zoom, f: the context's physical pixel scale), and lines are p = 1 / f
    thick (1 when f is 0).
*/
class PixelSnapPainter
{
public:
    PixelSnapPainter (juce::Graphics& g, const juce::Component& c);

    /** A line at y from x1 to x2, one physical pixel high. */
    void drawHorizontalLine (float y, float x1, float x2);

    /** A line at x from y1 to y2, one physical pixel wide. */
    void drawVerticalLine (float x, float y1, float y2);

    /** A rectangle's outline, one physical pixel thick (1 unit, unsnapped, when snapping
        gives no number).
    */
    void drawRect (juce::Rectangle<float> r);

    /** The product over the component and its parents of (|m00| + |m11|) / 2 of each one's own
        transform.
    */
    static float getApproximateScale (const juce::Component& c);

    /** The size of one physical pixel in the context's units (1 when the scale is 0). */
    static float getPhysicalPixelSize (juce::Graphics& g);

    float getLineThickness() const noexcept                 { return p; }

private:
    juce::Point<float> snap (juce::Point<float> local) const;

    juce::Graphics& g;
    const juce::Component& component;
    const juce::Component* topLevel;
    float p = 1.0f, q = 1.0f;
};

} // namespace vantra
