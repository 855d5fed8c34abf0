#pragma once

#include <juce_core/juce_core.h>

/*  The names of the dispatch system: its source managers and slots. They are declared as the
    shared identifier constants are (see SharedIdentifiers.h): every unit that includes this
    header builds its own copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Names of the dispatch system's source managers. */
namespace kobu::dispatch::SourceManagerIds
{
    KOBU_DECLARE_ID (modules)
    KOBU_DECLARE_ID (automation)
    KOBU_DECLARE_ID (samplemap)
    KOBU_DECLARE_ID (content)
    KOBU_DECLARE_ID (broadcaster)
    KOBU_DECLARE_ID (complex_data)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &modules, &automation, &samplemap, &content, &broadcaster, &complex_data
    };
} // namespace kobu::dispatch::SourceManagerIds

//==============================================================================================
/** Names of dispatch slots: the kinds of change that a dispatch source sends. */
namespace kobu::dispatch::SlotIds
{
    KOBU_DECLARE_ID (attribute)
    KOBU_DECLARE_ID (bypassed)
    KOBU_DECLARE_ID (other)
    KOBU_DECLARE_ID (value)
    KOBU_DECLARE_ID (property)
    KOBU_DECLARE_ID (repaint)
    KOBU_DECLARE_ID (intensity)
    KOBU_DECLARE_ID (othermod)
    KOBU_DECLARE_ID (namecolour)

    /** The 9 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &attribute, &bypassed, &other, &value, &property, &repaint, &intensity, &othermod,
        &namecolour
    };
} // namespace kobu::dispatch::SlotIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
