#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** Makes scroll bars unobtrusive: the registered bars turn opaque while the user scrolls and
    fade, together, to a faint alpha half a second after the scrolling stopped.

    Every registered bar gets the fader's look-and-feel, a translucent white pill on a
    transparent background, so that the bar's alpha shows and hides the whole bar. Remove a
    bar's look-and-feel (or delete the bar) before the fader goes.
*/
class ScrollbarFader : public juce::Timer,
                       public juce::ScrollBar::Listener
{
public:
    /** The thumb: white at alpha 0x4c idle, 0x66 hovered, 0x80 pressed, as a pill inset by 4
        pixels (2 pixels when the thumb rectangle is at most 10 pixels wide).
    */
    class Laf : public juce::LookAndFeel_V4
    {
    public:
        Laf() = default;
        ~Laf() override = default;

        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                            bool isMouseOver, bool isMouseDown) override;

        /** Fills the bar behind the thumb; transparent unless an owner sets it. */
        juce::Colour backgroundColour { 0x00000000 };
    };

    ScrollbarFader() = default;
    ~ScrollbarFader() override;

    /** Listens to the bar and gives it the fader's look-and-feel; the bar keeps its alpha.
        A bar added twice is listed twice.
    */
    void addScrollBarToFade (juce::ScrollBar& scrollBar);

    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;
    void timerCallback() override;

    /** The alpha a bar is faded to and stays at until the next movement. */
    static constexpr float fadedAlpha = 0.1f;

    /** Half a second after the last movement the fade starts. */
    static constexpr int fadeDelayMilliseconds = 500;

    /** The fade steps (0.05 of alpha each). */
    static constexpr int fadeStepMilliseconds = 30;

    Laf laf;

private:
    bool fading = false;
    juce::Array<juce::Component::SafePointer<juce::ScrollBar>> scrollBars;

    JUCE_DECLARE_NON_COPYABLE (ScrollbarFader)
};

} // namespace kobu
