#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The build date as the product shows it (the about page, the scripts' project info). */
struct BuildDate
{
    /** The text of a compiler date ("Mar  5 2024" gives "5 Mar 2024"); a text of another form
        is given back as it is.
    */
    static juce::String fromCompilerDate (const char* compilerDate);
};

} // namespace kobu
