#include "multipage/factory/ui/FileSelector.h"

#include "multipage/DescriptionValues.h"

namespace kobu::multipage::factory
{

namespace fileSelectorHelpers
{
    juce::String nameFor (const juce::var& info)
    {
        const auto text = info["Text"].toString();
        return text.isNotEmpty() ? text : juce::String ((bool) info["Directory"] ? "Directory" : "File");
    }
}

FileSelector::FileSelector (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info, new BetterFileSelector (fileSelectorHelpers::nameFor (info), (bool) info["Directory"],
                                                                 (bool) info["SaveFile"], info["Wildcard"].toString()))
{
    d.stateWatcher.registerComponent (&getSelector().pathEditor);

    getSelector().fileBroadcaster.addListener (*this, [] (FileSelector& s, const juce::File& f)
    {
        s.writeState (f.getFullPathName());
        s.callOnValueChange ("submit");
    }, false);

    isDirectory = (bool) info["Directory"];
    setSize (width, 32);
    rebuildLayout();
}

FileSelector::~FileSelector()
{
    if (auto* s = dynamic_cast<BetterFileSelector*> (component.get()))
        s->fileBroadcaster.removeListener (*this);

    masterReference.clear();
}

juce::NamedValueSet FileSelector::getDefaultProperties() const
{
    return { { "Directory", true }, { "ID", "fileId" }, { "Wildcard", "*.*" }, { "SaveFile", true } };
}

void FileSelector::postInit()
{
    LabelledComponent::postInit();

    const auto v = getValueFromGlobalState();
    auto& selector = getSelector();
    selector.pathEditor.setFont (Dialog::getDefaultFont (*this).first);
    selector.pathEditor.setIndents (8, 8);

    juce::File f;

    if (v.isString())
    {
        const auto path = factory::expandStateVariables (v.toString(), &rootDialog.getState());

        if (juce::File::isAbsolutePath (path))
            f = juce::File (path);
    }
    else if (v.isInt() || v.isInt64() || v.isDouble())
    {
        const auto code = readInt (v, -1);

        if (juce::isPositiveAndBelow (code, 32))
            f = juce::File::getSpecialLocation ((juce::File::SpecialLocationType) code);
    }

    selector.setCurrentFile (f, juce::dontSendNotification);
}

juce::Result FileSelector::checkGlobalState (juce::var)
{
    auto& selector = getSelector();
    auto path = selector.currentFile.getFullPathName();

    if (path.isEmpty() && selector.pathEditor.getText().isNotEmpty())
        path = selector.pathEditor.getText();

    // A typed relative path names no place: it counts as nothing chosen.
    const juce::File f (juce::File::isAbsolutePath (path) ? path : juce::String());

    if (isDirectory && f != juce::File() && ! f.isDirectory() && ! f.existsAsFile() && ! rootDialog.getState().isSandboxed())
        f.createDirectory();

    if (f != juce::File() && ! f.isRoot() && f.exists())
    {
        writeState (f.getFullPathName());
        return juce::Result::ok();
    }

    if (required)
    {
        if ((bool) infoObject["SaveFile"] && path.isNotEmpty())
            return juce::Result::ok();

        return juce::Result::fail (juce::String ("You need to select a ") + (isDirectory ? "directory" : "file"));
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
