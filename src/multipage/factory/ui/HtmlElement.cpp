#include "multipage/factory/ui/HtmlElement.h"

#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/Factory.h"
#include "multipage/ui/HtmlParser.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"

namespace kobu::multipage::factory
{

HtmlElement::HtmlElement (Dialog& d, int width, const juce::var& info)
    : Dialog::PageBase (d, width, info)
{
    simple_css::setInlineStyle (this, "width: 100%; height: auto;display:flex;");
}

HtmlElement::~HtmlElement()
{
    for (int i = ownedContent.size(); --i >= 0;)
    {
        removeFlexItem (*ownedContent[i]);
        ownedContent.remove (i);
    }
}

void HtmlElement::postInit()
{
    init();

    auto& state = rootDialog.getState();
    auto code = infoObject["Code"].toString();

    if (code.startsWithChar ('$'))
        code = state.loadText (code, true);

    juce::XmlDocument document (code);
    const auto xml = document.getDocumentElement();

    // JUCE gives an element for some truncated texts without an error: such a text is not a
    // page either.
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return;

    HtmlParser::ParseContext context;
    const auto dataProvider = rootDialog.createDataProvider();
    const HtmlParser::TagTables tables;
    const auto description = HtmlParser::convert (tables, dataProvider.get(), context, *xml);

    simple_css::Parser parser (context.cssText);
    auto result = parser.parse();

    if (result.wasOk())
    {
        context.css = parser.createStyleSheets();
        (void) context.css.performAtRules (dataProvider.get());

        const juce::ScopedLock sl (state.getJavascriptLock());
        result = state.createJavascriptEngine().execute (context.scriptText);
    }

    if (result.failed())
    {
        rootDialog.setCurrentErrorPage (this);
        setModalHelp (result.getErrorMessage());
    }

    if (auto* root = simple_css::CSSRootComponent::find (this))
        root->css.addCollectionForComponent (this, context.css);

    const Factory factory;

    if (auto info = factory.create (description))
    {
        // Before its first layout the element has no width yet: the content is built for the
        // width of the nearest laid-out ancestor (texts take their height from it).
        auto width = getWidth();

        for (auto* p = getParentComponent(); width <= 0 && p != nullptr; p = p->getParentComponent())
            width = p->getWidth();

        if (auto* content = info->create (rootDialog, width))
        {
            ownedContent.add (content);
            addFlexItem (*content);
            content->postInit();
        }
    }
}

} // namespace kobu::multipage::factory
