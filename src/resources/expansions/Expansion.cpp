/*
 * Keeps one expansion folder usable as a source of content: its properties, its sub-folders and
 * the pools that load from them. initialise() runs in a fixed order: read or create the info tree,
 * wrap it in Data, write it back, create the folders, resolve them, then load the sample maps and
 * MIDI files. resolveSubDirectories() maps each folder type to a real location and calls
 * resolveLink() where a redirect file applies. If a redirect's target is missing, the user is
 * asked without blocking, and a late answer resolves all the folders again. Until initialise() has
 * run there is no data, and the property getters return empty values.
 */
#include "resources/expansions/Expansion.h"
#include "update/ValueTreeXmlValidator.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolHelpers.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "update/PresetHandler.h"

#include <kobu_product_settings.h>

namespace kobu
{

// A ValueTree is a shared handle, so v and the caller's infoTree are the same data and the
// defaults appear in both.
Expansion::Data::Data (const juce::File& rootFolder, juce::ValueTree infoTree)
    : v (infoTree)
{
    using namespace ExpansionInfoIds;

    // A default given to referTo() is only what the cached value reports while the property is
    // missing; it is not written to the tree. The loop below does that, so that the saved file
    // lists all five properties.
    name.referTo (v, Name, nullptr, rootFolder.getFileNameWithoutExtension());
    projectName.referTo (v, ProjectName, nullptr, KOBU_PRODUCT_NAME);
    version.referTo (v, Version, nullptr, "1.0.0");
    projectVersion.referTo (v, ProjectVersion, nullptr, "1.0.0");
    tags.referTo (v, Tags, nullptr, juce::String());

    for (auto* c : { &name, &version, &projectName, &projectVersion, &tags })
    {
        // Existing values are kept: a tree with Version "2.1" stays at "2.1".
        if (! v.hasProperty (c->getPropertyID()))
            v.setProperty (c->getPropertyID(), c->getDefault(), nullptr);
    }
}

//==============================================================================
Expansion::Expansion (MainController* mc, const juce::File& rootFolder)
    : FileHandlerBase (mc),
      root (rootFolder)
{
    poolCollection = std::make_unique<PoolCollection> (mc, this);

    // The lossless codec's format joins the basic formats, not as the default format.
    afm.registerBasicFormats();
    // The manager takes ownership of the format object.
    afm.registerFormat (new mavo::KobuLosslessAudioFormat(), false);
}

Expansion::~Expansion()
{
    // Saves property changes made since initialise(), but only over an info file that still
    // exists, so a folder that has lost its file is not given a new one. It must run before data
    // is reset.
    if (root.isDirectory() && root.getChildFile (infoFileName).existsAsFile())
        saveExpansionInfoFile();

    // Turns all weak references null, among them the one held by the folder dialog of
    // resolveLink(), before the members go.
    masterReference.clear();
    afm.clearFormats();
    data.reset();
}

juce::ValueTree Expansion::getEmbeddedNetwork (const juce::String& id)
{
    if (auto* mc = getMainController())
        if (auto* project = mc->getSampleManager().getProjectHandler())
            return project->getEmbeddedNetwork (id);

    return {};
}

juce::Array<int> Expansion::getSubDirectoryIds() const
{
    // resolveSubDirectories() adds its entries in this order.
    return { AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets };
}

bool Expansion::isValidExpansion (const juce::File& folder)
{
    return folder.getChildFile (infoFileName).existsAsFile()
        || folder.getChildFile (packedInfoFileName).existsAsFile()
        || folder.getChildFile (packedProjectInfoFileName).existsAsFile();
}

juce::String Expansion::getName() const
{
    return data != nullptr ? data->v.getProperty (ExpansionInfoIds::Name).toString() : juce::String();
}

juce::var Expansion::getProperty (const juce::Identifier& id) const
{
    return data != nullptr ? data->v.getProperty (id) : juce::var();
}

juce::String Expansion::getWildcard() const
{
    // With the Name "Strings" this is "{EXP::Strings}". Renaming the expansion therefore changes
    // the prefix that its references need.
    return "{EXP::" + getName() + "}";
}

PoolHelpers::Reference Expansion::createReferenceForFile (const juce::String& relativePath, DirectoryType type)
{
    auto f = getChildFileSafely (getSubDirectory (type), relativePath);

    // An invalid file becomes an empty reference, so callers have to check the result.
    if (f == juce::File())
        return {};

    return PoolHelpers::Reference (getMainController(), f.getFullPathName(), type);
}

//==============================================================================
juce::Result Expansion::initialise()
{
    juce::ValueTree infoTree;
    auto infoFile = root.getChildFile (infoFileName);

    if (infoFile.existsAsFile())
        if (auto xml = PoolHelpers::parseXmlStrictly (infoFile))
            infoTree = kobu::ValueTreeXmlValidator::readSafely (*xml);

    // Reached when the file is missing, cannot be parsed or gives no valid tree; Data then fills
    // the new tree with defaults.
    if (! infoTree.isValid())
        infoTree = juce::ValueTree (ExpansionInfoIds::ExpansionInfo);

    data = std::make_unique<Data> (root, infoTree);

    saveExpansionInfoFile();

    // The samples folder is created for every type of expansion, the others only for a file-based
    // one.
    createSubDirectory (Samples);

    if (getExpansionType() == FileBased)
    {
        for (auto type : { AdditionalSourceCode, AudioFiles, Images, SampleMaps, MidiFiles, UserPresets })
            createSubDirectory (type);
    }

    // Comes after the folders are created, since a folder that does not exist resolves to nothing,
    // and before the pools load from the project folder.
    resolveSubDirectories();

    getPoolCollection()->getSampleMapPool().loadAllFilesFromProjectFolder();
    getPoolCollection()->getMidiFilePool().loadAllFilesFromProjectFolder();

    return juce::Result::ok();
}

void Expansion::saveExpansionInfoFile()
{
    // A packed info file takes the place of the XML file, and a missing root folder is not created
    // just to hold it.
    if (root.getChildFile (packedInfoFileName).existsAsFile()
         || root.getChildFile (packedProjectInfoFileName).existsAsFile()
         || ! root.isDirectory())
        return;

    juce::String text;

    if (data != nullptr && data->v.isValid())
    {
        if (auto xml = data->v.createXml())
        {
            auto format = juce::XmlElement::TextFormat();
            // The wrap length and the fixed line ending give the same text on every platform. It
            // is written as UTF-8 without a byte order mark.
            format.lineWrapLength = 60;
            format.newLineChars = "\n";
            text = xml->toString (format);
        }
    }

    root.getChildFile (infoFileName).replaceWithText (text, false, false, "\n");
}

// Returns the redirect's target if it exists, a folder chosen during the call, or else the missing
// target itself. Text that is not an absolute path leads to the product's sample folder.
juce::File Expansion::resolveLink (const juce::File& link)
{
    const auto linkText = link.loadFileAsString();

    if (isAbsolutePathOnAnyPlatform (linkText))
    {
        auto target = getLinkTarget (linkText);

        if (target.exists())
            return target;

        // Asked without waiting: a folder chosen while this call runs (a handler that answers
        // at once) is used at once; one chosen later is written into this redirect file (so
        // that resolving again finds it and does not ask again), redirects the samples, and
        // the sub-folders are resolved again.
        struct Choice
        {
            // True while resolveLink() is still on the stack; it tells the callback whether the
            // caller can still pick up the folder. The struct is shared because the callbacks may
            // outlive the call.
            bool resolving = true;
            juce::File folder;
        };

        auto choice = std::make_shared<Choice>();
        // The expansion may be deleted while a dialog is open, so the callbacks must not hold a
        // plain pointer.
        juce::WeakReference<Expansion> weakThis (this);

        PresetHandler::showYesNoWindowAsync ("Missing Sample Folder",
                                             "The sample relocation folder does not exist. Press OK to choose a new location or Cancel to ignore this.",
                                             PresetHandler::Warning,
                                             [choice, weakThis, link] (bool chooseNew)
        {
            if (! chooseNew)
                return;

            PresetHandler::chooseDirectory ("Redirect sample folder to the following location", [choice, weakThis, link] (juce::File chosen)
            {
                // Also covers a chooser that was closed without a choice.
                if (! chosen.isDirectory())
                    return;

                // An answer during the call is only stored. Resolving from here would re-enter the
                // loop of resolveSubDirectories(), which clears the list and fills it, and the
                // outer loop would then add its entries a second time.
                if (choice->resolving)
                {
                    choice->folder = chosen;
                    return;
                }

                if (auto* e = weakThis.get())
                {
                    // Written before the folders are resolved again, because that reads this file
                    // anew.
                    writeLinkTarget (link, chosen);
                    e->redirectSampleFolder (chosen);
                    e->resolveSubDirectories();
                }
            });
        });

        // From here on an answer counts as late and takes the other path in the callback.
        choice->resolving = false;

        if (choice->folder.isDirectory())
        {
            redirectSampleFolder (choice->folder);
            return choice->folder;
        }

        // The entry keeps the missing path until a folder is chosen.
        return target;
    }

    // resolveSubDirectories() lets only text with the global folder's placeholder get this far.
    return FrontendHandler::getSampleFolder();
}

void Expansion::resolveSubDirectories()
{
    // Cleared before the root is checked, so a missing root leaves an empty list rather than old
    // folders.
    subDirectories.clear();

    if (! root.isDirectory())
        return;

    for (auto typeId : getSubDirectoryIds())
    {
        const auto type = (DirectoryType) typeId;
        auto sub = root.getChildFile (getSubDirectoryName (type));
        auto link = sub.getChildFile (linkFileName);

        juce::File folder;
        // Kept apart from the folder, since a redirect that was followed must not fall back to the
        // local folder.
        bool linkUsed = false;

        if (link.existsAsFile())
        {
            const auto linkText = link.loadFileAsString();

            // Any other text (a relative path among them) is not used.
            if (isAbsolutePathOnAnyPlatform (linkText) || linkText.contains ("{GLOBAL_SAMPLE_FOLDER}"))
            {
                folder = resolveLink (link);
                linkUsed = true;
            }
        }

        if (! linkUsed)
        {
            if (sub.isDirectory())
                folder = sub;
            else if (sub.isSymbolicLink())
                folder = sub.getLinkedTarget();
        }

        // Each type gets an entry, even with an invalid folder. The second value says that a
        // redirect file exists, including one whose text was not used.
        subDirectories.add ({ typeId, link.existsAsFile(), folder });
    }
}

} // namespace kobu
