#pragma once

#include "markdown/ui/MarkdownParser.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kobu
{

/** The documentation database: a sorted tree of items made from a folder of markdown pages.

    Every folder, every page and every level-one to level-four headline of a page becomes an
    Item with a title, a link, keywords, a description, a colour, an icon, a sort index and a
    search weight, most of them read from the page's front matter. The tree is filled by item
    generators (a DirectoryItemGenerator scans a folder) or restored from the compressed
    "content.dat" by a MarkdownDatabaseHolder, which owns the database and rebuilds it.

    @code
    MarkdownDataBase db;
    db.rootDirectory = docFolder;
    auto root = MarkdownDataBase::DirectoryItemGenerator (docFolder, juce::Colours::white).createRootItem (db);
    @endcode
*/
class MarkdownDataBase
{
public:
    /** One node of the tree; a value (copying copies the whole subtree). */
    struct Item
    {
        Item() = default;

        /** A page item: its link is the file's path below the root folder. */
        Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywordsToUse,
              const juce::String& descriptionToUse);

        Item (const Item& other);
        Item& operator= (const Item& other);

        /** The value tree stored in "content.dat" (type "Item", one child per child item). */
        juce::ValueTree createValueTree() const;

        /** Fills this item and its children from such a tree: children get their parent's
            weight minus 10 as base weight and their parent's link type when theirs is unresolved.
        */
        void loadFromValueTree (const juce::ValueTree& v);

        /** The table-of-contents entry of the web export: "URL", "Title", "Colour", "Children". */
        juce::var toJSONObject() const;

        /** Visits this item, then its subtrees depth-first, until a visit returns true. */
        bool callForEach (const std::function<bool (Item&)>& f);

        /** absoluteWeight when set, else baseWeight, plus deltaWeight. */
        int getWeight() const noexcept { return (absoluteWeight != -1 ? absoluteWeight : baseWeight) + deltaWeight; }

        /** Sets the base weight and gives every child, recursively, this weight minus 10. */
        void setBaseWeight (int newBaseWeight);

        /** Gives the colour to this item when it has none, then to the children with its own. */
        void applyColour (juce::Colour c);

        /** Appends a child and points its parent (and its children's) at this item. */
        void addChild (const Item& child);

        /** Reads the front-matter key "index". */
        void applyIndexFromHeader (const MarkdownYamlHeader& header);

        /** Reads the front-matter key "weight": "80!" is absolute, "+5" and "-5" are deltas. */
        void applyWeightFromHeader (const MarkdownYamlHeader& header);

        /** The order of children: indexed items first by index, then by title, naturally. */
        static bool lessThan (const Item& a, const Item& b);

        /** Sorts the children (not their subtrees) in the item order. */
        void sortChildren();

        juce::String tocString;
        MarkdownLink url;
        juce::StringArray keywords;
        juce::String description;
        bool alwaysOpen = false;
        juce::Colour colour;
        juce::String icon;
        int index = -1;
        int deltaWeight = 0;
        int absoluteWeight = -1;
        int baseWeight = 100;
        Item* parent = nullptr;
        std::vector<Item> children;

    private:
        void adoptChildren();
    };

    /** The page shown, the page after it and that page's title. */
    struct NavigationLinks
    {
        MarkdownLink current, next;
        juce::String nextTitle;
    };

    /** Makes the top-level item of one part of the documentation. */
    class ItemGeneratorBase
    {
    public:
        ItemGeneratorBase (const juce::File& root, juce::Colour c) : colour (c), rootDirectory (root) {}
        virtual ~ItemGeneratorBase() = default;

        virtual Item createRootItem (MarkdownDataBase& parent) = 0;

        juce::Colour colour;
        juce::File rootDirectory;
        Item rootItem;

        JUCE_DECLARE_NON_COPYABLE (ItemGeneratorBase)
    };

    /** Scans a folder: an item per folder and per ".md" page, headline items below pages; a
        folder's "Readme.md" gives the folder its front matter and headlines.
    */
    class DirectoryItemGenerator : public ItemGeneratorBase
    {
    public:
        DirectoryItemGenerator (const juce::File& folder, juce::Colour c)
            : ItemGeneratorBase (folder, c), startDirectory (folder) {}

        Item createRootItem (MarkdownDataBase& parent) override;

        void addFileRecursive (Item& folder, const juce::File& f);
        void fillItemFromFile (const juce::File& root, Item& item, const juce::File& file, juce::Colour c) const;

        juce::File startDirectory;

        /** Folders deeper than this are not scanned (a link loop of folders ends here). */
        static constexpr int maxDepth = 32;

    private:
        int depth = 0;
    };

    MarkdownDataBase() = default;

    /** The link of an item with that path, or the link made from the text. */
    MarkdownLink getLink (const juce::String& linkText);

    /** Every item in tree order (the root first), built on first use. */
    juce::Array<Item>& getFlatItems();

    /** The web export's search index: one entry per titled child of a titled item. */
    juce::var getHtmlSearchDatabaseDump();

    /** The page a parser shows and the one after it in the database of its holder. */
    static NavigationLinks getNavigationLinks (const MarkdownParser& parser);

    /** Empties the tree, the flat list and the generators. */
    void clear();

    Item rootItem;

    /** Pages exported from this database end in a footer with the next page. */
    bool createFooter = false;

    juce::Array<Item> flatItems;
    juce::File rootDirectory;
    juce::OwnedArray<ItemGeneratorBase> itemGenerators;

    /** Written by the rebuilding thread, read by a progress display; may be null. */
    std::atomic<double>* progress = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MarkdownDataBase)
};

} // namespace kobu
