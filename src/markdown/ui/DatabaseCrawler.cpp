/*
 * Turns a documentation database into cached trees of texts and images, and into HTML pages.
 * createContentTree() fills a copy of the item tree through the link resolvers; createImageTree()
 * parses those texts for pictures and therefore has to run after it, or after loadDataFiles().
 * writeDataFiles() stores both trees, and Resolver and Provider answer look-ups from such files,
 * sharing one loaded tree per path. While crawling, resolvers and image providers are called under
 * the message manager's lock, which is taken in short stretches so that a crawl on another thread
 * lets the message thread run in between.
 */
#include "markdown/ui/DatabaseCrawler.h"

#include "markdown/MarkdownDataFile.h"
#include "markdown/ui/GlobalPathProvider.h"
#include "markdown/ui/Markdown2HtmlConverter.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "resources/images/ImageDecoder.h"
#include "resources/zstd/ZCompressor.h"

#include <map>
#include <mutex>

namespace kobu
{

namespace databaseCrawlerHelpers
{
    /** The image entry's property with an animated GIF's own bytes, beside its PNG in "Data". */
    constexpr const char* gifDataId = "GifData";

    /** The first node of the url that the test accepts, depth first and parents before
        children; the children of a node of the url are not searched.
    */
    juce::ValueTree findFirst (const juce::ValueTree& node, const juce::String& url,
                               const std::function<bool (const juce::ValueTree&)>& accepts)
    {
        // A rejected node ends the search of its own branch, but the caller's loop goes on with
        // the next sibling, so a later node with the same url can still be found.
        if (node.hasProperty ("URL") && node["URL"].toString() == url)
            return accepts (node) ? node : juce::ValueTree();

        for (const auto& child : node)
            if (auto found = findFirst (child, url, accepts); found.isValid())
                return found;

        return {};
    }

    juce::ValueTree load (const juce::File& root, const char* fileName)
    {
        // An empty root and a missing file both give an invalid tree, which loadDataFiles() takes
        // as a sign to keep the tree it has.
        const auto file = root == juce::File() ? juce::File() : root.getChildFile (fileName);
        return file.existsAsFile() ? MarkdownDataFile::read (file) : juce::ValueTree();
    }

    /** True for a file at or below the folder: links never reach outside their root. */
    bool isInside (const juce::File& f, const juce::File& folder)
    {
        return folder != juce::File() && (f == folder || f.isAChildOf (folder));
    }

    juce::Result writeTree (const juce::ValueTree& tree, const juce::File& target)
    {
        if (! tree.isValid())
            return juce::Result::fail ("Nothing to write to " + target.getFullPathName());

        // Compression comes before any work on the disk, so a tree that can't be compressed leaves
        // an existing file untouched.
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        juce::MemoryBlock frame;

        if (auto r = compressor.compress (tree, frame); r.failed())
            return juce::Result::fail (target.getFullPathName() + ": " + r.getErrorMessage());

        if (! target.getParentDirectory().createDirectory())
            return juce::Result::fail ("Can't create the folder of " + target.getFullPathName());

        // The data go to a temporary file beside the target, which is replaced at the end; a
        // failure while writing leaves the earlier file in place. The folder must exist by now.
        juce::TemporaryFile temp (target);

        if (! temp.getFile().replaceWithData (frame.getData(), frame.getSize()) || ! temp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("Can't write " + target.getFullPathName());

        return juce::Result::ok();
    }

    juce::String readTemplate (const juce::File& folder, const char* name)
    {
        const auto f = folder.getChildFile ("template").getChildFile (name);
        return f.existsAsFile() ? f.loadFileAsString() : juce::String();
    }
} // namespace databaseCrawlerHelpers

//==============================================================================
DatabaseCrawler::DatabaseCrawler (MarkdownDatabaseHolder& holderToUse)
    : MarkdownContentProcessor (holderToUse),
      defaultLogger (std::make_unique<Logger>()),
      database (holderToUse.getDatabase())
{
    const auto root = holder.getSourceFolder();
    addLinkResolver (new MarkdownParser::FolderTocCreator (root));
    addLinkResolver (new MarkdownParser::FileLinkResolver (root));
    // There is no parser yet, hence the null parent; addImagesFromContent() clones the providers
    // for each renderer.
    addImageProvider (new MarkdownParser::GlobalPathProvider (nullptr));
}

DatabaseCrawler::~DatabaseCrawler()
{
    contentTree = {};
    imageTree = {};
}

// On the message thread the answer is false, so a crawl started there runs to its end. Elsewhere
// the exit flag of the current juce::Thread decides; a thread that JUCE did not start has none and
// is not stopped.
bool DatabaseCrawler::threadShouldStop()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        return false;

    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

void DatabaseCrawler::logMessage (const juce::String& message)
{
    defaultLogger->logMessage (message);

    if (auto* l = logger.get())
        l->logMessage (message);
}

void DatabaseCrawler::createContentTree()
{
    // The total has to be known before the walk, which divides by it for the progress.
    numTotal = database.getFlatItems().size();
    contentTree = database.rootItem.createValueTree();
    addContentToValueTree (contentTree);
    logMessage ("Resolved URLs: " + juce::String (numResolved));
    logMessage ("unresolved URLs: " + juce::String (numUnresolved));
}

// A ValueTree is a handle to shared data, so the properties set on v and its children land in
// contentTree. Being stopped leaves the nodes not yet reached without text.
void DatabaseCrawler::addContentToValueTree (juce::ValueTree& v)
{
    if (threadShouldStop())
        return;

    ++numDone;

    if (progress != nullptr && numTotal > 0)
        progress->store ((double) numDone / (double) numTotal);

    const auto root = holder.getSourceFolder();
    // The stored type replaces the one the constructor found. A node without "LinkType" gets 0,
    // which is Invalid.
    const auto link = MarkdownLink (root, v["URL"].toString()).withType ((MarkdownLink::Type) (int) v.getProperty ("LinkType", 0));

    // A url with an anchor points into a page, so the node gets no text, counts as neither
    // resolved nor unresolved, and its children are not visited.
    if (link.toString (MarkdownLink::AnchorText).isNotEmpty())
        return;

    const auto source = link.resolveToFile (MarkdownLink::ContentFile, root);

    // The path is stored relative to the source folder, and left out for a file outside it.
    if (databaseCrawlerHelpers::isInside (source, root))
        v.setProperty ("FilePath", source.getRelativePathFrom (root), nullptr);

    v.setProperty ("LinkType", (int) link.getType(), nullptr);

    for (auto* r : linkResolvers)
    {
        // Waiting for the message thread gives up when this thread is asked to stop.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        // Leaves the whole branch: the node stays without text and uncounted, and its children are
        // not visited.
        if (! lock.lockWasGained() || threadShouldStop())
            return;

        const auto content = r->getContent (link);

        // The first resolver with a text wins; an empty answer passes the link on to the next one.
        // The lock is released after each try.
        if (content.isNotEmpty())
        {
            v.setProperty ("Content", content, nullptr);
            ++numResolved;
            break;
        }
    }

    if (! v.hasProperty ("Content"))
    {
        logMessage ("Can't resolve URL " + link.toString (MarkdownLink::Complete));
        ++numUnresolved;
    }

    for (int i = 0; i < v.getNumChildren(); ++i)
    {
        auto child = v.getChild (i);
        addContentToValueTree (child);
    }
}

void DatabaseCrawler::createImageTree()
{
    // A tree that is already there, loaded or from an earlier call, is kept and nothing is
    // crawled.
    if (imageTree.isValid())
        return;

    imageTree = juce::ValueTree ("Images");

    if (progress != nullptr)
        progress->store (0.0);

    numDone = 0;

    // Without a content tree the result is an empty but valid tree, which writeDataFiles() can
    // store.
    if (contentTree.isValid())
        addImagesFromContent (contentTree);
}

void DatabaseCrawler::addImagesFromContent (const juce::ValueTree& v)
{
    if (threadShouldStop())
        return;

    // The value is stored before counting: with 4 items the first node reports 0.0 and the second
    // 0.25. The test of numTotal also avoids a division by zero.
    if (progress != nullptr && numTotal > 0)
    {
        progress->store ((double) numDone / (double) numTotal);
        ++numDone;
    }

    const auto content = v["Content"].toString();

    if (content.isNotEmpty())
    {
        // Declared outside the locked block because it outlives it: it is built under the lock,
        // its elements are read without it, and it is destroyed at the end of this branch.
        std::unique_ptr<MarkdownRenderer> renderer;

        {
            const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

            if (! lock.lockWasGained())
                return;

            renderer = std::make_unique<MarkdownRenderer> (juce::String());
            renderer->setStyleData (styleData);
            renderer->databaseHolder = &holder;

            for (auto* p : imageProviders)
                renderer->setImageProvider (p->clone (renderer.get()));

            renderer->setText (content);
        }

        juce::Array<MarkdownLink> links;

        for (auto* e : renderer->getElements())
            e->addImageLinks (links);

        const auto root = holder.getSourceFolder();

        for (const auto& l : links)
        {
            if (threadShouldStop())
            {
                // The message thread may be waiting for this one: the renderer holds no
                // component yet, so it goes without the lock.
                renderer.reset();
                return;
            }

            // The key is made from the link against the source folder, in the same format that
            // Provider uses for its look-ups. Changing one side alone would make stored images
            // unfindable.
            const auto m = l.withRoot (root);
            const auto key = m.toString (MarkdownLink::UrlWithAnchor);

            // A picture named by several pages is resolved and stored once.
            if (imageTree.getChildWithProperty ("URL", key).isValid())
                continue;

            juce::Image img;
            juce::MemoryBlock ownBytes;

            {
                const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

                if (! lock.lockWasGained())
                {
                    renderer.reset();
                    return;
                }

                // All pictures are resolved with a width of 1000; Provider::getImage() fits them
                // later to the width it is asked for.
                img = renderer->resolveImage (m, 1000.0f);

                if (img.isValid())
                    ownBytes = renderer->resolveImageData (m);
            }

            // A failed picture leaves no entry, so the next page that names it tries again.
            if (! img.isValid())
                continue;

            logMessage ("Writing image " + l.toString (MarkdownLink::UrlWithAnchor));

            juce::ValueTree child ("Image");
            child.setProperty ("URL", key, nullptr);

            const auto type = m.getType();

            if (type == MarkdownLink::WebLink || type == MarkdownLink::Icon || type == MarkdownLink::Image)
            {
                // "Data" is the PNG of the image shown, whatever the file was; an animated GIF
                // also keeps the file's own bytes beside it, so that its frames can play from
                // the cache.
                juce::MemoryOutputStream png;
                juce::PNGImageFormat format;

                if (format.writeImageToStream (img, png))
                    child.setProperty ("Data", png.getMemoryBlock(), nullptr);

                if (ImageDecoder::countGifFrames (ownBytes.getData(), ownBytes.getSize()) > 1)
                    child.setProperty (databaseCrawlerHelpers::gifDataId, ownBytes, nullptr);
            }
            else if (type == MarkdownLink::SvgImage)
            {
                // An SVG is kept as its source, not as pixels, so that getImage() can draw it at
                // the width needed. A file outside the root, or larger than the limit, leaves the
                // entry without "Data".
                const auto f = m.resolveToFile (MarkdownLink::ImageFile, root);
                juce::MemoryBlock bytes;

                if (databaseCrawlerHelpers::isInside (f, root) && f.existsAsFile()
                    && f.getSize() <= MarkdownDataFile::maxFileSize && f.loadFileAsData (bytes))
                    child.setProperty ("Data", bytes, nullptr);
            }

            // The entry is added even when no data could be stored; getImage() rejects such an
            // entry.
            imageTree.appendChild (child, nullptr);
        }

        // Whether the lock was gained is not tested: if the wait was given up, the renderer goes
        // all the same. The lock ends with this block, before the children are visited.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        renderer.reset();
    }

    for (const auto& child : v)
        addImagesFromContent (child);
}

void DatabaseCrawler::loadDataFiles (const juce::File& folder)
{
    // A crawler that holds both trees already serves them: nothing is read or added.
    if (contentTree.isValid() && imageTree.isValid())
        return;

    // Each tree is replaced only when its file gives a valid one, so a missing file does not
    // discard what was crawled.
    if (const auto c = databaseCrawlerHelpers::load (folder, "content.dat"); c.isValid())
        contentTree = c;

    if (const auto i = databaseCrawlerHelpers::load (folder, "images.dat"); i.isValid())
        imageTree = i;

    // These read through SharedCacheFile and not from the two members. They are added even when no
    // file was found, and then give empty texts and leave links unchanged.
    addLinkResolver (new Resolver (folder));
    addImageProvider (new Provider (folder, nullptr));
}

juce::Result DatabaseCrawler::writeDataFiles (const juce::File& folder) const
{
    // The content goes first, and its failure leaves the image file alone. A missing image tree is
    // also a failure, reported after the content has been written.
    if (auto r = databaseCrawlerHelpers::writeTree (contentTree, folder.getChildFile ("content.dat")); r.failed())
        return r;

    return databaseCrawlerHelpers::writeTree (imageTree, folder.getChildFile ("images.dat"));
}

void DatabaseCrawler::createHtmlFile (const juce::ValueTree& v, bool isTopLevel)
{
    using namespace databaseCrawlerHelpers;

    if (progress != nullptr && numTotal > 0)
        progress->store ((double) numDone / (double) numTotal);

    ++numDone;

    MarkdownDataBase::Item item;
    item.loadFromValueTree (v);

    // The title of a top-level node stays in the member for all pages below it, as the recursion
    // passes false.
    if (isTopLevel)
        sectionTitle = item.tocString;

    // Returns before the loop at the end, so the children of such a node get no page either.
    if (item.url.getType() == MarkdownLink::Invalid || item.url.toString (MarkdownLink::AnchorText).isNotEmpty())
        return;

    // Against the export folder the constructor would look for the page there, so the type is
    // taken from the node.
    const auto target = item.url.withRoot (htmlDirectory).withType ((MarkdownLink::Type) (int) v.getProperty ("LinkType", 0));
    // "guide/intro.html#first-steps" becomes "guide/intro.html". A leading "/" has to go, because
    // getChildFile() would take the text as an absolute path.
    const auto relative = target.toString (MarkdownLink::HtmlFilePath).upToFirstOccurrenceOf ("#", false, false)
                                .trimCharactersAtStart ("/");
    const auto file = htmlDirectory.getChildFile (relative);

    if (relative.isNotEmpty() && isInside (file, htmlDirectory))
    {
        // The link, the database holder and the resolvers are set before parse(), and the header
        // values are read after it.
        Markdown2HtmlConverter converter (database, v["Content"].toString());
        converter.setCurrentLink (item.url);
        converter.databaseHolder = &holder;

        for (auto* r : linkResolvers)
            converter.addCopiedLinkResolver (r->clone (&converter));

        converter.parse();

        const auto error = converter.prepareLinks();

        // A link error is only logged; the page is still written.
        if (error.isNotEmpty())
            logMessage ("ERROR: " + file.getFullPathName() + " : " + error);

        converter.sectionTitle = sectionTitle;
        // The templates come from the "template" folder inside the export folder; a missing one
        // gives an empty text.
        converter.header = readTemplate (htmlDirectory, "header.html");
        converter.footer = readTemplate (htmlDirectory, "footer.html");

        const auto& header = converter.getHeader();
        const auto description = header.getFirstValue ("summary");
        const auto keyword = header.getFirstValue ("keywords");
        // In the section "Guide" a page with the keyword "Intro" gets "Guide | Intro", while the
        // page with the keyword "Guide" gets just "Guide".
        const auto titleSuffix = keyword != sectionTitle ? sectionTitle + " | " + keyword : sectionTitle;

        const auto page = converter.generatePage (titleSuffix, description);

        if (! file.getParentDirectory().createDirectory())
        {
            logMessage ("ERROR: " + file.getFullPathName() + " : can't create the folder");
        }
        else
        {
            juce::TemporaryFile temp (file);

            // Writes UTF-8 without a byte order mark and with "\n" line ends, then swaps the file
            // in, so that a failed write does not leave half a page.
            if (! temp.getFile().replaceWithText (page, false, false, "\n") || ! temp.overwriteTargetFileWithTemporary())
                logMessage ("ERROR: " + file.getFullPathName() + " : can't write the file");
        }
    }
    else
    {
        logMessage ("ERROR: " + file.getFullPathName() + " : outside the export folder");
    }

    // Children are visited even when this node's page failed.
    for (const auto& child : v)
        createHtmlFile (child, false);
}

std::shared_ptr<DatabaseCrawler::SharedCacheFile> DatabaseCrawler::SharedCacheFile::get (const juce::File& folder, const char* fileName)
{
    if (folder == juce::File())
        return {};

    // The files in use, by path; a file nobody uses any more is read afresh next time.
    static std::mutex cacheLock;
    static std::map<juce::String, std::weak_ptr<SharedCacheFile>> files;

    const auto file = folder.getChildFile (fileName);
    std::shared_ptr<SharedCacheFile> shared;

    {
        // This lock covers only the map. The file is read after it is released, so a slow read
        // does not hold up look-ups of other files.
        const std::scoped_lock sl (cacheLock);

        // Drops the entries whose users are gone, so that the map does not grow with every folder
        // ever used.
        for (auto it = files.begin(); it != files.end();)
            it = it->second.expired() ? files.erase (it) : std::next (it);

        // A new path creates an empty weak pointer here, which locks to null just like an expired
        // one; both cases then make a new object.
        auto& slot = files[file.getFullPathName()];
        shared = slot.lock();

        if (shared == nullptr)
        {
            shared = std::make_shared<SharedCacheFile> (file);
            slot = shared;
        }
    }

    // The check for changes happens here and not in getTree(). Users who already share the object
    // see the new tree as well.
    shared->reloadIfChanged();
    return shared;
}

void DatabaseCrawler::SharedCacheFile::reloadIfChanged()
{
    const std::scoped_lock sl (lock);
    const auto exists = file.existsAsFile();
    const auto newModified = exists ? file.getLastModificationTime() : juce::Time();
    // The size -1 tells a missing file from an empty one, whose size is 0.
    const auto newSize = exists ? file.getSize() : (juce::int64) -1;

    // An invalid tree is never taken as up to date, so a missing or unreadable file is tried again
    // at each call. The size catches a rewrite that left the time unchanged but altered the
    // length.
    if (tree.isValid() && newModified == modified && newSize == size)
        return;

    tree = exists ? MarkdownDataFile::read (file) : juce::ValueTree();
    modified = newModified;
    size = newSize;
}

juce::ValueTree DatabaseCrawler::SharedCacheFile::getTree() const
{
    // The caller gets a handle. A reload puts another tree in the member and does not edit the old
    // one, so a search already running finishes on the data it started with.
    const std::scoped_lock sl (lock);
    return tree;
}

DatabaseCrawler::Resolver::Resolver (const juce::File& rootToUse)
    : rootDirectory (rootToUse),
      data (SharedCacheFile::get (rootToUse, "content.dat"))
{
}

juce::String DatabaseCrawler::Resolver::getContent (const MarkdownLink& url)
{
    const auto tree = getTree();

    if (! tree.isValid())
        return {};

    // A node of the path with an empty text lets the search go on.
    return databaseCrawlerHelpers::findFirst (tree, url.toString (MarkdownLink::PlainUrl),
                                              [] (const juce::ValueTree& n) { return n["Content"].toString().isNotEmpty(); })
                                  ["Content"].toString();
}

MarkdownLink DatabaseCrawler::Resolver::resolveLinkType (const MarkdownLink& url)
{
    const auto tree = getTree();

    if (! tree.isValid())
        return url;

    // Every node is accepted here, so the first one with the path decides the type even when its
    // text is empty, unlike in getContent().
    const auto node = databaseCrawlerHelpers::findFirst (tree, url.toString (MarkdownLink::PlainUrl),
                                                         [] (const juce::ValueTree&) { return true; });

    // A url that is not in the tree keeps the type it came with.
    return node.isValid() ? url.withType ((MarkdownLink::Type) (int) node["LinkType"]) : url;
}

DatabaseCrawler::Provider::Provider (const juce::File& rootToUse, MarkdownParser* parentToUse)
    : ImageProvider (parentToUse),
      rootDirectory (rootToUse),
      data (SharedCacheFile::get (rootToUse, "images.dat"))
{
}

juce::Image DatabaseCrawler::Provider::getImage (const MarkdownLink& url, float width)
{
    // The same width serves for drawing an SVG and for the final fit.
    const auto w = MarkdownParser::FileBasedImageProvider::narrowWidth (url, width);
    juce::Image img;

    // An entry without data, or whose data do not decode, lets the search go on.
    databaseCrawlerHelpers::findFirst (getTree(), url.toString (MarkdownLink::UrlWithAnchor), [&] (const juce::ValueTree& entry)
    {
        // Null when the property is missing or holds no binary data.
        const auto* block = entry["Data"].getBinaryData();

        if (block == nullptr || block->isEmpty())
            return false;

        if (url.getType() == MarkdownLink::SvgImage)
        {
            // Text that is not XML, or gives no drawable, leaves img invalid, so the entry is
            // rejected below.
            if (auto xml = juce::parseXML (block->toString()))
                if (auto drawable = juce::Drawable::createFromSVG (*xml))
                    img = MarkdownParser::FileBasedImageProvider::drawDrawable (*drawable, w);
        }
        else
        {
            ImageDecoder::decode (block->getData(), block->getSize(), img, ImageDecoder::defaultMaxPixels);
        }

        // The search is used for its side effect: the picture is left in img, and the node
        // returned is ignored.
        return img.isValid();
    });

    return MarkdownParser::FileBasedImageProvider::resizeImageToFit (img, w);
}

juce::MemoryBlock DatabaseCrawler::Provider::getImageData (const MarkdownLink& url) const
{
    juce::MemoryBlock data;

    databaseCrawlerHelpers::findFirst (getTree(), url.toString (MarkdownLink::UrlWithAnchor), [&] (const juce::ValueTree& entry)
    {
        using databaseCrawlerHelpers::gifDataId;
        // When the GIF's own bytes are there they alone are considered; the PNG in "Data" is not a
        // fallback for them.
        const auto* block = entry.hasProperty (gifDataId) ? entry[gifDataId].getBinaryData() : entry["Data"].getBinaryData();

        if (block == nullptr || ImageDecoder::readDeclaredSize (block->getData(), block->getSize()).isEmpty())
            return false;

        // The block belongs to the tree's entry, so its bytes are copied for the caller.
        data = *block;
        return true;
    });

    return data;
}

} // namespace kobu
