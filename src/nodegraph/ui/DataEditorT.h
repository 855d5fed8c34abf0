#pragma once

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/DataEditorBase.h"
#include "nodegraph/ui/DataTypeIconFactory.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/complex_ui_laf.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "complexdata/ui/ComponentWithDefinedSize.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "complexdata/ui/TableEditor.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

#include <memory>
#include <type_traits>

namespace vantra::data::ui::pimpl
{

/** The editor of one data slot of a node: the display of the slot's kind (EditorType) over
    the object the holder uses now, a button that chooses where the data lives (embedded in
    the node, in one of the network's external slots, or in a new external slot) and, with
    WithDragHandle, the drag handle of the node's modulation output below.

    While the slot uses external data the display is outlined with a dashed line and labelled
    with the slot's number ("#1" for Index 0). A ring buffer's display comes from the display
    factory when the kind of its property object has a display of its own (an analyser's
    spectrum, ...), else it is an EditorType: the slot keeps its own type over a kind's default
    display (a plain ring stays an EditorType, not the modulation plotter). Its menu also
    opens the ring's property editor.

    The display is drawn by a complex_ui_laf of its own (dark panels, the curves in the node's
    colour). When the holder switches to another object a new display is built for it on the
    message thread; until then the previous display stays. The editor takes the display's fixed size
    when it declares one, else defaultWidth x defaultHeight.
*/
template <class HolderType, class DataObjectType, class EditorType, bool WithDragHandle>
class editorT : public editor_base,
                public juce::Button::Listener
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 130;

    /** The width of the margin left of the display and of the button column right of it. */
    static constexpr int sideMargin = 28;

    /** The height of the button (and drag-handle) row and the gap above it. */
    static constexpr int dragRowHeight = 28;
    static constexpr int dragRowGap = 10;

    /** The colour id under which the display gets the node colour on every tick. The
        displays draw in the node colour through complex_ui_laf, which reads the colour that
        the node component sets under VantraExtraComponentBase::nodeColourId; the analyser
        displays answer fixed colours for their own ids. None of the displays draws with this
        id; it stays set so that a look that asks the display for it finds the node colour.
    */
    static constexpr int displayNodeColourId = (int) 0xff123532;

    /** The keys that the table form's curve needs for the mouse wheel. */
    static constexpr int curveWheelModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier;

    /** Menu item ids after the slot list. */
    enum MenuIds { editPropertiesId = 9000, showInBigPopupId = 9001 };

    static constexpr bool isRingBuffer = std::is_same_v<DataObjectType, kobu::SimpleRingBuffer>;

    editorT (kobu::PooledUIUpdater* updaterToUse, HolderType* holder)
        : editor_base (holder, updaterToUse),
          slotButton (*this, getTypeName().toLowerCase(), iconFactory),
          updater (updaterToUse)
    {
        addAndMakeVisible (slotButton);
        slotButton.setToggleStateAndRefreshShape (getSlotIndex() != -1);

        if (holder != nullptr)
            shownData = holder->getCurrentData();

        refreshDataEditor();

        if constexpr (WithDragHandle)
        {
            sourceDragHandle = std::make_unique<ModulationSourceBaseComponent> (updater);
            addAndMakeVisible (*sourceDragHandle);
        }

        if (auto* sized = dynamic_cast<kobu::ComponentWithDefinedSize*> (dataEditor.get()))
            setSize (sized->getFixedBounds().getWidth(), sized->getFixedBounds().getHeight());
        else
            setSize (defaultWidth, defaultHeight);
    }

    ~editorT() override
    {
        masterReference.clear();
        sourceDragHandle = nullptr;
        typedDisplay = nullptr;
        dataEditor = nullptr;
        shownData = nullptr;
    }

    //==============================================================================
    /** The kind of data the editor shows. */
    static constexpr brel::ExternalData::DataType getDataType()
    {
        using DT = brel::ExternalData::DataType;

        if constexpr (std::is_base_of_v<kobu::Table, DataObjectType>)                        return DT::Table;
        else if constexpr (std::is_base_of_v<kobu::SliderPackData, DataObjectType>)          return DT::SliderPack;
        else if constexpr (std::is_base_of_v<kobu::MultiChannelAudioBuffer, DataObjectType>) return DT::AudioFile;
        else if constexpr (std::is_base_of_v<kobu::FilterDataObject, DataObjectType>)        return DT::FilterCoefficients;
        else                                                                                 return DT::DisplayBuffer;
    }

    /** The data type's name ("Table", "DisplayBuffer", ...); the slot button carries it in
        lower case ("table", "displaybuffer").
    */
    static juce::String getTypeName()
    {
        return brel::ExternalData::getDataTypeName (getDataType());
    }

    /** The slot's "Index": -1 embedded, k external slot k (-1 without a holder). */
    int getSlotIndex() const
    {
        if (auto* h = getObject())
            return (int) h->getDataTree().getProperty ("Index", -1);

        return -1;
    }

    /** Builds the display for the object shown; nothing when the object is gone or of another
        kind (the previous display then stays).
    */
    void refreshDataEditor()
    {
        auto* data = dynamic_cast<DataObjectType*> (shownData.get());

        if (data == nullptr)
            return;

        std::unique_ptr<juce::Component> newDisplay;

        if constexpr (isRingBuffer)
            newDisplay = kobu::RingBufferDisplayFactory::createDisplay (data, kobu::RingBufferDisplayFactory::LookUp::kindDisplaysOnly);

        typedDisplay = nullptr;

        if (newDisplay == nullptr)
        {
            auto own = std::make_unique<EditorType>();
            typedDisplay = own.get();
            newDisplay = std::move (own);
        }
        else
        {
            typedDisplay = dynamic_cast<EditorType*> (newDisplay.get());
        }

        dataEditor = std::move (newDisplay);

        if (auto* e = dynamic_cast<kobu::ComplexDataUIBase::EditorBase*> (dataEditor.get()))
        {
            e->setComplexDataUIBase (data);
            e->setEditorLookAndFeel (new complex_ui_laf(), true);
        }

        if (updater != nullptr)
            data->setGlobalUIUpdater (updater);

        addAndMakeVisible (*dataEditor);
        slotButton.setToggleStateAndRefreshShape (getSlotIndex() != -1);

        // Bending the curve with the wheel needs Shift and Command: the plain wheel is the
        // graph's.
        if constexpr (std::is_base_of_v<kobu::TableEditor, EditorType>)
            if (typedDisplay != nullptr)
            {
                typedDisplay->settings.useMouseWheelForCurve = true;
                typedDisplay->setWheelModifiers (curveWheelModifiers);
            }

        if (getWidth() > 0 && getHeight() > 0)
        {
            resized();
            repaint();
        }
    }

    /** The size of the display that "Show in big popup" shows. */
    static constexpr int bigPopupWidth = 800;
    static constexpr int bigPopupHeight = 400;

    /** A new display of the data shown, bigPopupWidth x bigPopupHeight, in a popup of the
        floating tile that the editor lies in, pointing at the menu button. Nothing outside a
        tile, or while no data is shown.
    */
    void showInBigPopup()
    {
        auto* data = dynamic_cast<DataObjectType*> (shownData.get());
        auto* tile = findParentComponentOfClass<kobu::FloatingTile>();

        if (data == nullptr || tile == nullptr)
            return;

        std::unique_ptr<juce::Component> big;

        if constexpr (isRingBuffer)
            big = kobu::RingBufferDisplayFactory::createDisplay (data, kobu::RingBufferDisplayFactory::LookUp::kindDisplaysOnly);

        if (big == nullptr)
            big = std::make_unique<EditorType>();

        if (auto* e = dynamic_cast<kobu::ComplexDataUIBase::EditorBase*> (big.get()))
        {
            e->setComplexDataUIBase (data);
            e->setEditorLookAndFeel (new complex_ui_laf(), true);
        }

        big->setSize (bigPopupWidth, bigPopupHeight);
        tile->showComponentInPopup (std::move (big), &slotButton, slotButton.getLocalBounds().getCentre());
    }

    //==============================================================================
    void paint (juce::Graphics&) override {}

    /** The dashed outline and the slot number over the display while the data is external. */
    void paintOverChildren (juce::Graphics& g) override
    {
        const auto index = getSlotIndex();

        if (index == -1)
            return;

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));

        if (! slotOutline.isEmpty())
            g.fillPath (slotOutline);

        g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
        g.drawText (getLabelText(), getLabelArea(), juce::Justification::topLeft, true);
    }

    /** "#" and the external slot's number (from 1); empty while embedded. */
    juce::String getLabelText() const
    {
        const auto index = getSlotIndex();
        return index == -1 ? juce::String() : "#" + juce::String (index + 1);
    }

    /** Where the label goes: the display's bounds less 5 pixels on each side. */
    juce::Rectangle<int> getLabelArea() const
    {
        const auto b = getDisplayBounds();
        return { b.getX() + 5, b.getY() + 5, juce::jmax (0, b.getWidth() - 10), juce::jmax (0, b.getHeight() - 10) };
    }

    void resized() override
    {
        const int w = getWidth();
        const int h = getHeight();
        const int rowHeight = juce::jmin (h, dragRowHeight);
        const auto positive = [] (int x) { return juce::jmax (0, x); };

        juce::Rectangle<int> displayArea;

        if (sourceDragHandle != nullptr && sourceDragHandle->isVisible())
        {
            const int buttonWidth = juce::jmin (w, sideMargin);
            const int rest = w - buttonWidth;

            slotButton.setBounds (rest + 3, h - rowHeight + 3, positive (buttonWidth - 6), positive (rowHeight - 6));
            sourceDragHandle->setBounds (juce::jmin (rest, sideMargin) + 2, h - rowHeight + 2,
                                         positive (rest - juce::jmin (rest, sideMargin) - 4), positive (rowHeight - 4));

            const int above = h - rowHeight - juce::jmin (h - rowHeight, dragRowGap);
            const int top = juce::jmin (above, 3);
            displayArea = { 0, top, w, above - top };
        }
        else
        {
            const int left = juce::jmin (w, sideMargin);
            const int right = juce::jmin (w - left, sideMargin);
            const int top = juce::jmin (h, 3);

            displayArea = { left, top, w - left - right, h - top };
            slotButton.setBounds (w - right + 3, h - rowHeight + 3, positive (right - 6), positive (rowHeight - 6));
        }

        setDisplayArea (displayArea);
    }

    /** Places the display and outlines its bounds with the dashed line (width 1, dashes of
        3 and 2); an editor with its own layout calls it from its resized().
    */
    void setDisplayArea (juce::Rectangle<int> displayArea)
    {
        displayBounds = displayArea;

        if (dataEditor != nullptr)
            dataEditor->setBounds (displayArea);

        juce::Path r;
        r.addRectangle (displayArea.toFloat());
        slotOutline.clear();
        const float dashes[] = { 3.0f, 2.0f };
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (slotOutline, r, dashes, 2);
    }

    /** Tints the display and the drag handle with the node colour and re-lays the display
        when the graph's zoom changed.
    */
    void timerCallback() override
    {
        auto* nodeComponent = NodeComponent::findEnclosing (this);

        if (nodeComponent == nullptr)
            return;

        const auto colour = juce::Colour (nodeComponent->getColour());

        if (dataEditor != nullptr)
            dataEditor->setColour (displayNodeColourId, colour);

        if (sourceDragHandle != nullptr)
            sourceDragHandle->setColour (ModulationSourceBaseComponent::iconColourId, colour);

        if (const auto z = computeZoom(); z != lastZoom)
        {
            lastZoom = z;

            if (dataEditor != nullptr)
                dataEditor->resized();
        }
    }

    /** The product of the scale factors of the transforms of the editor and its parents. */
    float computeZoom() const
    {
        float z = 1.0f;

        for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        {
            if (c->isTransformed())
            {
                const auto t = c->getTransform();
                z *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
            }
        }

        return z;
    }

    float getLastZoom() const noexcept                                { return lastZoom; }

    //==============================================================================
    /** The slot menu: "Embedded", the network's external slots of this type and a new one,
        then (for rings and filters) the extras.
    */
    juce::PopupMenu createMenu() const
    {
        juce::PopupMenu m;
        const auto index = getSlotIndex();
        const auto type = getTypeName();

        m.addItem (1, "Embedded", true, index == -1);

        if (auto* network = getNetworkData())
        {
            const auto n = network->getNumDataObjects (getDataType());

            for (int k = 1; k <= n; ++k)
                m.addItem (k + 1, "External " + type + " Slot #" + juce::String (k), true, index == k - 1);

            // Ticked while the slot asks for the one past the network's slots.
            m.addItem (n + 2, "Add new external " + type, true, index == n);
        }

        if constexpr (isRingBuffer || std::is_same_v<DataObjectType, kobu::FilterDataObject>)
        {
            m.addSeparator();

            if constexpr (isRingBuffer)
                m.addItem (editPropertiesId, "Edit Properties");

            m.addItem (showInBigPopupId, "Show in big popup");
        }

        return m;
    }

    /** Acts on a menu choice: 0 does nothing, "Show in big popup" shows a large display of
        the data in a popup of the floating tile around the editor, "Edit Properties" opens
        the ring's property editor, any other id g moves the slot to Index g - 2 (an error
        that brings is shown on the node).
    */
    void performMenuAction (int result)
    {
        if (result == 0)
            return;

        if (result == showInBigPopupId)
        {
            showInBigPopup();
            return;
        }

        if (result == editPropertiesId)
        {
            if (auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (shownData.get()))
                showProperties (ring, &slotButton);

            return;
        }

        auto* holder = getObject();
        auto* node = holder != nullptr ? holder->getParentNode() : nullptr;

        if (holder == nullptr)
            return;

        auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
        auto* networkHolder = network != nullptr ? network->getHolder() : nullptr;

        {
            std::unique_ptr<kobu::ReadWriteSpinLock::ScopedWriteLock> sl;

            if (networkHolder != nullptr)
                sl = std::make_unique<kobu::ReadWriteSpinLock::ScopedWriteLock> (networkHolder->getNetworkLock());

            if (network != nullptr)
                network->getErrorHandler().removeError (node, Error::BufferUsedTwice);

            try
            {
                holder->getDataTree().setProperty ("Index", result - 2, node != nullptr ? node->getUndoManager() : nullptr);
            }
            catch (const Error& e)
            {
                if (network != nullptr)
                    network->getErrorHandler().addError (node, e);
            }

            // The label and the outline change with the slot.
            if (auto* nc = NodeComponent::findEnclosing (this))
                nc->repaint();
        }
    }

    void buttonClicked (juce::Button*) override
    {
        auto laf = std::make_shared<kobu::PopupLookAndFeel>();
        auto menu = createMenu();
        menu.setLookAndFeel (laf.get());

        juce::WeakReference<editorT> safeThis (this);

        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                            [safeThis, laf] (int result)
                            {
                                if (auto* e = safeThis.get())
                                    e->performMenuAction (result);
                            });
    }

    /** Remembers the new object and rebuilds the display on the message thread (skipped when
        the editor is gone by then).
    */
    void sourceHasChanged (kobu::ComplexDataUIBase*, kobu::ComplexDataUIBase* newData) override
    {
        shownData = newData;

        juce::WeakReference<editorT> safeThis (this);

        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* editor = safeThis.get())
                editor->refreshDataEditor();
        });
    }

    //==============================================================================
    /** The display as the instance's display type (null when there is none, or when the
        display factory made another kind).
    */
    EditorType* getDataEditor() const noexcept                          { return typedDisplay; }
    juce::Component* getDisplay() const noexcept                        { return dataEditor.get(); }
    juce::Rectangle<int> getDisplayBounds() const noexcept              { return displayBounds; }
    kobu::KobuShapeButton& getSlotButton() noexcept                         { return slotButton; }
    const juce::Path& getSlotOutline() const noexcept                       { return slotOutline; }
    ModulationSourceBaseComponent* getDragHandle() const noexcept       { return sourceDragHandle.get(); }
    kobu::ComplexDataUIBase* getShownData() const noexcept              { return shownData.get(); }

private:
    /** The network's external data, through the holder's node (null without one). */
    brel::ExternalDataHolder* getNetworkData() const
    {
        if (auto* h = getObject())
            if (auto* node = h->getParentNode())
                return node->getExternalDataHolder();

        return nullptr;
    }

    /** The slot button; drawn only while the editor's holder exists (an editor that outlives
        its node shows nothing).
    */
    struct SlotButton : public kobu::KobuShapeButton
    {
        SlotButton (editorT& e, const juce::String& name, const kobu::PathFactory& icons)
            : kobu::KobuShapeButton (name, &e, icons), owner (e)
        {
        }

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            if (owner.getObject() != nullptr)
                kobu::KobuShapeButton::paintButton (g, highlighted, down);
        }

        editorT& owner;
    };

    DataTypeIconFactory iconFactory;
    SlotButton slotButton;
    juce::Path slotOutline;
    kobu::PooledUIUpdater* updater;
    juce::WeakReference<kobu::ComplexDataUIBase> shownData;
    std::unique_ptr<juce::Component> dataEditor;
    EditorType* typedDisplay = nullptr;
    std::unique_ptr<ModulationSourceBaseComponent> sourceDragHandle;
    juce::Rectangle<int> displayBounds;
    float lastZoom = 1.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (editorT)
    JUCE_DECLARE_NON_COPYABLE (editorT)
};

} // namespace vantra::data::ui::pimpl
