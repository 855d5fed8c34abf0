#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** Makes the state's event log also go to the file "Filename" (absolute after "$" expansion;
    a path naming an unknown value is not used). The first file logger of a state wins; the
    file starts with "Logfile " and the time.
*/
class FileLogger : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "FileLogger"; }

    FileLogger (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "File Logger"; }
    void loadConstants() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileLogger)
};

} // namespace kobu::multipage::factory
