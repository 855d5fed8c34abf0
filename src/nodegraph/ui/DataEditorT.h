#pragma once

#include "nodegraph/ui/DataEditorBase.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"

#include <memory>

namespace vantra::data::ui::pimpl
{

/** The editor of one data slot of a node: the widget of the slot's kind (EditorType) over
    the object the holder uses now, optionally with the drag handle of the node's modulation
    output below it.

    When the holder switches to another object (its "Index" changes, or the network's slot is
    replaced) a new widget is built for it on the message thread; until then the previous
    widget stays. The widget is told about the object through its EditorBase interface and
    the object is given the UI updater, so that its events reach the widget at the next tick.

    The editor starts at defaultWidth x defaultHeight; later widgets keep that size.
*/
template <class HolderType, class DataObjectType, class EditorType, bool WithDragHandle>
class editorT : public editor_base
{
public:
    static constexpr int defaultWidth = 512;
    static constexpr int defaultHeight = 130;

    /** The width of the margin left of the widget and of the button column right of it. */
    static constexpr int sideMargin = 28;

    /** The height of the drag-handle row and the gap above it. */
    static constexpr int dragRowHeight = 28;
    static constexpr int dragRowGap = 10;

    editorT (kobu::PooledUIUpdater* updaterToUse, HolderType* holder)
        : editor_base (holder, updaterToUse),
          updater (updaterToUse)
    {
        if (holder != nullptr)
            shownData = holder->getCurrentData();

        refreshDataEditor();

        if constexpr (WithDragHandle)
        {
            sourceDragHandle = std::make_unique<ModulationSourceBaseComponent> (updater);
            addAndMakeVisible (*sourceDragHandle);
        }

        setSize (defaultWidth, defaultHeight);
    }

    ~editorT() override
    {
        sourceDragHandle = nullptr;
        dataEditor = nullptr;
        shownData = nullptr;
    }

    /** Builds the widget for the object shown; nothing when the object is gone or of another
        kind (the previous widget then stays).
    */
    void refreshDataEditor()
    {
        auto* data = dynamic_cast<DataObjectType*> (shownData.get());

        if (data == nullptr)
            return;

        dataEditor = std::make_unique<EditorType>();
        static_cast<kobu::ComplexDataUIBase::EditorBase&> (*dataEditor).setComplexDataUIBase (data);

        if (updater != nullptr)
            data->setGlobalUIUpdater (updater);

        addAndMakeVisible (*dataEditor);

        if (getWidth() > 0 && getHeight() > 0)
        {
            resized();
            repaint();
        }
    }

    void resized() override
    {
        auto b = getLocalBounds();

        if (sourceDragHandle != nullptr && sourceDragHandle->isVisible())
        {
            auto row = b.removeFromBottom (dragRowHeight);
            row.removeFromRight (sideMargin);
            row.removeFromLeft (sideMargin);
            sourceDragHandle->setBounds (row.reduced (2));

            b.removeFromBottom (dragRowGap);
        }
        else
        {
            b.removeFromLeft (sideMargin);
            b.removeFromRight (sideMargin);
        }

        b.removeFromTop (3);

        if (dataEditor != nullptr)
            dataEditor->setBounds (b);
    }

    /** Tints and zoom follow the node's component; nothing to poll without one. */
    void timerCallback() override {}

    /** Remembers the new object and rebuilds the widget on the message thread (skipped when
        the editor is gone by then).
    */
    void sourceHasChanged (kobu::ComplexDataUIBase*, kobu::ComplexDataUIBase* newData) override
    {
        shownData = newData;

        juce::Component::SafePointer<editorT> safeThis (this);

        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                editor->refreshDataEditor();
        });
    }

    EditorType* getDataEditor() const noexcept                          { return dataEditor.get(); }
    ModulationSourceBaseComponent* getDragHandle() const noexcept       { return sourceDragHandle.get(); }
    kobu::ComplexDataUIBase* getShownData() const noexcept              { return shownData.get(); }

private:
    kobu::PooledUIUpdater* updater;
    juce::WeakReference<kobu::ComplexDataUIBase> shownData;
    std::unique_ptr<EditorType> dataEditor;
    std::unique_ptr<ModulationSourceBaseComponent> sourceDragHandle;

    JUCE_DECLARE_NON_COPYABLE (editorT)
};

} // namespace vantra::data::ui::pimpl
