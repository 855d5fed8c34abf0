#pragma once

// What a component asks to repaint, headless: the areas it invalidates and the pixels that a
// change really alters.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kobu::test
{

/** Set as a component's cached image, it is told every repaint the component asks for
    (instead of the parent or a window). The component owns it.
*/
struct RepaintRecorder : public juce::CachedComponentImage
{
    /** A recorder set on the component, with the repaint that setting it asks for forgotten. */
    static RepaintRecorder& attachTo (juce::Component& c)
    {
        auto* r = new RepaintRecorder();
        c.setCachedComponentImage (r);
        r->clear();
        return *r;
    }

    void clear()                                                    { areas.clear(); wholeComponent = false; }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override                                   { wholeComponent = true; return false; }
    bool invalidate (const juce::Rectangle<int>& area) override     { areas.add (area); return false; }
    void releaseResources() override {}

    /** The number of pixels of the bounds that the areas cover. */
    int coveredPixels (juce::Rectangle<int> bounds) const
    {
        juce::RectangleList<int> inside (areas);
        inside.clipTo (bounds);
        int n = 0;

        for (const auto& r : inside)
            n += r.getWidth() * r.getHeight();

        return n;
    }

    juce::RectangleList<int> areas;
    bool wholeComponent = false;
};

/** The pixels in which two images of the same size differ. */
inline std::vector<juce::Point<int>> changedPixels (const juce::Image& before, const juce::Image& after)
{
    std::vector<juce::Point<int>> changed;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                changed.push_back ({ x, y });

    return changed;
}

} // namespace kobu::test
