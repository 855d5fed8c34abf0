#include "markdown/ui/MarkdownActionButton.h"

namespace kobu
{

//==============================================================================
MarkdownParser::ActionButton::ActionButton (MarkdownParser* p, int line, const juce::String& t, const juce::String& u)
    : Element (p, line), text (t), url ({}, u)
{
    hyperLinks.clearQuick();
}

MarkdownParser::ActionButton::~ActionButton()
{
    masterReference.clear();
}

juce::Component* MarkdownParser::ActionButton::createComponent (int)
{
    if (button == nullptr)
    {
        button = std::make_unique<juce::TextButton> (text);
        button->addListener (this);
        button->setSize (juce::jmax (60, juce::roundToInt (juce::Font (15.0f).getStringWidthFloat (text)) + 40), 38);
    }

    return button.get();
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
