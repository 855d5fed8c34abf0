#include "multipage/factory/ui/SimpleText.h"

#include "ui/css/CSSRootComponent.h"

namespace kobu::multipage::factory
{

SimpleText::SimpleText (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    auto* display = addTextElement ({}, info["Text"].toString());

    // Rules for the element's ID and "Class" style the text itself.
    wrapContent();
    updateStyleSheetInfo (true);
    setSize (width, display != nullptr ? display->getHeight() : 0);
}

void SimpleText::postInit()
{
    init();

    auto* display = dynamic_cast<SimpleTextDisplay*> (getChildComponent (0));

    if (display == nullptr)
        return;

    const auto text = infoObject["Text"].toString();

    if (text != display->text)
        display->setText (text);
}

} // namespace kobu::multipage::factory
