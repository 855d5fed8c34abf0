/*
 * Switches LC_NUMERIC to a comma locale by trying installed names first, then by compiling one
 * into a temporary folder that LOCPATH points to. The name is set only on success, so an empty one
 * means inactive. The destructor undoes locale, environment and folder, whichever step was
 * reached.
 */
#include "ScopedCommaLocale.h"

#include <clocale>
#include <cstdlib>

namespace kobu::test
{

namespace
{
    bool switchTo (const char* localeName)
    {
        // Being accepted is not enough: the decimal mark must really be a comma. A locale failing
        // that stays set until the constructor restores the old one.
        return std::setlocale (LC_NUMERIC, localeName) != nullptr && std::localeconv()->decimal_point[0] == ',';
    }
}

// The name is copied because later setlocale calls may overwrite the returned string.
ScopedCommaLocale::ScopedCommaLocale()
    : previousNumeric (std::setlocale (LC_NUMERIC, nullptr))
{
    if (! tryInstalled() && ! tryMadeWithLocaledef())
        std::setlocale (LC_NUMERIC, previousNumeric.c_str());
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    std::setlocale (LC_NUMERIC, previousNumeric.c_str());

    if (changedLocalePath)
    {
        if (hadLocalePath)
            ::setenv ("LOCPATH", previousLocalePath.toRawUTF8(), 1);
        else
            ::unsetenv ("LOCPATH");
    }

    if (madeFolder != juce::File())
        madeFolder.deleteRecursively();
}

bool ScopedCommaLocale::tryInstalled()
{
    for (auto* candidate : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" })
    {
        if (switchTo (candidate))
        {
            name = candidate;
            return true;
        }
    }

    return false;
}

bool ScopedCommaLocale::tryMadeWithLocaledef()
{
    if (! juce::File ("/usr/share/i18n/locales/de_DE").existsAsFile())
        return false;

    // Made atomically: test processes that run side by side each get a folder of their own.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("kobu-comma-locale-XXXXXX").getFullPathName().toStdString();

    if (! juce::File (pattern).getParentDirectory().createDirectory() || ::mkdtemp (pattern.data()) == nullptr)
        return false;

    // Stored before localedef runs, so the destructor deletes the folder even after a failure.
    madeFolder = juce::File (pattern);

    juce::ChildProcess localedef;
    const auto target = madeFolder.getChildFile ("de_DE.UTF-8").getFullPathName();

    // Success is judged by the folder existing, not by the exit code.
    if (! localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", target }, 0)
        || ! localedef.waitForProcessToFinish (60000)
        || ! madeFolder.getChildFile ("de_DE.UTF-8").isDirectory())
    {
        localedef.kill();
        return false;
    }

    if (auto* path = std::getenv ("LOCPATH"))
    {
        hadLocalePath = true;
        previousLocalePath = path;
    }

    ::setenv ("LOCPATH", madeFolder.getFullPathName().toRawUTF8(), 1);
    // Set before the switch can fail, so LOCPATH is put back either way.
    changedLocalePath = true;

    if (! switchTo ("de_DE.UTF-8"))
        return false;

    name = "de_DE.UTF-8 (made for the test)";
    return true;
}

} // namespace kobu::test
