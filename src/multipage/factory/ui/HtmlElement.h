#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** An element written in a small HTML subset (see HtmlParser) instead of JSON.

    "Code" holds the HTML, or a reference "${id}" to a text asset that holds it. postInit()
    converts it into an element description, applies the CSS of the document's head to the
    elements it builds (through the nearest CSS root's collection), runs the head's script in
    the state's script engine and builds the described element as its content. A CSS or script
    error marks the element as the dialog's error page and shows the message as its help; HTML
    that is not well-formed XML builds nothing.

    @code
    { "Type": "HtmlElement", "Code": "<div id=\"box\"><p>Hello</p></div>" }
    @endcode
*/
class HtmlElement : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "HtmlElement"; }

    HtmlElement (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~HtmlElement() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    /** The elements built from the HTML, one per run of postInit(). */
    juce::OwnedArray<Dialog::PageBase> ownedContent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HtmlElement)
};

} // namespace kobu::multipage::factory
