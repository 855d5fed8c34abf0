#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A strip inside the editor that shows the tooltip of the component under the mouse, in
    place of a floating tooltip window.

    Every 30 ms it looks at the component under the main mouse pointer: when that lies inside
    the bar's modal base window (the editor) and has a tooltip, the bar shows it at once.
    When the mouse leaves it (or rests on a component without tooltip), the text stays for
    a while, fades out in its last ticks and is gone on the 32nd tick, about 960 ms later.
    A bar outside a modal base window never shows anything.

    Colours: backgroundColourId, iconColourId, textColourId. Mouse presses pass through it.
    Message thread only.
*/
class TooltipBar : public juce::Component,
                   public juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColour = 256,
        iconColour = 1,
        textColour = 16
    };

    /** Drawing of the bar, implemented by a look-and-feel. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** Draws the bar with its text; alpha is 3 while shown and falls to 0 while fading. */
        virtual void drawTooltipBar (juce::Graphics& g, TooltipBar& bar, const juce::String& text, float alpha) = 0;
    };

    /** A filled background, an information icon and the text, every colour faded by the bar's
        alpha (limited to opaque, so the fade is only seen in the last third).
    */
    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
        DefaultLookAndFeel();
        void drawTooltipBar (juce::Graphics& g, TooltipBar& bar, const juce::String& text, float alpha) override;

        juce::Path icon;
    };

    TooltipBar();
    ~TooltipBar() override;

    //==============================================================================
    void setFont (const juce::Font& newFont)                        { font = newFont; repaint(); }
    const juce::Font& getFont() const noexcept                      { return font; }

    void setShowInfoIcon (bool shouldShowIcon)                      { showIcon = shouldShowIcon; repaint(); }
    bool isShowingInfoIcon() const noexcept                         { return showIcon; }

    const juce::String& getCurrentText() const noexcept             { return text; }
    float getCurrentAlpha() const noexcept                          { return alpha; }
    bool isFading() const noexcept                                  { return fading; }

    /** One tick of the bar as if the mouse were over the given component (may be null). */
    void update (juce::Component* componentUnderMouse);

    //==============================================================================
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** The x position at which the text starts. */
    int getTextX() const noexcept                                   { return showIcon ? 28 : 4; }

    static constexpr int refreshIntervalMs = 30;

private:
    void fadeStep();

    DefaultLookAndFeel defaultLookAndFeel;
    juce::Font font;
    float alpha = 0.0f;
    bool showIcon = true;
    bool fading = false;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipBar)
};

} // namespace kobu
