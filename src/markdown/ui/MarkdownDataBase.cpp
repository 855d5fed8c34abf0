/*
 * Builds the documentation tree from a folder of markdown pages and answers the lookups made on
 * it: links, the search index and the next page. A DirectoryItemGenerator walks the folder, parses
 * each page and returns a finished root item; alternatively loadFromValueTree() restores a tree
 * that createValueTree() stored. Items are held by value inside their parent's vector, so copying
 * or adding one moves addresses and the parent pointers are set again each time. Weights flow
 * downwards, each level starting 10 below its parent's weight, so an item's own weight fields must
 * be set before its children get theirs. The lookups walk the tree, or a flat copy of it that is
 * made once and kept until it is emptied.
 */
#include "markdown/ui/MarkdownDataBase.h"

#include "markdown/ui/MarkdownDatabaseHolder.h"
#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

namespace markdownDataBaseHelpers
{
    /** The integer at the start of the text: leading blanks, an optional sign, then digits. */
    int leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        auto negative = false;

        // Either sign is consumed, but only a minus negates: "-5" gives -5 and "+5" gives 5. Text
        // without a digit at this point gives 0.
        if (*p == '-' || *p == '+')
            negative = p.getAndAdvance() == '-';

        juce::int64 value = 0;

        while (juce::CharacterFunctions::isDigit (*p))
        {
            value = value * 10 + (p.getAndAdvance() - '0');

            // Clamping after each digit keeps the next multiplication by ten well inside 64 bits,
            // however long the digit run is.
            if (value > std::numeric_limits<int>::max())
                value = std::numeric_limits<int>::max();
        }

        return (int) (negative ? -value : value);
    }

    // Keeps the alpha byte, which loadFromValueTree() needs because zero alpha means that an item
    // has no colour of its own.
    juce::String colourToHex (juce::Colour c)
    {
        return juce::String::toHexString ((int) c.getARGB());
    }

    // Drops the alpha and pads to six digits, so that leading zeros survive: 0xff00ff7f becomes
    // "#00FF7F".
    juce::String colourToHtml (juce::Colour c)
    {
        return "#" + juce::String::toHexString ((int) (c.getARGB() & 0xffffff)).paddedLeft ('0', 6).toUpperCase();
    }

    /** True when the link is at or below the path (both in their plain url form). */
    bool isBelow (const MarkdownLink& link, const juce::String& folderPath)
    {
        return link.toString (MarkdownLink::PlainUrl).startsWith (folderPath);
    }
} // namespace markdownDataBaseHelpers

//==============================================================================
MarkdownDataBase::Item::Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywordsToUse,
                              const juce::String& descriptionToUse)
    : url (root, file.getRelativePathFrom (root).replaceCharacter ('\\', '/')),
      keywords (keywordsToUse),
      description (descriptionToUse)
{
}

// The parent pointer is copied as it is, so a copy still points at the source's parent until a new
// parent adopts it. The copied children are pointed at this object, since they would otherwise
// refer to the source.
MarkdownDataBase::Item::Item (const Item& other)
    : tocString (other.tocString), url (other.url), keywords (other.keywords), description (other.description),
      alwaysOpen (other.alwaysOpen), colour (other.colour), icon (other.icon), index (other.index),
      deltaWeight (other.deltaWeight), absoluteWeight (other.absoluteWeight), baseWeight (other.baseWeight),
      parent (other.parent), children (other.children)
{
    adoptChildren();
}

MarkdownDataBase::Item& MarkdownDataBase::Item::operator= (const Item& other)
{
    if (this != &other)
    {
        tocString = other.tocString;
        url = other.url;
        keywords = other.keywords;
        description = other.description;
        alwaysOpen = other.alwaysOpen;
        colour = other.colour;
        icon = other.icon;
        index = other.index;
        deltaWeight = other.deltaWeight;
        absoluteWeight = other.absoluteWeight;
        baseWeight = other.baseWeight;
        parent = other.parent;
        children = other.children;
        adoptChildren();
    }

    return *this;
}

// Handles one level only. Deeper levels are right already, because each child adopted its own
// children when it was copied.
void MarkdownDataBase::Item::adoptChildren()
{
    for (auto& c : children)
        c.parent = this;
}

void MarkdownDataBase::Item::addChild (const Item& child)
{
    // The vector may reallocate here and copy every child to a new address, so pointers and
    // references to existing children do not survive this call. The item is stored as a copy:
    // later changes to the argument do not reach the tree.
    children.push_back (child);
    adoptChildren();
}

// The base weight is not stored, since loadFromValueTree() works it out again from the parents.
juce::ValueTree MarkdownDataBase::Item::createValueTree() const
{
    juce::ValueTree v ("Item");
    v.setProperty ("Description", description, nullptr);
    v.setProperty ("Keywords", keywords.joinIntoString (";"), nullptr);
    v.setProperty ("URL", url.toString (MarkdownLink::Complete), nullptr);
    v.setProperty ("LinkType", (int) url.getType(), nullptr);
    v.setProperty ("TocString", tocString, nullptr);
    v.setProperty ("Colour", markdownDataBaseHelpers::colourToHex (colour), nullptr);
    v.setProperty ("Icon", icon, nullptr);
    v.setProperty ("AlwaysOpen", alwaysOpen, nullptr);
    v.setProperty ("Index", index, nullptr);
    v.setProperty ("DeltaWeight", deltaWeight, nullptr);
    v.setProperty ("AbsoluteWeight", absoluteWeight, nullptr);

    for (const auto& c : children)
        v.appendChild (c.createValueTree(), nullptr);

    return v;
}

void MarkdownDataBase::Item::loadFromValueTree (const juce::ValueTree& v)
{
    const auto keywordText = v["Keywords"].toString();
    keywords.clear();

    if (keywordText.isNotEmpty())
        keywords.addTokens (keywordText, ";", {});

    description = v["Description"].toString();
    // A tree without a "LinkType" yields an unresolved link, which the loop below replaces with
    // the parent's type when the item is a child.
    url = MarkdownLink (juce::File(), v["URL"].toString()).withType ((MarkdownLink::Type) (int) v.getProperty ("LinkType", (int) MarkdownLink::UnresolvedPage));
    tocString = v["TocString"].toString();
    colour = juce::Colour ((juce::uint32) v["Colour"].toString().getHexValue32());
    icon = v["Icon"].toString();
    alwaysOpen = (bool) v.getProperty ("AlwaysOpen", false);
    // The weights have to be read before the children are loaded, because the loop derives their
    // base weight from getWeight(). With an absolute weight of 80 and a delta of 5, the children
    // start at 75.
    deltaWeight = (int) v.getProperty ("DeltaWeight", 0);
    absoluteWeight = (int) v.getProperty ("AbsoluteWeight", -1);
    index = (int) v.getProperty ("Index", -1);

    children.clear();
    children.reserve ((size_t) v.getNumChildren());

    for (const auto& childTree : v)
    {
        Item child;
        child.loadFromValueTree (childTree);
        // The child's subtree was just loaded against the default base weight of 100; this call
        // recalculates all of it from the real parent.
        child.setBaseWeight (getWeight() - 10);

        if (child.url.getType() == MarkdownLink::UnresolvedPage)
            child.url = child.url.withType (url.getType());

        addChild (child);
    }
}

juce::var MarkdownDataBase::Item::toJSONObject() const
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("URL", url.toString (MarkdownLink::HtmlFilePath));
    obj->setProperty ("Title", tocString);
    obj->setProperty ("Colour", markdownDataBaseHelpers::colourToHtml (colour));

    juce::Array<juce::var> list;

    for (const auto& c : children)
        list.add (c.toJSONObject());

    obj->setProperty ("Children", list);
    return juce::var (obj);
}

// The visitor may change the item's fields, but must not add or remove children of an item whose
// children are being walked, as that would invalidate the loop's iterators.
bool MarkdownDataBase::Item::callForEach (const std::function<bool (Item&)>& f)
{
    if (f (*this))
        return true;

    for (auto& c : children)
        if (c.callForEach (f))
            return true;

    return false;
}

// A base of 90 with a delta of 5 gives the children 85. With an absolute weight of 80 and no delta
// they get 70, whatever base is passed. Changing the delta or absolute weight later does not reach
// the children until this is called again.
void MarkdownDataBase::Item::setBaseWeight (int newBaseWeight)
{
    baseWeight = newBaseWeight;

    for (auto& c : children)
        c.setBaseWeight (getWeight() - 10);
}

void MarkdownDataBase::Item::applyColour (juce::Colour c)
{
    // Zero alpha, the state of a default colour, stands for "not set".
    if (colour.getAlpha() == 0)
        colour = c;

    for (auto& child : children)
        child.applyColour (colour);
}

void MarkdownDataBase::Item::applyIndexFromHeader (const MarkdownYamlHeader& header)
{
    const auto text = header.getFirstValue ("index");

    // Without the key the index stays -1, which means unindexed. Text that does not start with a
    // number gives 0 and so counts as an index.
    if (text.isNotEmpty())
        index = markdownDataBaseHelpers::leadingInteger (text);
}

void MarkdownDataBase::Item::applyWeightFromHeader (const MarkdownYamlHeader& header)
{
    using markdownDataBaseHelpers::leadingInteger;
    const auto text = header.getFirstValue ("weight");

    // The exclamation mark is tested first, so "-5!" is an absolute -5 and not a delta. For deltas
    // only the digits after the sign count, and a plain "80" with no mark changes nothing.
    if (text.containsChar ('!'))
        absoluteWeight = leadingInteger (text.upToFirstOccurrenceOf ("!", false, false));
    else if (text.containsChar ('+'))
        deltaWeight = leadingInteger (text.fromFirstOccurrenceOf ("+", false, false));
    else if (text.containsChar ('-'))
        deltaWeight = -leadingInteger (text.fromFirstOccurrenceOf ("-", false, false));
}

// Items with index 2 "B", index 1 "Z" and no index "A" end up as Z, B, A. Two items with the same
// index compare as equal whatever their titles, which leaves their order to the sort.
bool MarkdownDataBase::Item::lessThan (const Item& a, const Item& b)
{
    if (a.index != -1)
        return b.index == -1 || a.index < b.index;

    if (b.index != -1)
        return false;

    return a.tocString.compareNatural (b.tocString) < 0;
}

void MarkdownDataBase::Item::sortChildren()
{
    // The sort must be stable: items with equal indexes, such as the headlines of a folder's
    // readme, keep the order in which they were added.
    std::stable_sort (children.begin(), children.end(), [] (const Item& a, const Item& b) { return lessThan (a, b); });
    adoptChildren();
}

//==============================================================================
void MarkdownDataBase::DirectoryItemGenerator::fillItemFromFile (const juce::File& root, Item& item,
                                                                  const juce::File& file, juce::Colour c) const
{
    MarkdownParser parser (file.existsAsFile() ? file.loadFileAsString() : juce::String());
    parser.parse();

    const auto& header = parser.getHeader();
    // The assignment below resets the whole item, children and weights included, so a link set by
    // the caller is saved first and put back afterwards.
    const auto previousUrl = item.url;

    item = Item (root, file, header.getValues ("keywords"), header.getFirstValue ("summary"));

    if (previousUrl.isValid())
        item.url = previousUrl;

    item.colour = c;
    item.tocString = header.getTitle();
    item.icon = header.getFirstValue ("icon");
    item.applyIndexFromHeader (header);
    // Must come before the headlines are added, because their base weight is taken from this
    // item's weight.
    item.applyWeightFromHeader (header);

    for (auto* e : parser.getElements())
    {
        auto* h = dynamic_cast<MarkdownParser::Headline*> (e);

        if (h == nullptr)
            continue;

        const auto text = h->content.getText().trim();

        // A headline that repeats the page title gets no item, since the page item already stands
        // for it.
        if (text == item.tocString)
            continue;

        Item sub (root, file, header.getValues ("keywords"), header.getFirstValue ("summary"));
        sub.description = h->content.getText();
        sub.url = item.url.withAnchor (h->anchorURL);
        sub.colour = c;
        // Headlines from level three down have no title, which keeps them out of the search index;
        // their text remains in the description.
        sub.tocString = h->level >= 3 ? juce::String() : text;
        sub.setBaseWeight (item.getWeight() - 10);

        if (sub.url.getType() == MarkdownLink::UnresolvedPage)
            sub.url = sub.url.withType (item.url.getType());

        item.addChild (sub);
    }
}

// Fills the given item as a folder or as a page. An item that comes back without a valid link was
// not filled, and the calling loop drops it.
void MarkdownDataBase::DirectoryItemGenerator::addFileRecursive (Item& folder, const juce::File& f)
{
    if (f.isDirectory())
    {
        // The start folder is at depth 0, so folders at depths 0 to 31 are scanned.
        if (depth >= maxDepth)
            return;

        const auto relative = f == rootDirectory ? juce::String ("/") : f.getRelativePathFrom (rootDirectory).replaceCharacter ('\\', '/');
        folder.url = MarkdownLink (rootDirectory, relative);

        const auto readme = folder.url.resolveToFile (MarkdownLink::ContentFile, folder.url.getRoot());

        if (readme.existsAsFile())
        {
            // The front matter as the parser reads it, whatever the file's line ends.
            MarkdownParser readmeParser (folder.url.toString (MarkdownLink::FileHeader, folder.url.getRoot()));
            readmeParser.parse();
            const auto& header = readmeParser.getHeader();
            folder.keywords = header.getValues ("keywords");
            folder.tocString = header.getTitle();
            folder.description = header.getFirstValue ("summary");
            folder.icon = header.getFirstValue ("icon");

            const auto colourText = header.getFirstValue ("colour");

            if (colourText.isNotEmpty())
            {
                const auto value = (juce::uint32) colourText.substring (1).getHexValue32();

                // The first character is skipped and the rest read as hex, alpha first:
                // "#FF33AA00" is accepted, while "#33AA00" has no alpha byte, falls below the
                // limit and leaves the colour unset.
                if (value >= 0x1000000)
                    folder.colour = juce::Colour (value);
            }

            folder.applyIndexFromHeader (header);
            folder.applyWeightFromHeader (header);

            Item page;
            fillItemFromFile (rootDirectory, page, readme, folder.colour);

            if (page.url.isValid())
            {
                folder.description = page.description;
                folder.keywords = page.keywords;

                for (auto& sub : page.children)
                {
                    // Index 0 places the readme's headlines ahead of unindexed entries and of
                    // those with a positive index, in their order on the page.
                    sub.index = 0;
                    // The headline is reached through the folder's link plus its anchor rather
                    // than through the readme file's own path.
                    sub.url = folder.url.withAnchor (sub.url.toString (MarkdownLink::AnchorText));
                    sub.setBaseWeight (folder.getWeight() - 10);

                    if (sub.url.getType() == MarkdownLink::UnresolvedPage)
                        sub.url = sub.url.withType (folder.url.getType());

                    folder.addChild (sub);
                }
            }
        }

        auto entries = f.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                         juce::File::FollowSymlinks::no);

        // The file system's listing order is not guaranteed; sorting by path makes the result
        // repeatable, also for entries the later sort treats as equal.
        std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName() < b.getFullPathName(); });

        ++depth;

        for (const auto& entry : entries)
        {
            if (! entry.isDirectory() && ! entry.hasFileExtension (".md"))
                continue;

            Item child;
            addFileRecursive (child, entry);

            // Skips the readme, already merged into the folder above, and folders beyond the depth
            // limit.
            if (! child.url.isValid())
                continue;

            // Done once the child is complete, so that the new weight passes through its whole
            // subtree before addChild() copies it.
            child.setBaseWeight (folder.getWeight() - 10);

            if (child.url.getType() == MarkdownLink::UnresolvedPage)
                child.url = child.url.withType (folder.url.getType());

            folder.addChild (child);
        }

        --depth;
        folder.sortChildren();
    }
    else if (f.getFileName().toLowerCase() != "readme.md")
    {
        fillItemFromFile (rootDirectory, folder, f, colour);
    }
}

MarkdownDataBase::Item MarkdownDataBase::DirectoryItemGenerator::createRootItem (MarkdownDataBase& parent)
{
    rootDirectory = parent.rootDirectory;

    // Links are paths below the root: a scanned folder outside the database's root (a
    // separate cache folder) is its own root rather than a "../" path.
    if (rootDirectory == juce::File() || ! (startDirectory == rootDirectory || startDirectory.isAChildOf (rootDirectory)))
        rootDirectory = startDirectory;

    Item item;
    depth = 0;
    addFileRecursive (item, startDirectory);

    // A colour from the root folder's readme replaces the generator's own, and is then given to
    // the items that still have none.
    if (item.colour.getAlpha() != 0)
        colour = item.colour;

    item.applyColour (colour);
    return item;
}

//==============================================================================
MarkdownLink MarkdownDataBase::getLink (const juce::String& linkText)
{
    const MarkdownLink link (juce::File(), linkText);

    if (link.getType() != MarkdownLink::UnresolvedPage)
        return link;

    // Only an unresolved link is looked up. The first item in tree order with the same path and
    // anchor wins; without a match the unresolved link is returned.
    const auto key = link.toString (MarkdownLink::UrlWithAnchor);
    MarkdownLink found = link;

    rootItem.callForEach ([&] (Item& item)
    {
        if (item.url.toString (MarkdownLink::UrlWithAnchor) != key)
            return false;

        found = item.url;
        return true;
    });

    return found;
}

juce::Array<MarkdownDataBase::Item>& MarkdownDataBase::getFlatItems()
{
    // The list holds copies and is filled only while empty, so code that changes rootItem must
    // also empty flatItems or callers keep seeing the old tree.
    if (flatItems.isEmpty())
    {
        rootItem.callForEach ([this] (Item& item)
        {
            flatItems.add (item);
            return false;
        });
    }

    return flatItems;
}

juce::var MarkdownDataBase::getHtmlSearchDatabaseDump()
{
    using namespace markdownDataBaseHelpers;

    juce::Array<juce::var> list;
    const auto apiPath = MarkdownLink (rootDirectory, "/scripting/scripting-api/").toString (MarkdownLink::PlainUrl);

    rootItem.callForEach ([&] (Item& item)
    {
        // An untitled item adds no entries for its children, but returning false lets the walk go
        // on into them, so their own titled children can still be listed.
        if (item.tocString.isEmpty())
            return false;

        for (const auto& child : item.children)
        {
            if (child.tocString.isEmpty())
                continue;

            auto key = item.tocString + ": " + child.tocString;

            // Below the scripting API path, a child with an anchor is written as a call: "Synth"
            // with "noteOn" gives "Synth.noteOn()". Elsewhere, or without an anchor, it is "Synth:
            // noteOn".
            if (isBelow (child.url, apiPath) && child.url.toString (MarkdownLink::AnchorText).isNotEmpty())
                key = item.tocString + "." + child.tocString + "()";

            auto* entry = new juce::DynamicObject();
            entry->setProperty ("key", key);
            entry->setProperty ("url", child.url.toString (MarkdownLink::HtmlFilePath));
            entry->setProperty ("weight", child.getWeight());
            entry->setProperty ("color", colourToHtml (child.colour));
            list.add (juce::var (entry));
        }

        return false;
    });

    return list;
}

MarkdownDataBase::NavigationLinks MarkdownDataBase::getNavigationLinks (const MarkdownParser& parser)
{
    NavigationLinks links;
    // The anchor is removed so that the page item itself is matched, wherever on the page the
    // reader is.
    links.current = parser.getLastLink().withAnchor ({});

    if (parser.databaseHolder == nullptr)
        return links;

    auto& db = parser.databaseHolder->getDatabase();
    const auto& items = db.getFlatItems();
    const auto current = links.current.toString (MarkdownLink::Complete);

    for (int i = 0; i < items.size(); ++i)
    {
        if (items.getReference (i).url.toString (MarkdownLink::Complete) != current)
            continue;

        // Headline items of the current page follow it in the flat list and are passed over by
        // comparing links without anchors: in A, A#x, A#y, B the page after A is B. The loop runs
        // one step past the end so that the last page returns with an empty next link; that test
        // has to precede the element access.
        for (int j = i + 1; j <= items.size(); ++j)
        {
            if (j == items.size())
                return links;

            const auto& next = items.getReference (j);
            const auto nextUrl = next.url.withAnchor ({});

            if (nextUrl.toString (MarkdownLink::Complete) != current)
            {
                links.next = db.getLink (nextUrl.toString (MarkdownLink::UrlWithAnchor));
                links.nextTitle = next.tocString;
                return links;
            }
        }
    }

    return links;
}

void MarkdownDataBase::clear()
{
    for (int i = itemGenerators.size(); --i >= 0;)
        itemGenerators.remove (i);

    // Emptying the list makes getFlatItems() build it again on its next call. Its copies hold
    // parent pointers into the old tree, so it must not outlive rootItem's contents. The footer
    // flag and the progress pointer keep their values.
    flatItems.clearQuick();
    rootDirectory = juce::File();
    rootItem = Item();
}

} // namespace kobu
