#pragma once

#include "ui/css/StyleSheetCollection.h"

#include <juce_core/juce_core.h>

#include <utility>

namespace kobu::multipage
{

/** Turns a small subset of HTML into the element descriptions of a dialog.

    The HTML is read as XML (JUCE's XmlDocument): every element closed, every attribute value
    quoted. Each tag of the tag table becomes one description object with its "Type"; the
    attributes of the attribute table become its keys; a tag or attribute without an entry is
    dropped (a dropped tag takes its whole subtree with it). The head of an "html" document
    gives its CSS ("style", stylesheet "link") and its JavaScript ("script") to the context.

    @code
    HtmlParser::TagTables tables;
    HtmlParser::ParseContext context;
    auto description = HtmlParser::convert (tables, nullptr, context, *xml);
    @endcode
*/
class HtmlParser
{
public:
    /** The tag and attribute names, looked up exactly (case matters), in table order. */
    struct TagTables
    {
        TagTables();

        /** The element "Type" of a tag, or a null identifier. */
        juce::Identifier getType (const juce::String& tag) const;

        /** The element key of an attribute, or a null identifier. */
        juce::Identifier getKey (const juce::String& attribute) const;

        juce::Array<std::pair<juce::Identifier, juce::Identifier>> tagTypes;
        juce::Array<std::pair<juce::Identifier, juce::Identifier>> attributeKeys;
    };

    /** What a conversion collects besides the description: the head's CSS and script. */
    struct ParseContext
    {
        simple_css::StyleSheet::Collection css;
        juce::String cssText;
        juce::String scriptText;
    };

    /** The description of the element and its subtree, or undefined when the element has no
        conversion. The provider imports the texts of "link" elements and may be null.
    */
    static juce::var convert (const TagTables& tables, simple_css::StyleSheet::Collection::DataProvider* dataProvider,
                              ParseContext& context, const juce::XmlElement& element);

    /** The value an attribute's text is stored as under its key ("disabled" gives the negated
        truth value for "Enabled"; everything else stays text).
    */
    static juce::var getAttributeValue (const juce::Identifier& key, const juce::String& text);

private:
    static juce::var convertElement (const TagTables& tables, simple_css::StyleSheet::Collection::DataProvider* dataProvider,
                                     ParseContext& context, const juce::XmlElement& element, const juce::Identifier& type);
    static void readHead (simple_css::StyleSheet::Collection::DataProvider* dataProvider, ParseContext& context,
                          const juce::XmlElement& head);
    static void convertTable (juce::DynamicObject& description, const juce::XmlElement& table);
};

} // namespace kobu::multipage
