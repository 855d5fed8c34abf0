#include "core/presets/PresetFileHelpers.h"
#include "update/ValueTreeXmlValidator.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolHelpers.h"
#include "update/FileReplacement.h"
#include "update/ValueTreeHelpers.h"

#include <algorithm>
#include <functional>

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
    // A FIFO or a device at a preset's place holds no preset: reading it would wait for a
    // writer, or never end.
    if (! FileReplacement::isRegularFile (f))
        return {};

    return PoolHelpers::parseXmlStrictly (f);
}

juce::ValueTree PresetFileHelpers::readPresetTree (const juce::File& f)
{
    if (auto xml = parseXmlFile (f))
        return ValueTreeXmlValidator::readSafely (*xml);

    return {};
}

juce::String PresetFileHelpers::createPresetText (const juce::ValueTree& preset)
{
    auto xml = preset.createXml();

    if (xml == nullptr)
        return {};

    return createDocumentText (*xml);
}

juce::String PresetFileHelpers::createDocumentText (const juce::XmlElement& document)
{
    auto format = juce::XmlElement::TextFormat();
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    return document.toString (format);
}

bool PresetFileHelpers::writeFileSafely (const juce::File& target, const juce::String& text)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    return FileReplacement::writeText (target, text.replace ("\r\n", "\n"), FileReplacement::productOptions()).wasOk();
}

juce::StringArray PresetFileHelpers::readTagsFromPresetFile (const juce::File& presetFile)
{
    juce::StringArray tags;

    if (auto xml = parseXmlFile (presetFile))
    {
        // Every piece between separators is a tag, an empty one too ("Bass;;Dark" is three).
        tags.addTokens (xml->getStringAttribute (presetFileIds::Tags), ";", "");
    }

    return tags;
}

bool PresetFileHelpers::writeTagsToPresetFile (const juce::File& presetFile, const juce::StringArray& tags)
{
    auto xml = parseXmlFile (presetFile);

    if (xml == nullptr)
        return false;

    xml->setAttribute (presetFileIds::Tags, tags.joinIntoString (";"));
    return writeFileSafely (presetFile, createDocumentText (*xml));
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
    return writeFileSafely (presetFile, createDocumentText (*xml));
}

bool PresetFileHelpers::isVisiblePresetFile (const juce::File& f)
{
    const auto name = f.getFileName();
    return ! f.isHidden() && ! name.startsWithChar ('.') && f.hasFileExtension (".preset") && name != temporaryReplacementFileName;
}

int PresetFileHelpers::removeTemporaryReplacementFiles (const juce::File& presetFolder)
{
    if (! presetFolder.isDirectory())
        return 0;

    int numRemoved = 0;

    for (const auto& f : presetFolder.findChildFiles (juce::File::findFiles, true, temporaryReplacementFileName))
        if (f.getFileName() == temporaryReplacementFileName && f.deleteFile())
            ++numRemoved;

    return numRemoved;
}

void PresetFileHelpers::sortByPath (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
    });
}

juce::String PresetFileHelpers::getRequiredExpansions (MainController* mc, const juce::ValueTree& preset)
{
    auto* handler = mc != nullptr ? mc->getExpansionHandler() : nullptr;

    if (handler == nullptr || ! handler->isEnabled())
        return {};

    const auto& expansions = *handler;
    juce::Array<const Expansion*> referenced;

    std::function<void (const juce::var&)> addReferenced = [&] (const juce::var& v)
    {
        if (v.isString())
        {
            if (auto* e = expansions.getExpansionForWildcardReference (v.toString()))
                referenced.addIfNotAlreadyThere (e);
        }
        else if (auto* a = v.getArray())
        {
            for (const auto& element : *a)
                addReferenced (element);
        }
        else if (auto* o = v.getDynamicObject())
        {
            for (const auto& p : o->getProperties())
                addReferenced (p.value);
        }
    };

    valuetree::Helpers::forEach (preset, [&] (juce::ValueTree& t)
    {
        for (int i = 0; i < t.getNumProperties(); ++i)
            addReferenced (t.getProperty (t.getPropertyName (i)));
    });

    juce::String required;

    for (int i = 0; i < expansions.getNumExpansions(); ++i)
        if (auto* e = expansions.getExpansion (i); e != nullptr && (e->getUsageCount() != 0 || referenced.contains (e)))
            required << e->getName() << ";";

    return required;
}

void PresetFileHelpers::removeUnavailablePresetFiles (MainController* mc, juce::Array<juce::File>& files)
{
    juce::StringArray installed;
    auto* handler = mc != nullptr ? mc->getExpansionHandler() : nullptr;

    // Without a controller (or with expansions off) nothing tells which expansions are
    // loaded: the requirement is not checked, rather than every preset that names one being
    // dropped.
    const bool checkExpansions = handler != nullptr && handler->isEnabled();

    if (checkExpansions)
        for (int i = 0; i < handler->getNumExpansions(); ++i)
            if (auto* e = handler->getExpansion (i))
                installed.add (e->getName());

    for (int i = files.size(); --i >= 0;)
    {
        const auto& f = files.getReference (i);

        if (f.isDirectory())
            continue;

        if (! isVisiblePresetFile (f))
        {
            files.remove (i);
            continue;
        }

        if (! checkExpansions)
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

//==============================================================================
juce::Identifier PresetFileHelpers::getDatabaseId (const juce::File& presetFile)
{
    if (! presetFile.hasFileExtension (".preset"))
        return {};

    const auto base = presetFile.getParentDirectory().getParentDirectory().getParentDirectory();
    auto s = presetFile.getRelativePathFrom (base).upToFirstOccurrenceOf (".preset", false, false);

    s = s.replaceCharacters ("/\\'", "___").removeCharacters (" \t!+&");

    if (s.isEmpty() || ! s.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%"))
        return {};

    return juce::Identifier (s);
}

bool PresetFileHelpers::isFavorite (const juce::var& database, const juce::File& presetFile)
{
    if (! presetFile.existsAsFile() || ! presetFile.hasFileExtension (".preset"))
        return false;

    auto* obj = database.getDynamicObject();
    const auto id = getDatabaseId (presetFile);

    if (obj == nullptr || ! id.isValid())
        return false;

    const auto entry = obj->getProperty (id);
    return entry.isObject() && (bool) entry.getProperty ("Favorite", false);
}

juce::var PresetFileHelpers::loadPresetDatabase (const juce::File& root)
{
    const auto dbFile = root.getChildFile ("db.json");

    if (root != juce::File() && dbFile.existsAsFile())
    {
        auto parsed = juce::JSON::parse (dbFile.loadFileAsString());

        if (parsed.getDynamicObject() != nullptr)
            return parsed;
    }

    return juce::var (new juce::DynamicObject());
}

bool PresetFileHelpers::storeFavorite (const juce::File& root, juce::var& database, const juce::File& presetFile, bool isFav)
{
    const auto id = getDatabaseId (presetFile);

    if (! id.isValid() || ! root.isDirectory())
        return false;

    auto onDisk = loadPresetDatabase (root);
    auto entry = onDisk.getProperty (id, {});

    if (! entry.isObject())
    {
        entry = juce::var (new juce::DynamicObject());
        onDisk.getDynamicObject()->setProperty (id, entry);
    }

    entry.getDynamicObject()->setProperty ("Favorite", isFav);

    // The JSON writer ends its lines with "\r\n"; the file has "\n".
    const auto text = juce::JSON::toString (onDisk, false, 15).replace ("\r\n", "\n");
    const bool written = writeFileSafely (root.getChildFile ("db.json"), text);

    // The database in memory takes the merged state, keeping its own object (the columns
    // share it).
    if (database.getDynamicObject() == nullptr)
        database = juce::var (new juce::DynamicObject());

    auto& props = database.getDynamicObject()->getProperties();
    props.clear();

    for (const auto& nv : onDisk.getDynamicObject()->getProperties())
        props.set (nv.name, nv.value);

    return written;
}

bool PresetFileHelpers::replaceFileKeepingTarget (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || source == target || target.isDirectory())
        return false;

    // The source's contents take the target's place as a whole (a link stays a link and the
    // file it leads to changes); the source goes only once they are there.
    juce::MemoryBlock data;

    if (! source.loadFileAsData (data))
        return false;

    if (FileReplacement::writeData (target, data.getData(), data.getSize(), FileReplacement::productOptions()).failed())
        return false;

    source.deleteFile();
    return true;
}

} // namespace kobu
