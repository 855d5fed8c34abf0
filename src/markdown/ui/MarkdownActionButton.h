#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** "$[text](link)": a button drawn in the parser's style (the link background, darkened while
    hovered and again while pressed, and the caption in the body font and text colour), at most
    200 wide and as high as the body font plus 20; its click is posted and finds out whether the
    element still exists when it arrives. Buttons take no part in a search.
*/
class MarkdownParser::ActionButton : public Element,
                                     private juce::Button::Listener
{
public:
    ActionButton (MarkdownParser* p, int line, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    /** The button's look: the parser's style, read at every paint. */
    struct ButtonLookAndFeel : public juce::LookAndFeel_V3
    {
        explicit ButtonLookAndFeel (MarkdownParser* p) : parent (p) {}

        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool highlighted, bool down) override;

        MarkdownParser* parent;
    };

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float) override;
    float getTopMargin() override                           { return 20.0f; }
    juce::Component* createComponent (int maxWidth) override;
    void searchInContent (const juce::String&) override     {}
    juce::String getTextToCopy() const override             { return text; }

    juce::String text;
    MarkdownLink url;

private:
    void buttonClicked (juce::Button*) override;

    /** The height of the body font at the style's size, truncated, plus 20. */
    int getButtonHeight() const;

    ButtonLookAndFeel laf;
    std::unique_ptr<juce::TextButton> button;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionButton)
};

} // namespace kobu
