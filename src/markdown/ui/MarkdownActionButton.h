#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** "$[text](link)": a button; its click is posted and finds out whether the element still
    exists when it arrives.
*/
class MarkdownParser::ActionButton : public Element,
                                     private juce::Button::Listener
{
public:
    ActionButton (MarkdownParser* p, int line, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float) override                { return 38.0f; }
    float getTopMargin() override                           { return 20.0f; }
    juce::Component* createComponent (int maxWidth) override;
    juce::String getTextToCopy() const override             { return text; }

    juce::String text;
    MarkdownLink url;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::TextButton> button;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionButton)
};

} // namespace kobu
