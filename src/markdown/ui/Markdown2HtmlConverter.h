#pragma once

#include "markdown/ui/MarkdownDataBase.h"

namespace kobu
{

/** Turns one documentation page into a page of the static web site.

    The page is parsed as usual; prepareLinks() then points every link of every element at
    the database's page for it, and generateHtml() writes the header template, the elements'
    HTML with their numbered link placeholders ("{LINK0}", "{LINK1}", ...) replaced by the
    links' HTML file paths, and the footer template.
*/
class Markdown2HtmlConverter : public MarkdownParser
{
public:
    Markdown2HtmlConverter (MarkdownDataBase& databaseToUse, const juce::String& markdownCode);
    ~Markdown2HtmlConverter() override;

    /** Prepares the links of the elements in order; the text an element throws ends the
        preparation and is returned (empty when every element was prepared).
    */
    juce::String prepareLinks();

    /** The whole page: the header with "{TITLE_SUFFIX}" and "{DESCRIPTION}" replaced, the
        elements' HTML with their links, and the footer.
    */
    juce::String generatePage (const juce::String& titleSuffix, const juce::String& description) const;

    /** Makes the link the page's own, as a followed link would. */
    void setCurrentLink (const MarkdownLink& link)          { lastLink = link; }

    int linkMode = 2;
    juce::String localRoot;
    juce::String sectionTitle;
    juce::String header;
    juce::String footer;
    MarkdownDataBase* database = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Markdown2HtmlConverter)
};

} // namespace kobu
