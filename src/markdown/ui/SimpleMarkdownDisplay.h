#pragma once

#include "markdown/ui/MarkdownRenderer.h"
#include "ui/widgets/ScrollbarFader.h"

namespace kobu
{

/** A small component that shows one markdown text: a renderer, a viewport whose vertical
    scroll bar fades in and out, and an inner component that draws the renderer and follows
    its links.

    It scrolls its text inside a fixed size, or with resizeToFit takes the height of its text;
    when the renderer lays out again (a downloaded image arrived) the display follows.

    @code
    SimpleMarkdownDisplay display;
    display.setSize (400, 300);
    display.setText ("# Help\n\nSome text");
    @endcode
*/
class SimpleMarkdownDisplay : public juce::Component,
                              private MarkdownRenderer::Listener
{
public:
    SimpleMarkdownDisplay();
    ~SimpleMarkdownDisplay() override;

    /** Parses the text and lays it out at the current width; with resizeToFit the display then
        takes the text's height.
    */
    void setText (const juce::String& newText);

    /** The height that the display needs to show its whole text at that width, its margins
        included (the renderer remembers the last width it laid out and answers again without
        measuring; a width of 0 gives the height laid out last).
    */
    float getHeightForWidth (float width);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Colour bgColour { 0x00000000 };
    bool resizeToFit = false;
    int margin = 0;

    MarkdownRenderer renderer;

private:
    /** The renderer laid its document out again (an image arrived): size and paint it anew. */
    void markdownParsed (const juce::Result&) override;

    /** Lays the text out at the current width; with resizeToFit the display takes its height. */
    void updateLayout();

    bool settingText = false;

    struct InternalComp : public juce::Component
    {
        explicit InternalComp (SimpleMarkdownDisplay& d) : display (d) {}

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        SimpleMarkdownDisplay& display;
    };

    ViewportWithScrollCallback viewport;
    InternalComp content { *this };
    ScrollbarFader fader;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleMarkdownDisplay)
};

} // namespace kobu
