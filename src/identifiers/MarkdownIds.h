#pragma once

#include <juce_core/juce_core.h>

/*  The keys of markdown styles and of documentation entries and links. They are declared as the
    shared identifier constants are (see SharedIdentifiers.h): every unit that includes this
    header builds its own copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Keys of a markdown style object. */
namespace kobu::MarkdownStyleIds
{
    KOBU_DECLARE_ID (Font)
    KOBU_DECLARE_ID (BoldFont)
    KOBU_DECLARE_ID (FontSize)
    KOBU_DECLARE_ID (bgColour)
    KOBU_DECLARE_ID (codeBgColour)
    KOBU_DECLARE_ID (linkBgColour)
    KOBU_DECLARE_ID (textColour)
    KOBU_DECLARE_ID (codeColour)
    KOBU_DECLARE_ID (linkColour)
    KOBU_DECLARE_ID (headlineColour)
    KOBU_DECLARE_ID (tableBgColour)
    KOBU_DECLARE_ID (tableHeaderBgColour)
    KOBU_DECLARE_ID (tableLineColour)
    KOBU_DECLARE_ID (UseSpecialBoldFont)

    /** The 14 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Font, &BoldFont, &FontSize, &bgColour, &codeBgColour, &linkBgColour, &textColour,
        &codeColour, &linkColour, &headlineColour, &tableBgColour, &tableHeaderBgColour,
        &tableLineColour, &UseSpecialBoldFont
    };
} // namespace kobu::MarkdownStyleIds

//==============================================================================================
/** Keys of documentation entries and links. */
namespace kobu::MarkdownDatabaseIds
{
    KOBU_DECLARE_ID (URL)
    KOBU_DECLARE_ID (LinkType)
    KOBU_DECLARE_ID (Content)
    KOBU_DECLARE_ID (Data)
    KOBU_DECLARE_ID (FilePath)

    /** The 5 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &URL, &LinkType, &Content, &Data, &FilePath
    };
} // namespace kobu::MarkdownDatabaseIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
