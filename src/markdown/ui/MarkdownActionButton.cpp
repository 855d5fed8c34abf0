#include "markdown/ui/MarkdownActionButton.h"

namespace kobu
{

//==============================================================================
MarkdownParser::ActionButton::ActionButton (MarkdownParser* p, int line, const juce::String& t, const juce::String& u)
    : Element (p, line), text (t), url ({}, u), laf (p)
{
    hyperLinks.clearQuick();
}

MarkdownParser::ActionButton::~ActionButton()
{
    masterReference.clear();

    // The button goes before the look-and-feel it uses.
    button = nullptr;
}

int MarkdownParser::ActionButton::getButtonHeight() const
{
    if (parent == nullptr)
        return 38;

    const auto& s = parent->getStyleData();
    return (int) s.font.withHeight (s.fontSize).getHeight() + 20;
}

float MarkdownParser::ActionButton::getHeightForWidth (float)
{
    return (float) getButtonHeight();
}

juce::Component* MarkdownParser::ActionButton::createComponent (int maxWidth)
{
    if (button == nullptr)
    {
        button = std::make_unique<juce::TextButton> (text);
        button->setButtonText (text);
        button->addListener (this);
        button->setLookAndFeel (&laf);
    }

    button->setSize (juce::jmin (maxWidth, 200), getButtonHeight());
    return button.get();
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour&,
                                                                            bool highlighted, bool down)
{
    g.setColour (parent != nullptr ? parent->getStyleData().linkBgColour : juce::Colours::transparentBlack);
    g.fillRect (g.getClipBounds());

    g.setColour (juce::Colour (0x1a000000));

    if (highlighted)
        g.fillRect (g.getClipBounds());

    if (down)
        g.fillRect (g.getClipBounds());
}

void MarkdownParser::ActionButton::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    if (parent == nullptr)
        return;

    const auto& s = parent->getStyleData();
    g.setFont (s.font.withHeight (s.fontSize));
    g.setColour (s.textColour);
    g.drawText (b.getButtonText(), 0, 0, b.getWidth(), b.getHeight(), juce::Justification::centred, true);
}

void MarkdownParser::ActionButton::buttonClicked (juce::Button*)
{
    // The click is handled after the current event: a parse in between may delete this element,
    // which the weak reference notices.
    juce::WeakReference<ActionButton> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* b = safeThis.get())
            if (b->parent != nullptr && b->url.isValid())
                b->parent->gotoLink (b->url);
    });
}

} // namespace kobu
