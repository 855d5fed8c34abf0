#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace kobu::test
{

/** A table case's readable name as a GoogleTest name (the last argument of
    INSTANTIATE_TEST_SUITE_P): spaces, apostrophes and commas become underscores, and every other
    character that is not a letter, a digit or an underscore is left out.
*/
inline std::string toTestCaseName (const juce::String& readableName)
{
    return readableName.replaceCharacters (" ',", "___")
               .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
               .toStdString();
}

} // namespace kobu::test
