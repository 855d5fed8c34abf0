#pragma once

#include "multipage/factory/ui/Constants.h"

namespace kobu::multipage::factory
{

/** A settings file in the application-data folder (Company, then the project with
    "UseProject"), as one JSON object ("ParseJSON") or as XML. Building the page reads it into
    the state over the defaults of "Items" ("name: value" lines); leaving the page writes the
    state's values of those names back.

    The file is written to a temporary file that then replaces it; a write that fails keeps the
    old file and fails the page check, so the user learns that the settings were not saved.
*/
class PersistentSettings : public Constants
{
public:
    static juce::Identifier getStaticId()               { return "PersistentSettings"; }

    PersistentSettings (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "PersistentSettings"; }
    void loadConstants() override;
    juce::Result checkGlobalState (juce::var globalState) override;

    /** The settings file, or an empty file when it cannot be named. */
    juce::File getSettingFile() const;

    juce::NamedValueSet defaults, values;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PersistentSettings)
};

} // namespace kobu::multipage::factory
