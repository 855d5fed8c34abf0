// HTML pages: the conversion of markup into element descriptions, the head's CSS and script,
// the element that builds its content from them, and the style sheets it gives its content.

#include "complexdata/ComplexDataBase64.h"
#include "multipage/factory/ui/HtmlElement.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/HtmlParser.h"
#include "support/ReferenceImage.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace htmlElementTests
{
    /** Deep equality of two JSON values, the order of an object's keys aside. */
    bool sameValue (const juce::var& a, const juce::var& b)
    {
        // The kind of the first value picks the branch, and the second must then be of the same
        // kind: an object against an array or a text is unequal, because getDynamicObject() gives
        // null for it.
        if (auto* oa = a.getDynamicObject())
        {
            auto* ob = b.getDynamicObject();

            // With equal sizes, finding each name of one object in the other proves that both hold
            // the same names, so no second pass over the other object is needed: {"a": 1} against
            // {"a": 1, "b": 2} already fails on 1 and 2.
            if (ob == nullptr || oa->getProperties().size() != ob->getProperties().size())
                return false;

            // A missing name reads as a void value, the same as a key that holds null, so
            // hasProperty() has to be asked before the values are compared. Looking up by name is
            // what leaves the order of the keys out.
            for (const auto& p : oa->getProperties())
                if (! ob->hasProperty (p.name) || ! sameValue (p.value, ob->getProperty (p.name)))
                    return false;

            return true;
        }

        if (auto* la = a.getArray())
        {
            auto* lb = b.getArray();

            // Order counts in arrays. Comparing the lengths first keeps the index of the loop
            // below inside both of them.
            if (lb == nullptr || la->size() != lb->size())
                return false;

            for (int i = 0; i < la->size(); ++i)
                if (! sameValue ((*la)[i], (*lb)[i]))
                    return false;

            return true;
        }

        // JUCE writes a bool as "1" or "0", so the text comparison below would take true for the
        // number 1. A bool is therefore equal only to a bool.
        if (a.isBool() || b.isBool())
            return a.isBool() && b.isBool() && (bool) a == (bool) b;

        // A void value reads as empty text, so the kinds are compared along with the text to keep
        // null apart from "". Numbers and strings are compared by text alone: 2 equals "2".
        return a.isVoid() == b.isVoid() && a.isUndefined() == b.isUndefined() && a.toString() == b.toString();
    }

    // The returned value describes the converted elements, while the CSS and the script of the
    // head arrive in the caller's context. The provider may be null.
    juce::var convertText (const juce::String& html, HtmlParser::ParseContext& context,
                           simple_css::StyleSheet::Collection::DataProvider* provider = nullptr)
    {
        juce::XmlDocument document (html);
        const auto xml = document.getDocumentElement();

        // Markup that is not well formed gives a null element. The marker text is neither
        // undefined nor one of the expected descriptions, so a mistyped case fails instead of
        // passing as "no conversion".
        if (xml == nullptr)
            return "<no XML>";

        const HtmlParser::TagTables tables;
        return HtmlParser::convert (tables, provider, context, *xml);
    }

    // Answers an import with a CSS comment that holds the URL, so a test can read from the
    // resulting text where a link was put in. The list keeps the URLs in the order they were asked
    // for.
    struct TextProvider : public simple_css::StyleSheet::Collection::DataProvider
    {
        juce::Font loadFont (const juce::String&, const juce::String&) override    { return {}; }
        juce::String importStyleSheet (const juce::String& url) override             { imports.add (url); return "/*" + url + "*/"; }
        juce::Image loadImage (const juce::String&) override                         { return {}; }

        juce::StringArray imports;
    };

    /** A dialog of one page: a List holding the given elements. */
    struct HtmlDialog
    {
        // Both arguments are pasted in as JSON text. The children are a comma-separated list
        // without brackets, and the extra part has to start with a comma because it follows the
        // "Properties" object, for example: , "GlobalState": {"choice": "Second"}.
        explicit HtmlDialog (const juce::String& pageChildren, const juce::String& extra = {})
            : description (juce::JSON::parse (R"~({"Properties": {"Header": "HTML", "Subtitle": "A page written in HTML"})~" + extra
                                              + R"~(, "Children": [{"Type": "List", "Children": [)~" + pageChildren + "]}]}")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            // Both steps belong to the construction, so a test can look up elements by ID as soon
            // as it has its HtmlDialog.
            dialog->loadStyleFromLayoutData();
            dialog->refreshCurrentPage();
        }

        ~HtmlDialog()
        {
            // The dialog was given the state by reference and has to go first. Without the
            // explicit reset it would be destroyed with the members, which is after shutDown().
            dialog.reset();
            state->shutDown();
        }

        factory::HtmlElement* html (const juce::String& id = "html") const
        {
            // Null stands for an unknown ID as well as for an element of another type, so the
            // tests assert the pointer before they use it.
            return dynamic_cast<factory::HtmlElement*> (dialog->findPageBaseForID (id));
        }

        // The order of these members matters: they are initialised from top to bottom, the state
        // from the description and the dialog from both.
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };

    // The name is given without the dot of the CSS selector: "para" for a rule written as .para.
    bool hasCssClass (juce::Component* c, const juce::String& name)
    {
        for (const auto& s : simple_css::getClassSelectorsFromComponent (c))
            if (s.name == name)
                return true;

        return false;
    }

    // Gives the text colour as hexadecimal ARGB, "ff112233" for #ff112233. The texts in angle
    // brackets can't be mistaken for a colour and show in a failed test which step found nothing.
    juce::String colourOf (juce::Component& c)
    {
        auto* root = simple_css::CSSRootComponent::find (&c);

        if (root == nullptr)
            return "<no root>";

        // The sheet of this component may be cached from an earlier layout; clearing it makes the
        // next call work it out from the rules that apply now.
        root->css.clearCache (&c);
        auto sheet = root->css.getForComponent (&c);
        return sheet != nullptr ? sheet->getColourOrGradient ({}, { "color", {} }, juce::Colours::transparentBlack).colour.toString()
                                : juce::String ("<no sheet>");
    }
}

TEST (MultipageHtmlParser, MarkupBecomesElementDescriptions)
{
    using namespace htmlElementTests;

    // The first row of a table gives its columns and each later row a line of items: the cells a
    // and 1 become "a | 1\n", and the empty row adds no line. Rows inside a tbody are not looked
    // at, so both texts stay empty. Of the text pieces directly in a p the last one wins: " world"
    // replaces "Hello", and the span between them becomes a child.
    const struct { const char* html; const char* expected; } cases[] =
    {
        { R"~(<div id="box" class="big"><p>Hello</p><button onclick="go()">OK</button></div>)~",
          R"~({"Type": "List", "NoLabel": true, "ID": "box", "Class": "big", "Children": [
                {"Type": "MarkdownText", "NoLabel": true, "Text": "Hello"},
                {"Type": "Button", "NoLabel": true, "Code": "go()", "Text": "OK"}]})~" },
        { R"~(<select id="s"><option>A</option><option>B</option></select>)~",
          R"~({"Type": "Choice", "NoLabel": true, "ID": "s", "Items": "A\nB"})~" },
        { R"~(<table><tr><td>Name</td><td>Size</td></tr><tr><td>a</td><td>1</td></tr><tr></tr></table>)~",
          R"~({"Type": "Table", "NoLabel": true, "Columns": "name:Name\nname:Size", "Items": "a | 1\n"})~" },
        { R"~(<table><tbody><tr><td>Name</td></tr></tbody></table>)~",
          R"~({"Type": "Table", "NoLabel": true, "Columns": "", "Items": ""})~" },
        { R"~(<textarea placeholder="Your text"></textarea>)~",
          R"~({"Type": "TextInput", "NoLabel": true, "EmptyText": "Your text", "Multiline": true})~" },
        { R"~(<p>Hello<span>inner</span> world</p>)~",
          R"~({"Type": "MarkdownText", "NoLabel": true, "Text": " world", "Children": [{"Type": "SimpleText", "NoLabel": true, "Text": "inner"}]})~" },
        // "disabled" is the negated truth value of its text; later keys overwrite earlier ones.
        { R"~(<input disabled="true" onclick="a()" onchange="b()"/>)~",
          R"~({"Type": "TextInput", "NoLabel": true, "Enabled": false, "Code": "b()"})~" },
        { R"~(<input disabled="1"/>)~", R"~({"Type": "TextInput", "NoLabel": true, "Enabled": false})~" },
        { R"~(<input disabled="disabled" required="true" autofocus="1"/>)~",
          R"~({"Type": "TextInput", "NoLabel": true, "Enabled": true, "Required": "true", "Autofocus": "1"})~" },
        { R"~(<img src="${logo}" width="20" title="x"/>)~", R"~({"Type": "Image", "NoLabel": true, "Source": "${logo}"})~" },
        // Tags without a conversion go with their subtree; a "li" directly in a div is a tag list.
        { R"~(<div><ul><li>lost</li></ul><li items="a,b"/><b>bold</b></div>)~",
          R"~({"Type": "List", "NoLabel": true, "Children": [{"Type": "TagList", "NoLabel": true, "Items": "a,b"}]})~" },
        { R"~(<html><HEAD><style>p { color: red; }</style></HEAD><Body><span>s</span></Body></html>)~",      // found in any case
          R"~({"Type": "List", "NoLabel": true, "Children": [{"Type": "SimpleText", "NoLabel": true, "Text": "s"}]})~" },
        { R"~(<HTML><body><span>s</span></body></HTML>)~", "undefined" },
        { R"~(<html><head><script>x = 1;</script></head></html>)~", "undefined" },
        { R"~(<ul><li>x</li></ul>)~", "undefined" },
    };

    for (const auto& c : cases)
    {
        // A new context for each case keeps the CSS and script of one page out of the next.
        HtmlParser::ParseContext context;
        const auto result = convertText (c.html, context);
        // JSON has no way to write an undefined value, so the word serves as a marker here.
        // Parsing it as JSON would give void, which sameValue() tells apart from undefined.
        const bool none = juce::String (c.expected) == "undefined";
        const auto expected = none ? juce::var::undefined() : juce::JSON::parse (c.expected);

        EXPECT_TRUE (none ? result.isUndefined() : sameValue (result, expected))
            << c.html << "\n gives " << juce::JSON::toString (result, true);
    }
}

TEST (MultipageHtmlParser, TheHeadGivesItsCssAndScript)
{
    using namespace htmlElementTests;

    HtmlParser::ParseContext context;
    // Both texts start out filled, so a conversion that appended to them would show "old" at the
    // front of the results below.
    context.cssText = "old";
    context.scriptText = "old";
    TextProvider provider;

    // The "rel" of a link decides where its text goes: "stylesheet" adds to the CSS, the other
    // value to the script. Pieces are joined in document order, which puts the imported sheet
    // between the two styles. The second style holds a nested tag whose text counts too: .b and {
    // color: blue; } join to one rule.
    const auto result = convertText (R"~(<html><head><style>.a { color: red; }</style><script>var x = 1;</script>
                                         <link rel="stylesheet" href="${sheet}"/><link rel="other" href="${code}"/>
                                         <style>.b <i>{ color: blue; }</i></style><meta name="x"/></head><body/></html>)~",
                                     context, &provider);

    EXPECT_EQ (result["Type"].toString(), "List");
    EXPECT_EQ (context.cssText, ".a { color: red; }/*${sheet}*/.b { color: blue; }") << "the whole text of each style, the previous text dropped";
    EXPECT_EQ (context.scriptText, "var x = 1;/*${code}*/");
    // The provider receives each address as it is written in the markup, with the ${...} reference
    // still in it, so resolving that is the provider's work.
    EXPECT_EQ (provider.imports, juce::StringArray ({ "${sheet}", "${code}" }));

    // Without a provider the links add nothing.
    HtmlParser::ParseContext plain;
    (void) convertText (R"~(<html><head><link rel="stylesheet" href="x.css"/></head></html>)~", plain);
    EXPECT_TRUE (plain.cssText.isEmpty());
}

TEST (MultipageHtmlParser, ComponentStyleSheetsReplaceTheirEntryAndDropDeadOnes)
{
    // The same selector with two colours gives two collections that can be told apart, which the
    // replacement below depends on.
    simple_css::Parser first (".x { color: red; }"), second (".x { color: blue; }");
    ASSERT_TRUE (first.parse().wasOk());
    ASSERT_TRUE (second.parse().wasOk());
    const auto a = first.createStyleSheets();
    const auto b = second.createStyleSheets();

    simple_css::StyleSheet::Collection collection;
    // Held by a pointer so that it can be destroyed in the middle of the test, while the
    // collection still has an entry for it.
    auto gone = std::make_unique<juce::Component>();
    juce::Component kept, added;

    // The component that will die is added first, so its entry has index 0 and the one of "kept"
    // index 1. Dropping the dead entry then moves the live one while it is being looked for.
    collection.addCollectionForComponent (gone.get(), a);
    collection.addCollectionForComponent (&kept, a);
    ASSERT_EQ (collection.scopedLists.size(), 2);

    gone.reset();
    // Two entries become one: the dead one is dropped, and the one of "kept" is replaced, not
    // joined by a second.
    collection.addCollectionForComponent (&kept, b);
    ASSERT_EQ (collection.scopedLists.size(), 1) << "the dead entry before the component's own one is dropped";
    EXPECT_EQ (collection.scopedLists[0].first.get(), &kept);
    EXPECT_EQ (collection.scopedLists[0].second.getFirst().get(), b.list.getFirst().get()) << "the sheets are shared, not copied";

    // A component without an entry gets a new one, 1 + 1 = 2. The first collection can be handed
    // in again, since a collection is not tied to one component.
    collection.addCollectionForComponent (&added, a);
    EXPECT_EQ (collection.scopedLists.size(), 2);
}

TEST (MultipageHtmlElement, BuildsItsContentWithTheHeadsCssAndScript)
{
    using namespace htmlElementTests;

    // The script runs before the content is built: it finds no element "box" yet. The CSS
    // applies inside the element only: the text outside it with the same class keeps its colour.
    HtmlDialog d (R"~({"Type": "SimpleText", "ID": "outside", "Class": "para", "Text": "outside"},
                      {"Type": "HtmlElement", "ID": "html", "Code": "<html><head><style>.big .para { color: #ff112233; }</style><style>.para { color: #ff445566; } .ok { color: #ff778899; }</style><script>state.runs = (state.runs || 0) + 1; state.before = document.getElementById('box') == undefined;</script></head><body><div id=\"box\" class=\"big\"><span class=\"para\">Hello</span><span class=\"ok\">Second</span><button id=\"b\" onclick=\"go()\">OK</button></div></body></html>"})~");

    auto* html = d.html();
    ASSERT_NE (html, nullptr);
    ASSERT_EQ (html->ownedContent.size(), 1);
    // The script counts its own runs in the global state: the first time the property is missing,
    // so (undefined || 0) + 1 gives 1.
    EXPECT_EQ ((int) d.state->getGlobalProperty ("runs"), 1);
    EXPECT_TRUE ((bool) d.state->getGlobalProperty ("before"));
    EXPECT_EQ (d.dialog->getCurrentErrorPage(), nullptr);

    // The id attribute of the markup becomes the ID of the built element, and the dialog finds it
    // like an element from its own description.
    auto* body = d.dialog->findPageBaseForID ("box");
    ASSERT_NE (body, nullptr);
    EXPECT_EQ (body->infoObject["Type"].toString(), "List");

    // Finds the first component of that class in the whole dialog, except for the text outside the
    // HTML element. That one has the class "para" as well, either on the page element or on a
    // child of it, so both places are left out.
    const auto styled = [&] (const juce::String& cls) -> juce::Component*
    {
        juce::Component* found = nullptr;
        callRecursive<juce::Component> (d.dialog.get(), [&] (juce::Component* c)
        {
            if (hasCssClass (c, cls) && c != d.dialog->findPageBaseForID ("outside") && c->getParentComponent() != d.dialog->findPageBaseForID ("outside"))
                found = c;

            return found != nullptr;
        });
        return found;
    };

    ASSERT_NE (styled ("para"), nullptr);
    // Two rules match this text: .big .para and the later .para. The first names two classes and
    // so is more specific than the second, which is why the colour is ff112233 and not ff445566.
    EXPECT_EQ (colourOf (*styled ("para")), "ff112233") << "the head's CSS reaches the built element's descendants";
    ASSERT_NE (styled ("ok"), nullptr);
    EXPECT_EQ (colourOf (*styled ("ok")), "ff778899");

    juce::Component* outside = nullptr;
    // The class may sit on a component inside the page element, so the search goes through its
    // subtree instead of asking the element itself.
    callRecursive<juce::Component> (d.dialog->findPageBaseForID ("outside"), [&] (juce::Component* c)
    {
        if (hasCssClass (c, "para"))
            outside = c;

        return outside != nullptr;
    });
    ASSERT_NE (outside, nullptr);
    // No ancestor of this text has the class "big", so if the rules of the page applied here,
    // .para alone would match and give exactly this colour.
    EXPECT_NE (colourOf (*outside), "ff445566") << "not outside the element";

    // Every run of postInit() adds another copy.
    html->postInit();
    // The new content is added beside the old, which makes two roots. The state outlives the first
    // run, so the script's counter goes on from 1 to 2.
    EXPECT_EQ (html->ownedContent.size(), 2);
    EXPECT_EQ ((int) d.state->getGlobalProperty ("runs"), 2);
}

TEST (MultipageHtmlElement, ErrorsMarkTheElementAndBadMarkupBuildsNothing)
{
    using namespace htmlElementTests;

    // The number is how many content roots get built. An error in the CSS or the script is
    // reported on the element, yet the body is still built. Markup that can't be read, or that
    // converts to no element, builds nothing and reports nothing.
    const struct { const char* code; int content; const char* message; } cases[] =
    {
        { R"~(<html><head><style>p { color red }</style><script>state.ran = true;</script></head><body><p>x</p></body></html>)~", 1, "Expected" },
        { R"~(<html><head><script>undefinedFunction();</script></head><body><p>x</p></body></html>)~", 1, "not a function" },
        { R"~(<div><p>unclosed</div>)~", 0, "" },
        { R"~(<div><p>truncated)~", 0, "" },
        { "", 0, "" },
        { R"~(<ul><li>no conversion</li></ul>)~", 0, "" },
        { R"~(<html><head><script>state.ran = true;</script></head></html>)~", 0, "" },
    };

    for (const auto& c : cases)
    {
        // Building the description as an object leaves it to JSON::toString() to escape the quotes
        // in the markup. The juce::var made from the pointer below takes over the
        // reference-counted object, so it must not be deleted here.
        auto* info = new juce::DynamicObject();
        info->setProperty ("Type", "HtmlElement");
        info->setProperty ("ID", "html");
        info->setProperty ("Code", c.code);

        HtmlDialog d (juce::JSON::toString (juce::var (info)));
        auto* html = d.html();
        ASSERT_NE (html, nullptr) << c.code;
        EXPECT_EQ (html->ownedContent.size(), c.content) << c.code;

        if (juce::String (c.message).isNotEmpty())
        {
            EXPECT_EQ (d.dialog->getCurrentErrorPage(), html) << c.code;
            // Only a part of the message is compared, so the text around it may change without
            // breaking the case.
            EXPECT_TRUE (html->getModalHelpText().contains (c.message)) << c.code << ": " << html->getModalHelpText();
            // A property that was never set is void and not a bool. The script of the CSS case
            // would have stored true here.
            EXPECT_FALSE (d.state->getGlobalProperty ("ran").isBool()) << "no script after a CSS error";
        }
        else
        {
            EXPECT_EQ (d.dialog->getCurrentErrorPage(), nullptr) << c.code;
            EXPECT_TRUE (html->getModalHelpText().isEmpty()) << c.code;
        }
    }
}

TEST (MultipageHtmlElement, CodeAndStyleSheetsFromAssets)
{
    using namespace htmlElementTests;

    // The length is the number of UTF-8 bytes without a terminating zero, so the decoded asset
    // holds the text and nothing after it.
    const auto encode = [] (const juce::String& text)
    {
        return ComplexDataBase64::encode (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    };

    const auto markup = juce::String (R"~(<html><head><link rel="stylesheet" href="${sheet}"/></head><body><div id="fromAsset"><span class="linked">From the asset</span></div></body></html>)~");
    // The references are followed in two steps: "Code" names the asset "page", and the link in the
    // markup of that asset names the asset "sheet". The encoded data holds no quotes, so it can be
    // pasted into the JSON as it is.
    HtmlDialog d (R"~({"Type": "HtmlElement", "ID": "html", "Code": "${page}"})~",
                  R"~(, "Assets": [{"Type": 3, "ID": "page", "Data": ")~" + encode (markup) + R"~("},
                                   {"Type": 4, "ID": "sheet", "Data": ")~" + encode (".linked { color: #ff0a0b0c; }") + R"~("}])~");

    auto* html = d.html();
    ASSERT_NE (html, nullptr);
    EXPECT_EQ (html->ownedContent.size(), 1);
    EXPECT_NE (d.dialog->findPageBaseForID ("fromAsset"), nullptr);

    juce::Component* linked = nullptr;
    callRecursive<juce::Component> (html, [&] (juce::Component* c)
    {
        if (hasCssClass (c, "linked"))
            linked = c;

        return linked != nullptr;
    });

    ASSERT_NE (linked, nullptr);
    EXPECT_EQ (colourOf (*linked), "ff0a0b0c") << "the linked sheet is the stylesheet asset's text";
}

TEST (MultipageHtmlElement, AFontFaceRuleOfThePageUsesItsFontAsset)
{
    using namespace htmlElementTests;

    const juce::File serifFile ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    juce::MemoryBlock font;
    // The test depends on this font being installed under this path and stops here when it can't
    // be read.
    ASSERT_TRUE (serifFile.loadFileAsData (font));

    // The font's data is written with JUCE's own MemoryBlock encoding, unlike the text assets of
    // the test above, which go through ComplexDataBase64. "Fancy" is a name the page makes up; the
    // typeface behind it keeps its own name.
    HtmlDialog d (R"~({"Type": "HtmlElement", "ID": "html", "Code": "<html><head><style>@font-face { font-family: Fancy; src: url('${serif}'); } .fancy { font-family: Fancy; font-size: 20px; }</style></head><body><div id=\"box\"><span class=\"fancy\">Serif</span><span class=\"plain\">Sans</span></div></body></html>"})~",
                  R"~(, "Assets": [{"Type": 2, "ID": "serif", "Data": ")~" + font.toBase64Encoding() + R"~("}])~");

    // When the component or its sheet is missing, the result is a default font, so the comparisons
    // below fail without a null access.
    const auto fontOf = [&] (const juce::String& cls)
    {
        juce::Component* found = nullptr;
        callRecursive<juce::Component> (d.html(), [&] (juce::Component* c)
        {
            if (hasCssClass (c, cls))
                found = c;

            return found != nullptr;
        });

        auto sheet = found != nullptr ? d.dialog->css.getForComponent (found) : nullptr;
        return sheet != nullptr ? sheet->getFont ({}, { 0.0f, 0.0f, 100.0f, 100.0f }) : juce::Font();
    };

    ASSERT_NE (d.html(), nullptr);
    const auto fancy = fontOf ("fancy");
    EXPECT_EQ (fancy.getTypefacePtr()->getName(), "DejaVu Serif") << "the page's own font-face rule";
    EXPECT_FLOAT_EQ (fancy.getHeight(), 20.0f);
    // The counterpart to the check above: were the serif font the default on this machine, the
    // first check would pass without any font-face rule.
    EXPECT_NE (fontOf ("plain").getTypefacePtr()->getName(), "DejaVu Serif");
}

TEST (MultipageHtmlElementImage, APageWrittenInHtml)
{
    using namespace htmlElementTests;

    // The head's sheet styles the card and its parts; the choice shows the stored value.
    HtmlDialog d (R"~({"Type": "HtmlElement", "ID": "html", "Code": "<html><head><style>.card { background: #ff2d3b4d; padding: 12px; gap: 8px; border-radius: 6px; } .note { color: #ffe8c547; } #ok { background: #ff3d8b5a; color: white; }</style></head><body><div class=\"card\"><p>### Welcome\nThis page is written in HTML.</p><span class=\"note\">A plain text line</span><select id=\"choice\"><option>First</option><option>Second</option></select><button id=\"ok\">OK</button></div></body></html>"})~",
                  R"~(, "GlobalState": {"choice": "Second"})~");

    auto* html = d.html();
    ASSERT_NE (html, nullptr);
    ASSERT_EQ (html->ownedContent.size(), 1);
    // The picture covers the whole dialog with its header, so a change to the dialog's own look
    // also shows up here, not only one to the HTML element.
    EXPECT_MATCHES_REFERENCE_IMAGES (*d.dialog, "html-page");
}

} // namespace kobu::multipage::test
