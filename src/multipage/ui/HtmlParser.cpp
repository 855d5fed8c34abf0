/*
 * Converts a tree of HTML elements, read as XML, into nested dynamic objects by recursion.
 * convert() picks the element type from the tag, and convertElement() fills the object and calls
 * convert() again for its child elements. For an "html" root the head is read first, into the
 * ParseContext, and the result is that of the body alone. An element without a type gives
 * undefined, which its parent leaves out of "Children".
 */
#include "multipage/ui/HtmlParser.h"

namespace kobu::multipage
{

namespace htmlParserHelpers
{
    /** The text of a node and all its descendants, concatenated. */
    juce::String getWholeText (const juce::XmlElement& e)
    {
        return e.getAllSubText();
    }

    // Made on the first call rather than at program start, then shared. Identifiers compare by
    // their pooled string, so a check against this one compares no text.
    const juce::Identifier& listType()
    {
        static const juce::Identifier id ("List");
        return id;
    }

    const juce::Identifier& tableType()
    {
        static const juce::Identifier id ("Table");
        return id;
    }

    const juce::Identifier& enabledKey()
    {
        static const juce::Identifier id ("Enabled");
        return id;
    }
}

//==============================================================================================
HtmlParser::TagTables::TagTables()
{
    // The type and key names are made once; only the tables themselves are built per use.
    static const juce::Identifier names[] = {
        "body", "List", "button", "Button", "img", "Image", "div", "List", "select", "Choice",
        "input", "TextInput", "textarea", "TextInput", "p", "MarkdownText", "span", "SimpleText",
        "li", "TagList", "table", "Table"
    };

    // "onclick" and "onchange" share "Code", so an element with both keeps the one written last.
    // "disabled" goes to a key of the opposite meaning, which is why getAttributeValue() negates
    // it.
    static const juce::Identifier attributes[] = {
        "id", "ID", "class", "Class", "style", "Style", "onclick", "Code", "onchange", "Code",
        "src", "Source", "required", "Required", "items", "Items", "disabled", "Enabled",
        "placeholder", "EmptyText", "autofocus", "Autofocus"
    };

    // The flat list holds tag and type in turn, so its 22 names give 11 entries.
    for (size_t i = 0; i + 1 < std::size (names); i += 2)
        tagTypes.add ({ names[i], names[i + 1] });

    for (size_t i = 0; i + 1 < std::size (attributes); i += 2)
        attributeKeys.add ({ attributes[i], attributes[i + 1] });
}

juce::Identifier HtmlParser::TagTables::getType (const juce::String& tag) const
{
    for (const auto& t : tagTypes)
        if (t.first.toString() == tag)
            return t.second;

    return {};
}

juce::Identifier HtmlParser::TagTables::getKey (const juce::String& attribute) const
{
    for (const auto& a : attributeKeys)
        if (a.first.toString() == attribute)
            return a.second;

    return {};
}

//==============================================================================================
juce::var HtmlParser::getAttributeValue (const juce::Identifier& key, const juce::String& text)
{
    // The key decides, not the attribute name. JUCE reads the text "true" as true, so
    // disabled="true" stores false under "Enabled" and disabled="false" stores true.
    if (key == htmlParserHelpers::enabledKey())
        return ! (bool) juce::var (text);

    return text;
}

// Gathers the texts in document order, so that CSS rules keep their order whether they are inline
// or imported. The context's texts are replaced at the end, not extended.
void HtmlParser::readHead (simple_css::StyleSheet::Collection::DataProvider* dataProvider, ParseContext& context,
                           const juce::XmlElement& head)
{
    juce::String css, script;

    for (auto* child : head.getChildIterator())
    {
        const auto tag = child->getTagName();

        if (tag == "style")
        {
            css << htmlParserHelpers::getWholeText (*child);
        }
        else if (tag == "script")
        {
            script << htmlParserHelpers::getWholeText (*child);
        }
        else if (tag == "link")
        {
            const auto rel = child->getStringAttribute ("rel");
            const auto href = child->getStringAttribute ("href");
            const auto text = dataProvider != nullptr ? dataProvider->importStyleSheet (href) : juce::String();

            if (rel == "stylesheet")
                css << text;
            else
                script << text;
        }
    }

    context.cssText = css;
    context.scriptText = script;
    // Rules parsed from an earlier text must not stay beside the new one. This method does not
    // parse cssText itself.
    context.css = {};
}

// Takes the rows as text: a first row of A and B, then rows 1, 2 and 3, 4, give "Columns" as
// "name:A", "name:B" and "Items" as "1 | 2", "3 | 4", one per line.
void HtmlParser::convertTable (juce::DynamicObject& description, const juce::XmlElement& table)
{
    juce::StringArray items, columns;
    int index = 0;

    for (auto* row : table.getChildIterator())
    {
        const bool isHeader = index++ == 0;

        if (row->getTagName() != "tr")
            continue;

        if (isHeader)
        {
            for (auto* cell : row->getChildIterator())
                columns.add ("name:" + htmlParserHelpers::getWholeText (*cell));
        }
        else
        {
            juce::StringArray cells;

            for (auto* cell : row->getChildIterator())
                cells.add (htmlParserHelpers::getWholeText (*cell));

            // An empty cell still adds an empty string, which keeps the cells after it in their
            // columns.
            items.add (cells.joinIntoString (" | "));
        }
    }

    // Replaces an "Items" value that convertElement() may have taken from an attribute.
    description.setProperty ("Items", items.joinIntoString ("\n"));
    description.setProperty ("Columns", columns.joinIntoString ("\n"));
}

juce::var HtmlParser::convert (const TagTables& tables, simple_css::StyleSheet::Collection::DataProvider* dataProvider,
                               ParseContext& context, const juce::XmlElement& element)
{
    if (element.getTagName() == "html")
    {
        // The head has a pass of its own, so the context is filled before the body is converted,
        // whichever comes first.
        for (auto* child : element.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase ("head"))
            {
                readHead (dataProvider, context, *child);
                break;
            }
        }

        // A body found in any case is the document's body (a List), whatever case it has.
        for (auto* child : element.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("body"))
                return convertElement (tables, dataProvider, context, *child, tables.getType ("body"));
    }

    // An "html" element without a body also ends here: its tag has no entry, so the result is
    // undefined even if the head was read.
    return convertElement (tables, dataProvider, context, element, tables.getType (element.getTagName()));
}

// The type is passed in rather than looked up here, so that a "BODY" tag, which the exact lookup
// would miss, still becomes a list.
juce::var HtmlParser::convertElement (const TagTables& tables, simple_css::StyleSheet::Collection::DataProvider* dataProvider,
                                      ParseContext& context, const juce::XmlElement& element, const juce::Identifier& type)
{
    if (type.isNull())
        return juce::var::undefined();

    auto* description = new juce::DynamicObject();
    // The var holds a reference from here on, so the raw pointer stays valid until the return and
    // no path has to delete it.
    juce::var result (description);

    description->setProperty ("Type", type.toString());
    description->setProperty ("NoLabel", true);

    // A list has a "Children" array even when it ends up with no children; other types get one
    // just when a child was converted.
    if (type == htmlParserHelpers::listType())
        description->setProperty ("Children", juce::Array<juce::var>());

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto key = tables.getKey (element.getAttributeName (i));

        if (! key.isNull())
            description->setProperty (key, getAttributeValue (key, element.getAttributeValue (i)));
    }

    // Rows and cells have no element types of their own, so a table must not reach the child loop
    // below.
    if (type == htmlParserHelpers::tableType())
    {
        convertTable (*description, element);
        return result;
    }

    juce::String options;
    juce::Array<juce::var> children;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            description->setProperty ("Text", child->getText());
        }
        else if (child->getTagName() == "option")
        {
            options << htmlParserHelpers::getWholeText (*child) << "\n";
        }
        else
        {
            auto converted = convert (tables, dataProvider, context, *child);

            if (converted.getDynamicObject() != nullptr)
                children.add (converted);
        }
    }

    // Each option added a line break, so the last one is cut: "A" and "B" give two lines, not
    // three. Without options, "Items" from an attribute stays as it is.
    if (options.isNotEmpty())
        description->setProperty ("Items", options.upToLastOccurrenceOf ("\n", false, false));

    if (! children.isEmpty())
        description->setProperty ("Children", children);

    // "input" and "textarea" share the type "TextInput", so the tag is all that tells them apart
    // here.
    if (element.getTagName() == "textarea")
        description->setProperty ("Multiline", true);

    return result;
}

} // namespace kobu::multipage
