#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of the code editor: the languages of code blocks, its settings and its
    actions. They are declared as the shared identifier constants are (see SharedIdentifiers.h):
    every unit that includes this header builds its own copy at load time, and all copies
    compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Languages of code blocks. */
namespace kobu::CodeLanguageIds
{
    KOBU_DECLARE_ID (XML)
    KOBU_DECLARE_ID (Markdown)
    KOBU_DECLARE_ID (KobuScript)
    KOBU_DECLARE_ID (BREL)
    KOBU_DECLARE_ID (Faust)
    KOBU_DECLARE_ID (GLSL)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &XML, &Markdown, &KobuScript, &BREL, &Faust, &GLSL
    };
} // namespace kobu::CodeLanguageIds

//==============================================================================================
/** Settings of the code editor. */
namespace kobu::CodeEditorSettingIds
{
    KOBU_DECLARE_ID (MapWidth)
    KOBU_DECLARE_ID (EnableMap)
    KOBU_DECLARE_ID (LineBreaks)
    KOBU_DECLARE_ID (EnableHover)
    KOBU_DECLARE_ID (AutoAutocomplete)
    KOBU_DECLARE_ID (ShowStickyLines)
    KOBU_DECLARE_ID (FixWeirdTab)

    /** The 7 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &MapWidth, &EnableMap, &LineBreaks, &EnableHover, &AutoAutocomplete, &ShowStickyLines,
        &FixWeirdTab
    };
} // namespace kobu::CodeEditorSettingIds

//==============================================================================================
/** Actions of the code editor. */
namespace kobu::CodeEditorShortcutIds
{
    KOBU_DECLARE_ID (show_fold_map)
    KOBU_DECLARE_ID (show_autocomplete)
    KOBU_DECLARE_ID (goto_definition)
    KOBU_DECLARE_ID (goto_file)
    KOBU_DECLARE_ID (show_search)
    KOBU_DECLARE_ID (show_full_search)
    KOBU_DECLARE_ID (breakpoint_resume)
    KOBU_DECLARE_ID (show_search_replace)
    KOBU_DECLARE_ID (add_autocomplete_template)
    KOBU_DECLARE_ID (clear_autocomplete_templates)
    KOBU_DECLARE_ID (select_token)
    KOBU_DECLARE_ID (comment_line)
    KOBU_DECLARE_ID (beautify)
    KOBU_DECLARE_ID (goto_undo)
    KOBU_DECLARE_ID (goto_redo)

    /** The 15 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &show_fold_map, &show_autocomplete, &goto_definition, &goto_file, &show_search,
        &show_full_search, &breakpoint_resume, &show_search_replace, &add_autocomplete_template,
        &clear_autocomplete_templates, &select_token, &comment_line, &beautify, &goto_undo,
        &goto_redo
    };
} // namespace kobu::CodeEditorShortcutIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
