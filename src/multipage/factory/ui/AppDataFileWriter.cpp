#include "multipage/factory/ui/AppDataFileWriter.h"

#include "identifiers/StaticTypefaces.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

juce::File AppDataFileWriter::getProjectAppDataFolder (const juce::var& props)
{
    const auto company = juce::File::createLegalFileName (props["Company"].toString());
    const auto project = juce::File::createLegalFileName (props["ProjectName"].toString());

    if (company.isEmpty() || project.isEmpty() || company == "." || company == ".." || project == "." || project == "..")
        return {};

    return juce::File::getSpecialLocation ((bool) props["UseGlobalAppData"] ? juce::File::commonApplicationDataDirectory
                                                                           : juce::File::userApplicationDataDirectory)
        .getChildFile (company)
        .getChildFile (project);
}

AppDataFileWriter::AppDataFileWriter (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info),
      targetFile ([&d]
      {
          const auto folder = getProjectAppDataFolder (d.getProperties());
          return folder == juce::File() ? juce::File() : folder.getChildFile ("LinkOSX");
      }())
{
}

juce::Result AppDataFileWriter::onAction()
{
    auto& state = rootDialog.getState();
    // The element's own state object: a column with its own state keeps the value there.
    const auto value = getValueFromGlobalState().toString();

    if (value.isEmpty())
        return juce::Result::fail ("No link file target");

    const auto text = expandStateVariables (state.loadText (value, true), &state);

    // Without both names there is no product folder: the link cannot be written, and the
    // installer must not go on as if it had been.
    if (targetFile == juce::File())
        return juce::Result::fail ("No folder for the link file: the dialog needs the properties Company and ProjectName");

    if (state.isSandboxed())
        return juce::Result::ok();

    targetFile.getParentDirectory().createDirectory();

    // A link that was not written would send the product to the old sample folder unnoticed.
    if (! targetFile.replaceWithText (text, false, false, "\n"))
        return juce::Result::fail ("Can't write the link file " + targetFile.getFullPathName());

    return juce::Result::ok();
}

void AppDataFileWriter::paint (juce::Graphics& g)
{
    if (getHeight() <= 0)
        return;

    const auto area = getLocalBounds().reduced (juce::jmin (3, getWidth() / 2), juce::jmin (3, getHeight() / 2));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);

    g.setColour (Dialog::getDefaultFont (*this).second.withAlpha ((juce::uint8) 0x80));
    g.setFont (StaticTypefaces::getMonospaceFont (14.0f));

    const auto value = getValueFromGlobalState().toString();
    g.drawText (targetFile.getFullPathName() + ":", area, juce::Justification::centredTop, true);
    g.drawText ("\n" + (value.isEmpty() ? "unspecified (" + id.toString() + ")" : value), area, juce::Justification::centredBottom, true);
}

} // namespace kobu::multipage::factory
