/*
 * Shows the loaded entries of one resource pool as a table with a summary line, and offers a menu,
 * a preview sheet and dragging for its rows. refreshPool() chooses the pool and moves the listener
 * registration to it; the other methods read through that weak pointer and cope with a null pool.
 * Pool notifications refresh the row count and repaint, while a loaded expansion makes the panel
 * choose its pool again. Rows are identified by their index in the pool, which is turned into a
 * reference and then into a weak handle whenever data is needed.
 */
#include "ui/panels/ExternalFileTableBase.h"

#include "markdown/ui/codeeditor/InsertTextInCodeEditor.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/Expansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolHelpers.h"
#include "ui/tiles/FloatingTile.h"
#include "update/SystemOpener.h"

#include <cmath>

namespace kobu
{

namespace externalFileTableDetail
{
    constexpr int previewWidth = 256;
    // Shared by paint() and resized(), so the summary text and the table below it agree on where
    // the strip ends.
    constexpr int summaryHeight = 32;

    /** The size of an entry as the table counts it: a 32-bit value. */
    template <typename DataType>
    int getEntrySize (const DataType& data)
    {
        return (int) SharedPoolBase<DataType>::getDataSize (data);
    }

    /** Megabytes with exactly two decimals, rounded half up. */
    juce::String toMegabyteText (juce::uint64 totalBytes)
    {
        const float mb = (float) totalBytes / 1024.0f / 1024.0f;
        // Adding 0.5 before the floor rounds to the nearest hundredth: 1234567 bytes are about
        // 1.1774 MB, which becomes 117.74, then 118, and prints as "1.18".
        const double rounded = std::floor ((double) mb * 100.0 + 0.5) / 100.0;
        return juce::String (rounded, 2);
    }
} // namespace externalFileTableDetail

//==============================================================================
template <typename DataType>
juce::Image ExternalFileTableBase<DataType>::PreviewComponent::TypedImageProvider::getImage (const MarkdownLink&, float width)
{
    // The link is ignored, so any image in the sheet gets this entry's preview. The entry is
    // looked up on each request because it may have left the pool while the sheet is open.
    if (auto* e = entry.get())
        return PoolTableHelpers::createPreviewImage (&e->data, width);

    return {};
}

template <typename DataType>
ExternalFileTableBase<DataType>::PreviewComponent::PreviewComponent (EntryType* e)
    : entry (e),
      renderer (createSheetText (e))
{
    MarkdownLayout::StyleData style;
    style.fontSize = 14.0f;
    style.textColour = juce::Colours::white;
    renderer.setStyleData (style);
    // The provider goes in before parsing and measuring, so the preview link can already be
    // answered when the height is worked out. It holds its own weak reference to the entry.
    renderer.setImageProvider (new TypedImageProvider (&renderer, entry));
    renderer.parse();

    const auto h = renderer.getHeightForWidth ((float) externalFileTableDetail::previewWidth);
    setSize (externalFileTableDetail::previewWidth, (int) h + 20);
}

template <typename DataType>
void ExternalFileTableBase<DataType>::PreviewComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (10);
    renderer.draw (g, area, area.toFloat());
}

template <typename DataType>
juce::String ExternalFileTableBase<DataType>::PreviewComponent::createSheetText (const EntryType* e)
{
    if (e == nullptr)
        return {};

    const juce::String nl ("  \n");
    const auto& ref = e->ref;

    juce::String s;
    s << "### File" << nl;
    // An embedded item is shown as a fixed word instead of a path on disk.
    s << "**File:** " << (ref.getMode() == PoolHelpers::Reference::EmbeddedItem ? juce::String ("Embedded")
                                                                                 : ref.getFile().getFullPathName()) << nl;
    s << "**Reference:** `" << ref.getReferenceString() << "`" << nl;
    s << "**Hashcode:** " << juce::String (ref.getHashCode()) << nl;

    // The metadata section appears only if the additional data is an object; for other values the
    // sheet goes straight on to the preview.
    if (auto* obj = e->additionalData.getDynamicObject())
    {
        s << "### Metadata" << nl;

        for (const auto& p : obj->getProperties())
            s << "**" << p.name.toString() << "**: " << p.value.toString() << nl;
    }

    s << "### Preview" << nl;
    s << "![preview](/images/preview)" << nl;
    return s;
}

//==============================================================================
template <typename DataType>
juce::ScaledImage ExternalFileTableBase<DataType>::CustomSnapshotTableListBox::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y)
{
    // ListBox reads x and y as the position of the image when it works out the offset from the
    // mouse. They are fixed here and don't depend on the dragged row.
    x = 256;
    y = 128;
    return juce::ScaledImage (parent.createDragImage (rows), 1.0);
}

//==============================================================================
template <typename DataType>
ExternalFileTableBase<DataType>::ExternalFileTableBase (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    previewButton = std::make_unique<KobuShapeButton> ("Preview", this, iconFactory, juce::String());
    addAndMakeVisible (*previewButton);

    if (auto* h = getExpansionHandler())
        h->addListener (this);

    addAndMakeVisible (table);
    table.setModel (this);

    headerLookAndFeel = std::make_unique<TableHeaderLookAndFeel>();
    // The header keeps a plain pointer to this object without owning it, which is why the
    // destructor has to detach it again.
    table.getHeader().setLookAndFeel (headerLookAndFeel.get());
    table.getHeader().setSize (getWidth(), 22);

    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff3d3d3d));
    table.setOutlineThickness (0);
    table.getViewport()->setScrollBarsShown (true, false, true, false);
    // Menu actions and drags work on a single row, so multiple selection is switched off.
    table.setMultipleSelectionEnabled (false);

    const auto flags = juce::TableHeaderComponent::defaultFlags;
    // The column ids run from 1 in the order of the texts the pool returns for a row; paintCell()
    // subtracts 1 to get the index. Reordering the ids would put texts under the wrong heading.
    table.getHeader().addColumn ("File Name", 1, 60, 30, -1, flags);
    table.getHeader().addColumn ("Size", 2, 50, 30, -1, flags);
    table.getHeader().addColumn ("References", 3, 50, 30, -1, flags);

    // Comes last because it updates the table, which needs its model and columns by then.
    refreshPool();
}

template <typename DataType>
ExternalFileTableBase<DataType>::~ExternalFileTableBase()
{
    if (auto* h = getExpansionHandler())
        h->removeListener (this);

    // The pool can outlive the panel, so it must not keep a pointer to this listener. If the pool
    // went first, the weak pointer is null and there is nothing to undo.
    if (auto* p = pool.get())
        p->removeListener (this);

    // The look and feel is declared after the table and would be destroyed before it, so the
    // header has to let go of it first.
    table.getHeader().setLookAndFeel (nullptr);
    table.setModel (nullptr);
    headerLookAndFeel.reset();
}

template <typename DataType>
ExpansionHandler* ExternalFileTableBase<DataType>::getExpansionHandler() const
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getExpansionHandler() : nullptr;
}

template <typename DataType>
juce::Rectangle<int> ExternalFileTableBase<DataType>::getContentArea() const
{
    // Inside its tile the panel covers the whole tile and keeps its title bar free.
    auto* tile = getParentTile();

    // The check matters while the panel isn't the tile's current content, for example when it is
    // used on its own; its local bounds apply then.
    if (tile != nullptr && tile->getCurrentPanelComponent() == this)
        return tile->getContentBounds();

    return getLocalBounds();
}

template <typename DataType>
void ExternalFileTableBase<DataType>::refreshPool()
{
    // The old pool is released before a new one is bound. Otherwise the panel would go on
    // receiving its notifications, and the destructor, which knows just the bound pool, would
    // leave that registration behind.
    if (auto* p = pool.get())
        p->removeListener (this);

    pool = nullptr;

    if (auto* mc = getMainController())
    {
        PoolCollection* collection = nullptr;

        if (auto* h = mc->getExpansionHandler())
            if (auto* e = h->getCurrentExpansion())
                collection = e->getPoolCollection();

        // The project's pools are the fallback both when no expansion is current and when the
        // current one returns no collection.
        if (collection == nullptr)
            if (auto* project = mc->getSampleManager().getProjectHandler())
                collection = project->getPoolCollection();

        if (collection != nullptr)
            pool = collection->template getPool<DataType>();
    }

    if (auto* p = pool.get())
        p->addListener (this);

    // Needed even if no pool was found, so that rows of the previous pool disappear.
    table.updateContent();
    repaint();
}

template <typename DataType>
void ExternalFileTableBase<DataType>::expansionPackLoaded (Expansion*)
{
    // The argument isn't used; refreshPool() asks the handler for its current expansion, which may
    // be none.
    refreshPool();
}

template <typename DataType>
void ExternalFileTableBase<DataType>::poolEntryRemoved()
{
    // The added and changed notifications end up here too. updateContent() makes the table ask for
    // the row count again, and the repaint renews the summary line, which this component draws
    // itself.
    table.updateContent();
    repaint();
}

//==============================================================================
template <typename DataType>
juce::String ExternalFileTableBase<DataType>::getSummaryText() const
{
    int count = 0;
    juce::uint64 total = 0;

    if (auto* p = pool.get())
    {
        // Counts the same entries as getNumRows(), so an entry whose data has died is still part
        // of the number, though it adds no bytes.
        count = p->getNumLoadedFiles();

        for (int i = 0; i < count; ++i)
        {
            const auto ref = p->getReference (i);

            if (ref == PoolHelpers::Reference())
                continue;   // an entry held weakly that has died adds nothing

            // A weak handle is enough to read the size and doesn't keep the entry loaded.
            auto handle = p->getWeakReferenceToItem (ref);

            if (auto* data = handle.getData())
                total += (juce::uint64) (juce::int64) externalFileTableDetail::getEntrySize (*data);
        }
    }

    return "Size: " + juce::String (count) + " (" + externalFileTableDetail::toMegabyteText (total) + " MB)";
}

template <typename DataType>
void ExternalFileTableBase<DataType>::paint (juce::Graphics& g)
{
    const auto area = getContentArea();

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));

    // The strip is inset by 4 pixels on each side: an area 400 wide gives a text box of 392 by 24.
    // The limits at 0 keep a very small panel from producing negative sizes.
    const juce::Rectangle<int> textArea (area.getX() + 4, area.getY() + 4, juce::jmax (0, area.getWidth() - 8),
                                         juce::jmax (0, juce::jmin (area.getHeight(), externalFileTableDetail::summaryHeight) - 8));
    g.drawText (getSummaryText(), textArea, juce::Justification::left, true);
}

template <typename DataType>
void ExternalFileTableBase<DataType>::resized()
{
    const auto area = getContentArea();

    // A panel lower than the strip gives the table a height of 0 instead of a negative one.
    const int top = juce::jmin (area.getHeight(), externalFileTableDetail::summaryHeight);
    table.setBounds (area.getX(), area.getY() + top, area.getWidth(), area.getHeight() - top);

    const juce::Rectangle<int> row (area.getX() + 4, area.getY() + 4, juce::jmax (0, area.getWidth() - 8), juce::jmax (0, top - 8));
    // withLeft() keeps the right edge in place, so the button sits at the right end of the strip.
    // In an area 400 wide it spans x 368 to 396, and a row narrower than 28 is filled completely.
    previewButton->setBounds (row.withLeft (row.getRight() - juce::jmin (row.getWidth(), 28)));

    auto& header = table.getHeader();
    // The name column takes what the two fixed columns leave: 300 of 400 pixels. Below a width of
    // 130 it stays at its minimum of 30.
    header.setColumnWidth (1, juce::jmax (30, getWidth() - 100));
    header.setColumnWidth (2, 50);
    header.setColumnWidth (3, 50);
}

//==============================================================================
template <typename DataType>
int ExternalFileTableBase<DataType>::getNumRows()
{
    auto* p = pool.get();
    return p != nullptr ? p->getNumLoadedFiles() : 0;
}

template <typename DataType>
void ExternalFileTableBase<DataType>::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowNumber % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));

    // Painted after the stripe and translucent, so a selected odd row still shows its stripe
    // underneath.
    if (rowIsSelected)
        g.fillAll (juce::Colour (0x44000000));
}

template <typename DataType>
void ExternalFileTableBase<DataType>::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    auto* p = pool.get();

    if (p == nullptr)
        return;

    const auto texts = p->getTextDataForId (rowNumber);
    const int index = columnId - 1;

    // Covers a row for which the pool returns fewer texts than there are columns, including none.
    if (! juce::isPositiveAndBelow (index, texts.size()))
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (font);
    g.drawText (texts[index], 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

template <typename DataType>
void ExternalFileTableBase<DataType>::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    auto* p = pool.get();
    auto* mc = getMainController();

    if (p == nullptr || mc == nullptr)
        return;

    // The code editor is looked for from the root component of the open editor (the root,
    // then its direct children); without an open editor nothing is inserted.
    auto* root = mc->getEditorRootLink().getRootComponent();

    if (root == nullptr)
        return;

    const auto ref = p->getReference (rowNumber);

    // Stops a reference to a deleted file from being written into a script.
    if (pointsToNoFile (ref))
        return;

    insertTextInCodeEditor (root, ref.getReferenceString());
}

template <typename DataType>
void ExternalFileTableBase<DataType>::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    // Left clicks are left to the table's normal selection.
    if (! e.mods.isRightButtonDown())
        return;

    // The menu is asynchronous, so the panel may be gone when the choice arrives. The row number
    // is captured rather than the entry, and performRowMenuAction() looks it up in the pool bound
    // at that moment.
    juce::Component::SafePointer<ExternalFileTableBase> safeThis (this);

    createRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&table),
                                   [safeThis, rowNumber] (int result)
    {
        if (safeThis != nullptr)
            safeThis->performRowMenuAction (result, rowNumber);
    });
}

template <typename DataType>
juce::PopupMenu ExternalFileTableBase<DataType>::createRowMenu()
{
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLookAndFeel);
    // The ids come from RowMenuItem and have to stay above 0, because PopupMenu reports 0 for a
    // dismissed menu.
    m.addItem (Properties, "Properties");
    m.addItem (ShowInFinder, "Show in Finder");
    m.addItem (ReloadFile, "Reload File");
    m.addItem (LoadAll, getLoadAllLabel());
    return m;
}

template <typename DataType>
void ExternalFileTableBase<DataType>::performRowMenuAction (int result, int row)
{
    auto* p = pool.get();

    if (p == nullptr || result == 0)
        return;

    switch (result)
    {
        case Properties:
            showProperties (row);
            break;
        case ShowInFinder:
            SystemOpener::revealFile (p->getReference (row).getFile());
            break;
        case ReloadFile:
        {
            const auto ref = p->getReference (row);

            // A row without a valid entry yields a default reference, and there is nothing to load
            // for it.
            if (ref != PoolHelpers::Reference())
                p->loadFromReference (ref, PoolLoadMode::ReloadWeak);   // the handle is dropped at once

            break;
        }
        case LoadAll:
            p->loadAllFilesFromProjectFolder();
            break;
        default:
            break;
    }
}

template <typename DataType>
std::unique_ptr<typename ExternalFileTableBase<DataType>::PreviewComponent> ExternalFileTableBase<DataType>::createPreview (int row) const
{
    EntryType* e = nullptr;
    // Declared outside the block below so that the handle lives until the preview has been built
    // from the raw entry pointer taken out of it.
    typename PoolType::ManagedPtr handle;

    if (auto* p = pool.get())
    {
        const auto ref = p->getReference (row);

        if (ref != PoolHelpers::Reference())
            handle = p->getWeakReferenceToItem (ref);

        e = handle.getEntry();
    }

    // Without a pool or a valid row the preview is still created, with a null entry and an empty
    // sheet, so callers don't have to test for null.
    return std::make_unique<PreviewComponent> (e);
}

template <typename DataType>
void ExternalFileTableBase<DataType>::showProperties (int row)
{
    auto preview = createPreview (row);

    auto* viewport = table.getViewport();
    const int rowHeight = table.getRowHeight();
    // Works out the row's rectangle in table coordinates, taking the scroll position into account.
    // Row 5 with a row height of 22, a viewport starting at y 22 and scrolled by 44 gives 110 + 22
    // - 44 = 88.
    const juce::Rectangle<int> rowArea (viewport->getX(),
                                        row * rowHeight + viewport->getY() - viewport->getViewPositionY(),
                                        viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getWidth() : viewport->getWidth(),
                                        rowHeight);

    // The box takes over the preview. With no parent component it is placed on the desktop, so the
    // area has to be in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (preview), table.localAreaToGlobal (rowArea), nullptr);
}

template <typename DataType>
bool ExternalFileTableBase<DataType>::pointsToNoFile (const PoolHelpers::Reference& ref)
{
    if (ref.getMode() == PoolHelpers::Reference::Invalid)
        return true;

    // Only absolute files are checked on disk. Other valid references, such as embedded items,
    // count as pointing to something without a check.
    if (ref.isAbsoluteFile())
    {
        const auto f = ref.getFile();
        return f == juce::File() || ! f.exists() || f.isDirectory();
    }

    return false;
}

template <typename DataType>
juce::Image ExternalFileTableBase<DataType>::createDragImage (const juce::SparseSet<int>& rows) const
{
    auto* p = pool.get();

    if (p == nullptr)
        return PoolHelpers::createMissingImage (externalFileTableDetail::previewWidth, 128);

    // An empty selection falls back to the first row, and for several rows the first one stands
    // for all.
    const auto ref = p->getReference (rows.isEmpty() ? 0 : rows[0]);

    if (pointsToNoFile (ref))
        return PoolHelpers::createMissingImage (externalFileTableDetail::previewWidth, 128);

    auto handle = p->getWeakReferenceToItem (ref);

    // The reference can be valid while its data is no longer loaded; the placeholder below covers
    // that case.
    if (auto* data = handle.getData())
        return PoolTableHelpers::createPreviewImage (data, (float) externalFileTableDetail::previewWidth);

    return PoolHelpers::createMissingImage (externalFileTableDetail::previewWidth, 150);
}

template <typename DataType>
juce::var ExternalFileTableBase<DataType>::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    auto* p = pool.get();

    // A void result tells ListBox not to start a drag at all.
    if (p == nullptr || rows.isEmpty())
        return {};

    return p->getReference (rows.getRange (0).getStart()).createDragDescription();
}

// The member definitions live in this file, so a further data type needs its own line here and the
// matching extern declaration in the header; without an instantiation its users fail to link.
template class ExternalFileTableBase<juce::ValueTree>;
template class ExternalFileTableBase<juce::AudioSampleBuffer>;
template class ExternalFileTableBase<SharedFileReference<juce::MidiFile>>;
template class ExternalFileTableBase<juce::Image>;

} // namespace kobu
