#include "frontend/util/BuildDate.h"

namespace kobu
{

juce::String BuildDate::fromCompilerDate (const char* compilerDate)
{
    // The compiler writes "Mmm dd yyyy" with a blank before a one-digit day.
    auto parts = juce::StringArray::fromTokens (juce::String (compilerDate), " ", "");
    parts.removeEmptyStrings();

    if (parts.size() != 3)
        return juce::String (compilerDate);

    return juce::String (parts[1].getIntValue()) + " " + parts[0] + " " + parts[2];
}

} // namespace kobu
