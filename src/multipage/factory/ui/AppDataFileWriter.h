#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Writes the state value of its "ID" into the product's sample-folder link file ("LinkOSX"
    in the application-data folder / Company / ProjectName), fixed when the action is made.
*/
class AppDataFileWriter : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "AppDataFileWriter"; }

    AppDataFileWriter (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "writeAppDataFile(" + id.toString() + ")"; }
    bool usesStateAsCondition() const override          { return false; }
    juce::Result onAction() override;
    void paint (juce::Graphics& g) override;

    /** The product's folder in the application data of the dialog's properties, or an empty
        file when "Company" or "ProjectName" is empty.
    */
    static juce::File getProjectAppDataFolder (const juce::var& dialogProperties);

    const juce::File targetFile;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppDataFileWriter)
};

} // namespace kobu::multipage::factory
