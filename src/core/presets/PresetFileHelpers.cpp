#include "core/presets/PresetFileHelpers.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolHelpers.h"

namespace kobu
{

namespace presetFileIds
{
    const juce::Identifier Tags ("Tags");
    const juce::Identifier Notes ("Notes");
    const juce::Identifier RequiredExpansions ("RequiredExpansions");
} // namespace presetFileIds

std::unique_ptr<juce::XmlElement> PresetFileHelpers::parseXmlFile (const juce::File& f)
{
    return PoolHelpers::parseXmlStrictly (f);
}

juce::String PresetFileHelpers::createPresetText (const juce::ValueTree& preset)
{
    auto xml = preset.createXml();

    if (xml == nullptr)
        return {};

    auto format = juce::XmlElement::TextFormat();
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    return xml->toString (format);
}

bool PresetFileHelpers::writeFileSafely (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temp (target);

    if (! temp.getFile().replaceWithText (text, false, false, "\n"))
        return false;

    if (temp.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

juce::StringArray PresetFileHelpers::readTagsFromPresetFile (const juce::File& presetFile)
{
    juce::StringArray tags;

    if (auto xml = parseXmlFile (presetFile))
    {
        tags.addTokens (xml->getStringAttribute (presetFileIds::Tags), ";", "");
        tags.removeEmptyStrings();
    }

    return tags;
}

bool PresetFileHelpers::writeTagsToPresetFile (const juce::File& presetFile, const juce::StringArray& tags)
{
    auto xml = parseXmlFile (presetFile);

    if (xml == nullptr)
        return false;

    xml->setAttribute (presetFileIds::Tags, tags.joinIntoString (";"));
    return writeFileSafely (presetFile, createPresetText (juce::ValueTree::fromXml (*xml)));
}

juce::String PresetFileHelpers::readNotesFromPresetFile (const juce::File& presetFile)
{
    if (auto xml = parseXmlFile (presetFile))
        return xml->getStringAttribute (presetFileIds::Notes);

    return {};
}

bool PresetFileHelpers::writeNotesToPresetFile (const juce::File& presetFile, const juce::String& notes)
{
    auto xml = parseXmlFile (presetFile);

    if (xml == nullptr)
        return false;

    xml->setAttribute (presetFileIds::Notes, notes);
    return writeFileSafely (presetFile, createPresetText (juce::ValueTree::fromXml (*xml)));
}

void PresetFileHelpers::removeUnavailablePresetFiles (MainController* mc, juce::Array<juce::File>& files)
{
    juce::StringArray installed;

    if (auto* handler = mc != nullptr ? mc->getExpansionHandler() : nullptr)
        for (int i = 0; i < handler->getNumExpansions(); ++i)
            if (auto* e = handler->getExpansion (i))
                installed.add (e->getName());

    for (int i = files.size(); --i >= 0;)
    {
        const auto& f = files.getReference (i);

        if (f.isHidden() || f.getFileName().startsWithChar ('.'))
        {
            files.remove (i);
            continue;
        }

        // Without a controller nothing tells which expansions are installed: the requirement
        // is not checked, rather than every preset that names one being dropped.
        if (mc == nullptr)
            continue;

        auto xml = parseXmlFile (f);

        if (xml == nullptr)
            continue;

        juce::StringArray required;
        required.addTokens (xml->getStringAttribute (presetFileIds::RequiredExpansions), ";", "");
        required.removeEmptyStrings();

        for (const auto& name : required)
        {
            if (! installed.contains (name))
            {
                files.remove (i);
                break;
            }
        }
    }
}

} // namespace kobu
