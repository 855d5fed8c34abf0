#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace kobu::test
{

/** Switches the C library's numeric locale to one whose decimal mark is a comma for its
    lifetime, as a host (or the toolkit it starts) may do with the user's locale: an installed
    one when there is one, else one that localedef makes from the system's locale sources in a
    temporary folder. isActive() is false when neither is possible; the test then skips.

    The locale is the whole process's: a test that uses this runs no other threads meanwhile.
*/
class ScopedCommaLocale
{
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();

    bool isActive() const noexcept                  { return name.isNotEmpty(); }

    /** The locale's name ("de_DE.UTF-8", ...), for the test's messages. */
    const juce::String& getName() const noexcept    { return name; }

private:
    bool tryInstalled();
    bool tryMadeWithLocaledef();

    std::string previousNumeric;
    juce::String name;
    juce::File madeFolder;
    juce::String previousLocalePath;
    bool hadLocalePath = false, changedLocalePath = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedCommaLocale)
};

} // namespace kobu::test
