#include "multipage/factory/ui/PersistentSettings.h"
#include "update/ValueTreeXmlValidator.h"

#include "multipage/State.h"
#include "multipage/ui/Dialog.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu::multipage::factory
{

PersistentSettings::PersistentSettings (Dialog& d, int width, const juce::var& info)
    : Constants (d, width, info)
{
}

juce::File PersistentSettings::getSettingFile() const
{
    const auto props = rootDialog.getProperties();
    const auto company = props["Company"].toString();
    const auto project = props["ProjectName"].toString();
    const auto useProject = (bool) infoObject["UseProject"];
    const auto name = infoObject["Filename"].toString();

    if (company.isEmpty() || (useProject && project.isEmpty()))
        return {};

    // Each name is one folder level (a name from the description never climbs out).
    auto folder = juce::File::getSpecialLocation ((bool) props["UseGlobalAppData"] ? juce::File::commonApplicationDataDirectory
                                                                                  : juce::File::userApplicationDataDirectory)
                      .getChildFile (juce::File::createLegalFileName (company));

    if (useProject)
        folder = folder.getChildFile (juce::File::createLegalFileName (project));

    const auto fileName = juce::File::createLegalFileName (name.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false));

    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        return {};

    if (! folder.isDirectory() && ! rootDialog.getState().isSandboxed())
        folder.createDirectory();

    return folder.getChildFile (fileName).withFileExtension ((bool) infoObject["ParseJSON"] ? ".json" : ".xml");
}

void PersistentSettings::loadConstants()
{
    const auto file = getSettingFile();

    if (file == juce::File())
        return;

    defaults.clear();

    for (auto& item : getItemsAsStringArray())
    {
        const auto hasColon = item.containsChar (':');
        const auto name = (hasColon ? item.upToFirstOccurrenceOf (":", false, false) : item).trim();
        auto value = hasColon ? item.fromFirstOccurrenceOf (":", false, false).trim() : juce::String();

        if (value.startsWithChar ('"') || value.startsWithChar ('\''))
        {
            value = value.substring (1);

            if (value.endsWithChar ('"') || value.endsWithChar ('\''))
                value = value.dropLastCharacters (1);
        }

        if (name.isNotEmpty())
            defaults.set (juce::Identifier (name), value);
    }

    values = defaults;

    if ((bool) infoObject["ParseJSON"])
    {
        juce::var parsed;

        if (file.existsAsFile() && juce::JSON::parse (file.loadFileAsString(), parsed).wasOk())
            if (auto* o = parsed.getDynamicObject())
                for (auto& p : o->getProperties())
                    values.set (p.name, p.value);
    }
    else if (auto xml = file.existsAsFile() ? juce::parseXML (file) : nullptr)
    {
        const auto tree = kobu::ValueTreeXmlValidator::readSafely (*xml);

        if ((bool) infoObject["UseChildState"])
        {
            for (const auto& child : tree)
                values.set (child.getType(), child["value"].toString());
        }
        else
        {
            for (int i = 0; i < tree.getNumProperties(); ++i)
                values.set (tree.getPropertyName (i), tree[tree.getPropertyName (i)].toString());
        }
    }

    rootDialog.getState().log (MessageType::FileOperation, "Loading constants from settings file " + file.getFullPathName());

    for (auto& v : values)
        setConstant (v.name, v.value);
}

juce::Result PersistentSettings::checkGlobalState (juce::var)
{
    auto& state = rootDialog.getState();
    const auto file = getSettingFile();

    if (file == juce::File())
        return juce::Result::fail ("Can't write setting file");

    if (values.isEmpty())
    {
        state.log (MessageType::FileOperation, "Skip writing empty setting file to " + file.getFullPathName());
        return juce::Result::ok();
    }

    const auto previous = values;

    for (auto& v : previous)
    {
        const auto newValue = state.getGlobalProperty (v.name);
        const auto oldValue = v.value;
        state.log (MessageType::FileOperation, "change setting " + v.name.toString() + " in file " + infoObject["Filename"].toString()
                                                   + ": " + oldValue.toString() + " -> " + newValue.toString());
        values.set (v.name, newValue);
    }

    if (state.isSandboxed())
        return juce::Result::ok();

    juce::String text;

    if ((bool) infoObject["ParseJSON"])
    {
        auto* o = new juce::DynamicObject();

        for (auto& v : values)
            o->setProperty (v.name, v.value);

        text = juce::JSON::toString (juce::var (o), true, 15);
    }
    else
    {
        const auto tag = infoObject["ID"].toString();
        juce::ValueTree tree (juce::XmlElement::isValidXmlName (tag) ? juce::Identifier (tag) : juce::Identifier ("Settings"));

        for (auto& v : values)
        {
            if ((bool) infoObject["UseChildState"])
            {
                juce::ValueTree child (v.name);
                child.setProperty ("value", v.value, nullptr);
                tree.appendChild (child, nullptr);
            }
            else
            {
                tree.setProperty (v.name, v.value, nullptr);
            }
        }

        if (auto xml = tree.createXml())
            text = xml->toString (juce::XmlElement::TextFormat());
    }

    // replaceWithText() writes a temporary file beside the target and moves it into place.
    if (! file.replaceWithText (text, false, false, "\n"))
        return juce::Result::fail ("Can't write setting file " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
