#include "markdown/ui/Markdown2HtmlConverter.h"

namespace kobu
{

Markdown2HtmlConverter::Markdown2HtmlConverter (MarkdownDataBase& databaseToUse, const juce::String& code)
    : MarkdownParser (code),
      database (&databaseToUse)
{
    createFooter = databaseToUse.createFooter;
}

Markdown2HtmlConverter::~Markdown2HtmlConverter() = default;

juce::String Markdown2HtmlConverter::prepareLinks()
{
    for (auto* e : elements)
    {
        try
        {
            e->prepareLinksForHtmlExport ({});
        }
        catch (const juce::String& error)
        {
            return error;
        }
    }

    return {};
}

juce::String Markdown2HtmlConverter::generatePage (const juce::String& titleSuffix, const juce::String& description) const
{
    juce::String page (header.replace ("{TITLE_SUFFIX}", titleSuffix).replace ("{DESCRIPTION}", description));

    for (auto* e : elements)
    {
        auto html = e->generateHtml();

        for (int i = 0; i < e->hyperLinks.size(); ++i)
            html = html.replace ("{LINK" + juce::String (i) + "}", e->hyperLinks.getReference (i).url.toString (MarkdownLink::HtmlFilePath));

        page << html;
    }

    page << footer;
    return page;
}

} // namespace kobu
