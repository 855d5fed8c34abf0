#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "markdown/ui/MarkdownRenderer.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolBase.h"
#include "resources/pools/SharedPool.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/laf/TableHeaderLookAndFeel.h"
#include "ui/panels/PoolTableHelpers.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

/** The pool table panels ("SampleMapPool", "AudioFilePool", "MidiFilePool", "ImagePool"):
    a summary line with the number of loaded entries and their size, and a table with one row
    per loaded entry of the pool (its reference, its size in kB and its use count).

    The panel shows the pool of its kind of the current expansion, or the project's when no
    expansion is current, and follows both the pool and the expansion handler. It keeps no copy
    of the entries: every paint, row count, menu action and drag reads the pool again, so rows
    stay in the pool's order whatever the header's sort indicator says.

    A right click on a row offers its properties (a preview sheet in a call-out box), the file
    in the file browser, a reload, and loading every file of the pool's folder. Rows drag the
    entry's reference with a preview image.
*/
template <typename DataType>
class ExternalFileTableBase : public juce::Component,
                              public FloatingTileContent,
                              public juce::TableListBoxModel,
                              public PoolBase::Listener,
                              public juce::DragAndDropContainer,
                              public juce::Button::Listener,
                              public ExpansionHandler::Listener
{
public:
    using PoolType = SharedPoolBase<DataType>;
    using EntryType = PoolEntry<DataType>;

    /** The results of a row's menu. */
    enum RowMenuItem
    {
        Properties = 1,
        ShowInFinder = 2,
        LoadAll = 3,
        ReloadFile = 4
    };

    //==============================================================================
    /** The properties of one loaded entry: a markdown sheet with its file, reference, hash
        code and metadata, ending with a preview image of its data. Keeps the entry weakly: once
        it is gone the text stays and the image is null.
    */
    class PreviewComponent : public juce::Component
    {
    public:
        /** Answers the sheet's image link with the entry's preview image. */
        class TypedImageProvider : public MarkdownParser::ImageProvider
        {
        public:
            TypedImageProvider (MarkdownParser* parser, juce::WeakReference<EntryType> e)
                : ImageProvider (parser), entry (std::move (e)) {}

            int getPriority() const override                        { return 2; }
            juce::Image getImage (const MarkdownLink& link, float width) override;
            ImageProvider* clone (MarkdownParser* newParser) const override { return new TypedImageProvider (newParser, entry); }
            juce::Identifier getId() const override                 { return "PoolPreviewImageProvider"; }

        private:
            juce::WeakReference<EntryType> entry;
        };

        /** Parses the entry's sheet (empty without an entry) and sizes itself to 256 pixels wide
            and the sheet's height plus 20.
        */
        explicit PreviewComponent (EntryType* e);

        void paint (juce::Graphics& g) override;

        /** The sheet of an entry: every line ends with two spaces and a line feed. */
        static juce::String createSheetText (const EntryType* e);

        MarkdownRenderer& getRenderer() noexcept                    { return renderer; }
        EntryType* getEntry() const noexcept                        { return entry.get(); }

    private:
        juce::WeakReference<EntryType> entry;
        MarkdownRenderer renderer;

        JUCE_DECLARE_NON_COPYABLE (PreviewComponent)
    };

    //==============================================================================
    explicit ExternalFileTableBase (FloatingTile* parentTile);
    ~ExternalFileTableBase() override;

    static juce::Identifier getPanelId()                            { return PoolHelpers::getPoolId<DataType>(); }
    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    /** Binds the pool of the panel's kind of the current expansion (or of the project). */
    void refreshPool();

    PoolType* getPool() const noexcept                              { return pool.get(); }

    /** "Size: n (x.xx MB)" of the bound pool (of an empty one when none is bound). */
    juce::String getSummaryText() const;

    /** The label of the menu item that loads every file of the pool's folder. */
    static juce::String getLoadAllLabel()                           { return "Load all " + getPanelId().toString() + " into pool"; }

    /** The menu of a row: Properties, Show in Finder, Reload File, the load-all item. */
    juce::PopupMenu createRowMenu();

    /** Carries out a result of the row's menu; 0 (dismissed) does nothing. */
    void performRowMenuAction (int result, int row);

    /** Builds the preview of a row's entry (not shown). */
    std::unique_ptr<PreviewComponent> createPreview (int row) const;

    /** Shows the preview of a row in a call-out box beside the row. */
    void showProperties (int row);

    /** The drag image of rows (the first of them): the entry's preview at 256 pixels wide, or
        the "Missing" image.
    */
    juce::Image createDragImage (const juce::SparseSet<int>& rows) const;

    juce::TableListBox& getTable() noexcept                         { return table; }
    juce::Button& getPreviewButton() noexcept                       { return *previewButton; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    void expansionPackLoaded (Expansion* currentExpansion) override;
    void buttonClicked (juce::Button*) override                      {}

    void poolEntryAdded() override                                  { poolEntryRemoved(); }
    void poolEntryRemoved() override;
    void poolEntryChanged (PoolHelpers::Reference) override         { poolEntryRemoved(); }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override         { lastSelectedRow = lastRowSelected; }
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& currentlySelectedRows) override;

private:
    /** The table whose drag image is the entry's preview. */
    class CustomSnapshotTableListBox : public juce::TableListBox
    {
    public:
        explicit CustomSnapshotTableListBox (ExternalFileTableBase& p) : parent (p) {}

        juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;

    private:
        ExternalFileTableBase& parent;
    };

    ExpansionHandler* getExpansionHandler() const;
    juce::Rectangle<int> getContentArea() const;
    static bool pointsToNoFile (const PoolHelpers::Reference& ref);

    juce::WeakReference<PoolType> pool;
    PopupLookAndFeel menuLookAndFeel;
    CustomSnapshotTableListBox table { *this };
    PoolTableHelpers::Factory iconFactory;
    std::unique_ptr<KobuShapeButton> previewButton;
    juce::Font font { StaticTypefaces::getRegularFont (13.0f) };
    int lastSelectedRow = -1;
    std::unique_ptr<TableHeaderLookAndFeel> headerLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ExternalFileTableBase)
};

using SampleMapPoolTable = ExternalFileTableBase<juce::ValueTree>;
using AudioFilePoolTable = ExternalFileTableBase<juce::AudioSampleBuffer>;
using MidiFilePoolTable = ExternalFileTableBase<SharedFileReference<juce::MidiFile>>;
using ImagePoolTable = ExternalFileTableBase<juce::Image>;

// The four tables are compiled once, in ExternalFileTableBase.cpp.
extern template class ExternalFileTableBase<juce::ValueTree>;
extern template class ExternalFileTableBase<juce::AudioSampleBuffer>;
extern template class ExternalFileTableBase<SharedFileReference<juce::MidiFile>>;
extern template class ExternalFileTableBase<juce::Image>;

} // namespace kobu
