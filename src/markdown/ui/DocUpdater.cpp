#include "markdown/ui/DocUpdater.h"

#include "markdown/ui/MarkdownDataBase.h"

#include "markdown/MarkdownDataFile.h"
#include "update/PresetHandler.h"

#include <cmath>

namespace kobu
{

namespace docUpdaterHelpers
{
    juce::String hashJsonText (const juce::var& json)
    {
        return juce::JSON::toString (json, false, 15).replace ("\r\n", "\n");
    }

    juce::String actionHelpText()
    {
        juce::String s;
        s << "### Action" << "\n"
          << "There are three actions available here:  " << "\n"
          << "- You can create the cached files from the markdown files on your system" << "\n"
          << "- You can choose to download the cached files from the server." << "\n"
          << "- You can create an HTML version of your documentation using the supplied templates" << "\n"
          << "- creates a list of markdown files from the KOBU Snippet database" << "\n";
        return s;
    }

    juce::String baseURLHelpText (const juce::String& onlineAddress)
    {
        juce::String s;
        s << "### BaseURL" << "\n"
          << "You can specify a Base URL that will be used in the generated HTML files to resolve relative links.  " << "\n"
          << "If you want it to work on your local computer, leave it empty to use the html link to your specified html folder:  " << "\n"
          << "`file::///{PATH}/`  " << "\n"
          << "otherwise just add your root URL for the online docs, eg.:  " << "\n"
          << "`" << onlineAddress << "`  " << "\n"
          << "> Important: The Base URL **must** end with a slash (`/`), otherwise the links won't work.  " << "\n"
          << "Also your template header has to have this wildcard (which will be replaced before creating the HTML files...:  " << "\n"
          << "\n"
          << "```" << "\n"
          << "<base href=\"{BASE_URL}\"/>" << "\n"
          << "```" << "\n";
        return s;
    }
}

DocUpdater::DocUpdater (MarkdownDatabaseHolder& holderToUpdate, bool shouldStartAtOnce, bool wasEditing,
                        juce::Array<juce::URL> connectionCheckURLs, MainController* mainController)
    : DialogWindowWithBackgroundThread ("Update documentation", mainController),
      MarkdownContentProcessor (holderToUpdate),
      fastMode (shouldStartAtOnce),
      editingShown (wasEditing),
      connectionChecks (std::move (connectionCheckURLs))
{
    using namespace docUpdaterHelpers;

    crawler = std::make_unique<DatabaseCrawler> (holder);
    holder.addContentProcessor (this);

    if (fastMode)
    {
        addStatusAndButtons (false);
        startWorker();
        return;
    }

    holder.addContentProcessor (crawler.get());

    addComboBox ("action", { "Update local cached file", "Update docs from server",
                             "Create local HTML offline docs", "Create Snippet database files" }, "Action");
    auto* actionBox = getComboBoxComponent ("action");
    actionBox->addListener (this);

    actionHelp = std::make_unique<MarkdownHelpButton> (actionBox);
    actionHelp->setHelpText (actionHelpText());

    // The alert window selects the first item of a new box: after editing nothing is chosen.
    if (! editingShown)
        actionBox->setSelectedItemIndex (updateFromServer, juce::dontSendNotification);
    else
        actionBox->setSelectedId (0, juce::dontSendNotification);

    const auto onlineAddress = holder.getDocumentationBaseUrl().toString (false);
    addTextEditor ("baseURL", onlineAddress, "Base URL");
    baseUrlHelp = std::make_unique<MarkdownHelpButton> (getTextEditor ("baseURL"));
    baseUrlHelp->setHelpText (baseURLHelpText (onlineAddress));

    const auto source = holder.getSourceFolder();

    repositoryChooser = std::make_unique<juce::FilenameComponent> ("Markdown Repository", source, false, true, false,
                                                                   juce::String(), juce::String(), "No markdown repository specified");
    repositoryChooser->setSize (400, 32);

    // The export goes beside the repository, so that a later crawl of the repository never
    // reads the HTML files back in as sources.
    htmlTargetChooser = std::make_unique<juce::FilenameComponent> ("Target directory", source.getSiblingFile ("html_build"),
                                                                        true, true, true, juce::String(), juce::String(), "Select a HTML target directory");
    htmlTargetChooser->setSize (400, 32);
    htmlTargetChooser->setEnabled (false);

    addCustomComponent (repositoryChooser.get());
    addCustomComponent (htmlTargetChooser.get());

    crawler->progress = &getProgressValue();
    setHolderProgress (&getProgressValue());

    addStatusAndButtons (true);
}

DocUpdater::~DocUpdater()
{
    // runTask() uses the members below: it has returned before they go.
    stopWorker();
    currentDownload.reset();

    if (crawler != nullptr)
        crawler->progress = nullptr;

    // Only the outputs that still point here: another dialog may have taken them since.
    if (holder.progress == &getProgressValue())
        setHolderProgress (nullptr);

    holder.removeContentProcessor (this);
    holder.removeContentProcessor (crawler.get());
    crawler.reset();

    if (auto* box = getComboBoxComponent ("action"))
        box->removeListener (this);

    actionHelp.reset();
    baseUrlHelp.reset();
    repositoryChooser.reset();
    htmlTargetChooser.reset();
}

bool DocUpdater::canStartTask()
{
    if (auto* box = getComboBoxComponent ("action"))
        selectedAction = box->getSelectedItemIndex();

    if (auto* t = getTextEditor ("baseURL"))
        baseURLText = t->getText();

    if (htmlTargetChooser != nullptr)
        htmlTarget = htmlTargetChooser->getCurrentFile();

    return true;
}

void DocUpdater::comboBoxChanged (juce::ComboBox* box)
{
    if (box != nullptr && box->getSelectedItemIndex() == createHtmlFiles && htmlTargetChooser != nullptr)
        htmlTargetChooser->setEnabled (true);
}

void DocUpdater::logMessage (const juce::String& message)
{
    showStatusMessage (message);
}

void DocUpdater::progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    if (totalLength > 0)
        setProgress ((double) bytesDownloaded / (double) totalLength);
}

void DocUpdater::setHolderProgress (std::atomic<double>* target)
{
    holder.progress = target;
    holder.getDatabase().progress = target;
}

void DocUpdater::setStatus (const juce::String& text)
{
    if (! fastMode)
        showStatusMessage (text);
}

//==============================================================================
bool DocUpdater::isOnline() const
{
    auto checks = connectionChecks;

    if (checks.isEmpty())
        checks.add (holder.getDocumentationBaseUrl().getChildURL ("cache/hash.json"));

    // Two rounds: a server that was just waking up gets a second chance.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& url : checks)
        {
            if (juce::Thread::currentThreadShouldExit())
                return false;

            if (url.isEmpty())
                continue;

            int status = 0;
            const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                     .withConnectionTimeoutMs (serverTimeoutMs)
                                     .withStatusCode (&status);

            if (url.createInputStream (options) != nullptr)
                return true;
        }
    }

    return false;
}

void DocUpdater::runTask()
{
    result = 0;

    if (fastMode)
    {
        holder.sendServerUpdateMessage (true, false);

        if (! isOnline())
        {
            if (editingShown)
                holder.setForceCachedDatabase (false);

            holder.sendServerUpdateMessage (false, false);
            return;
        }

        setHolderProgress (&getProgressValue());
        const auto ok = refreshFromServer();

        if (! juce::Thread::currentThreadShouldExit())
            holder.setForceCachedDatabase (! editingShown);

        holder.sendServerUpdateMessage (false, ok);
        return;
    }

    switch (selectedAction)
    {
        case updateLocalCache:  rebuildLocalCache(); break;
        case updateFromServer:
            holder.sendServerUpdateMessage (true, false);
            holder.sendServerUpdateMessage (false, refreshFromServer());
            break;
        case createHtmlFiles:   createLocalHtmlFiles(); break;
        default:                break;
    }
}

bool DocUpdater::refreshFromServer()
{
    using namespace docUpdaterHelpers;

    setStatus ("Fetching hash from server");

    // A server that takes the request and sends nothing back, or sends without end, would hold
    // the task for good (the read does not watch the exit flag), and with it whoever waits for
    // the task: the dialog's close no longer than the stop time-out, but the instance's
    // teardown without limit. The read gives up as the connection check does, and reads no
    // more than a hash object may hold.
    const auto server = holder.getDocumentationBaseUrl();
    juce::String remoteText;

    if (! server.isEmpty())
    {
        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs (serverTimeoutMs);

        if (auto stream = server.getChildURL ("cache/hash.json").createInputStream (options))
        {
            juce::MemoryOutputStream text;
            text.writeFromInputStream (*stream, maxHashTextSize + 1);
            remoteText = text.toString();
        }
    }

    if (juce::Thread::currentThreadShouldExit())
    {
        result = failed | abortedByUser;
        return false;
    }

    const auto remote = parseHashObject (remoteText);

    if (remoteText.isEmpty() || remote.getDynamicObject() == nullptr)
    {
        result = failed;
        return false;
    }

    result = serverReached;

    const auto folder = holder.getCacheFolder();
    const auto hashFile = folder.getChildFile ("hash.json");
    const auto local = parseHashObject (hashFile.getSize() <= maxHashTextSize ? hashFile.loadFileAsString() : juce::String());

    // A file's server hash is recorded only once that file is in place, so a damaged
    // download is fetched again next time.
    const auto refresh = [&] (const char* key, const juce::String& fileName)
    {
        auto upToDate = readHash (remote, key) == readHash (local, key) && folder.getChildFile (fileName).existsAsFile();

        if (! upToDate && ! juce::Thread::currentThreadShouldExit())
            upToDate = downloadCacheFile (fileName);

        return upToDate;
    };

    const auto contentInPlace = refresh ("content-hash", "content.dat");
    const auto imagesInPlace = ! juce::Thread::currentThreadShouldExit() && refresh ("image-hash", "images.dat");

    if (juce::Thread::currentThreadShouldExit())
    {
        result = failed | abortedByUser;
        return false;
    }

    const auto stored = mergeHashObjects (remote, local, contentInPlace, imagesInPlace);

    folder.createDirectory();
    hashFile.replaceWithText (hashJsonText (stored), false, false, "\n");

    setStatus ("Rebuilding indexes");
    holder.rebuildDatabase();

    return (result.load() & failed) == 0 && ! juce::Thread::currentThreadShouldExit();
}

bool DocUpdater::downloadCacheFile (const juce::String& fileName)
{
    setStatus ("Downloading " + fileName);

    auto source = holder.getDocumentationBaseUrl().getChildURL ("cache/" + fileName);
    const auto folder = holder.getCacheFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    const auto target = folder.getChildFile (fileName);
    const auto temp = target.getSiblingFile ("temp.dat");
    temp.deleteFile();

    currentDownload = source.downloadToFile (temp, juce::URL::DownloadTaskOptions().withListener (this));

    const auto contentFile = fileName == "content.dat";
    const auto bits = contentFile ? (contentCacheUpdated | serverReached) : (imageCacheUpdated | serverReached);

    while (currentDownload != nullptr && ! currentDownload->isFinished())
    {
        if (juce::Thread::currentThreadShouldExit())
        {
            currentDownload.reset();
            temp.deleteFile();
            result = failed | abortedByUser;
            return false;
        }

        juce::Thread::getCurrentThread()->wait (100);
    }

    const auto downloadFailed = currentDownload == nullptr || currentDownload->hadError()
                                || currentDownload->statusCode() >= 400;
    currentDownload.reset();

    setStatus ("Check file integrity");

    // The cache file is replaced only by a download that reads back as a documentation tree.
    const auto valid = ! downloadFailed && MarkdownDataFile::read (temp).isValid();
    auto replaced = false;

    if (valid)
        replaced = temp.copyFileTo (target);

    temp.deleteFile();

    if (! replaced)
        result = result.load() | failed;

    result = result.load() | bits;
    return replaced;
}

void DocUpdater::rebuildLocalCache()
{
    setStatus ("Rebuilding index");
    holder.setForceCachedDatabase (false);

    setStatus ("Create Content cache");
    crawler->clearResolvers();
    holder.addContentProcessor (crawler.get());

    if (! crawler->contentTree.isValid())
        crawler->createContentTree();

    setStatus ("Create Image cache");
    crawler->createImageTree();
}

bool DocUpdater::writeHtmlImages (DatabaseCrawler& source, const juce::File& target)
{
    const auto tree = source.imageTree;
    const auto num = tree.getNumChildren();

    for (int i = 0; i < num; ++i)
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;

        setProgress ((double) i / (double) juce::jmax (1, num));

        const auto child = tree.getChild (i);
        auto path = child["URL"].toString().upToFirstOccurrenceOf ("#", false, false).trim();

        while (path.startsWithChar ('/') || path.startsWithChar ('\\'))
            path = path.substring (1);

        const auto file = target.getChildFile (path);

        // The names come from a downloaded file: nothing is written outside the target.
        if (path.isEmpty() || ! file.isAChildOf (target) || path.containsChar (':'))
        {
            logMessage ("Skipped image outside the target folder: " + child["URL"].toString());
            continue;
        }

        const auto* data = child["Data"].getBinaryData();

        if (data == nullptr)
            continue;

        file.getParentDirectory().createDirectory();

        if (path.endsWithIgnoreCase (".svg"))
        {
            file.replaceWithData (data->getData(), data->getSize());
            continue;
        }

        const auto image = juce::ImageFileFormat::loadFrom (data->getData(), data->getSize());

        if (! image.isValid())
            continue;

        logMessage ("Writing image file " + file.getFullPathName());

        juce::TemporaryFile tmp (file);
        juce::PNGImageFormat png;

        if (auto out = tmp.getFile().createOutputStream())
        {
            png.writeImageToStream (image, *out);
            out.reset();
            tmp.overwriteTargetFileWithTemporary();
        }
    }

    return true;
}

void DocUpdater::createLocalHtmlFiles()
{
    setStatus ("Create local HTML files");

    const auto target = htmlTarget;
    auto base = baseURLText;

    if (target == juce::File())
    {
        setStatus ("Select a HTML target directory");
        requestReset();
        return;
    }

    if (base.isEmpty())
    {
        base = "file:///" + target.getFullPathName().replace ("\\", "/");

        if (! base.endsWithChar ('/'))
            base << "/";
    }

    if (! base.endsWithChar ('/'))
    {
        setStatus ("The base URL needs to end with a slash!");
        requestReset();
        return;
    }

    const auto templateFolder = holder.getSourceFolder().getChildFile ("template");
    target.getChildFile ("template").createDirectory();
    templateFolder.copyDirectoryTo (target.getChildFile ("template"));

    const auto header = target.getChildFile ("template/header.html");
    const auto headerText = header.loadFileAsString();

    if (! headerText.contains ("{BASE_URL}"))
    {
        setStatus ("Your header file doesn't contain the {BASE_URL} wildcard");
        requestReset();
        return;
    }

    header.replaceWithText (headerText.replace ("{BASE_URL}", base), false, false, "\n");

    DatabaseCrawler exporter (holder);
    exporter.logger = this;
    exporter.progress = &getProgressValue();
    exporter.styleData = MarkdownLayout::StyleData::createBright();
    exporter.loadDataFiles (holder.getCacheFolder());

    if (! exporter.contentTree.isValid())
    {
        exporter.createContentTree();
    }

    exporter.createImageTree();

    if (! writeHtmlImages (exporter, target))
        return;

    writeHtmlIndexes (exporter.contentTree, target);

    exporter.htmlDirectory = target;
    exporter.baseURL = base;
    exporter.numTotal = holder.getDatabase().getFlatItems().size();
    exporter.numDone = 0;
    logMessage ("Create HTML files");

    for (const auto& child : exporter.contentTree)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;

        exporter.createHtmlFile (child, true);
    }
}

void DocUpdater::writeHtmlIndexes (const juce::ValueTree& contentTree, const juce::File& target)
{
    // The pages' scripts read the table of contents and the search index from these files.
    MarkdownDataBase db;
    db.rootItem.loadFromValueTree (contentTree);

    target.getChildFile ("template/scripts").createDirectory();

    const auto toc = juce::JSON::toString (db.rootItem.toJSONObject(), false, 15);
    target.getChildFile ("template/scripts/toc.json").replaceWithText ("var rootDb = " + toc + ";\n", false, false, "\n");

    const auto search = juce::JSON::toString (db.getHtmlSearchDatabaseDump(), false, 15);
    target.getChildFile ("template/scripts/search.json").replaceWithText (search, false, false, "\n");
}

//==============================================================================
juce::var DocUpdater::parseHashObject (const juce::String& text)
{
    const auto numBytes = text.getNumBytesAsUTF8();

    if (numBytes > (size_t) maxHashTextSize)
        return {};

    // A text from a download may hold bytes that are no UTF-8: a lead byte at the end would
    // make the parser step past the terminator.
    const auto* raw = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (raw, (int) numBytes))
        return {};

    // The nesting is measured before parsing (the parser recurses once per level); brackets,
    // quotes and backslashes are single bytes in UTF-8.
    int depth = 0;
    auto inString = false, escaped = false;

    for (size_t i = 0; i < numBytes; ++i)
    {
        const auto c = raw[i];

        if (inString)
        {
            if (escaped)            escaped = false;
            else if (c == '\\')    escaped = true;
            else if (c == '"')      inString = false;
            continue;
        }

        if (c == '"')                       inString = true;
        else if (c == '{' || c == '[')      { if (++depth > maxHashNesting) return {}; }
        else if (c == '}' || c == ']')      --depth;
    }

    juce::var parsed;

    if (juce::JSON::parse (text, parsed).failed() || parsed.getDynamicObject() == nullptr)
        return {};

    return parsed;
}

juce::int64 DocUpdater::readHash (const juce::var& hashObject, const juce::Identifier& key)
{
    if (auto* o = hashObject.getDynamicObject())
    {
        const auto& v = o->getProperty (key);

        if (v.isInt() || v.isInt64() || v.isBool())
            return (juce::int64) v;

        if (v.isDouble())
        {
            const auto d = (double) v;
            return std::isfinite (d) && std::abs (d) < 9.0e18 ? (juce::int64) d : 0;
        }

        if (v.isString())
            return v.toString().getLargeIntValue();
    }

    return 0;
}

juce::var DocUpdater::mergeHashObjects (const juce::var& remote, const juce::var& local,
                                        bool contentInPlace, bool imagesInPlace)
{
    auto* merged = new juce::DynamicObject();
    juce::var result (merged);

    if (auto* r = remote.getDynamicObject())
        for (const auto& p : r->getProperties())
            merged->setProperty (p.name, p.value);

    const auto keepLocal = [&] (const juce::Identifier& key)
    {
        auto* l = local.getDynamicObject();

        if (l != nullptr && l->hasProperty (key))
            merged->setProperty (key, l->getProperty (key));
        else
            merged->removeProperty (key);
    };

    if (! contentInPlace)
        keepLocal ("content-hash");

    if (! imagesInPlace)
        keepLocal ("image-hash");

    return result;
}

juce::String DocUpdater::getMessageForResult (int r)
{
    switch (r)
    {
        case serverReached:                                         return "Everything is up to date";
        case serverReached | imageCacheUpdated:                     return "Updated Image blob";
        case serverReached | contentCacheUpdated:                   return "Updated Content blob";
        case serverReached | contentCacheUpdated | imageCacheUpdated: return "Updated Content and Image blob";
        case failed:                                                return "Can't connect to server";
        case failed | serverReached | imageCacheUpdated:            return "The Image.dat file is corrupt";
        case failed | serverReached | contentCacheUpdated:          return "The Content.dat file is corrupt";
        case failed | abortedByUser:                                return "Operation aborted by user";
        default:                                                    return {};
    }
}

void DocUpdater::taskFinished()
{
    if (! fastMode && selectedAction == updateLocalCache)
    {
        PresetHandler::showMessageWindow ("Cache was updated", "Press OK to rebuild the indexes", PresetHandler::Info);
        holder.setForceCachedDatabase (true);
    }

    const auto r = result.load();

    if (r == 0)
        return;

    finalMessage = getMessageForResult (r);

    if (! fastMode)
        PresetHandler::showMessageWindow ("Update finished", finalMessage, (r & failed) != 0 ? PresetHandler::Error : PresetHandler::Info);
}

} // namespace kobu
