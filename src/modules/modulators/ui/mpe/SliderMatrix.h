#pragma once

#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/ui/mpe/MatrixBase.h"
#include "ui/widgets/ScrollbarFader.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The compact editor of the modulation matrix: one row per target, and in every row one
    intensity slider per source of the global modulator container.

    Moving a slider creates (or edits) the connection of its source and target; dragging it
    back to 0 and letting go removes the connection; a right click on a slider with a
    connection opens a menu for its "Inverted" flag and its "Mode". Edits go through the main
    controller's control undo manager, and the sliders follow the data tree, whoever changes
    it, through queued listeners.

    Styled by the nearest CSS root; without one the rows are 38 pixels high, the sliders share
    the width equally and the matrix paints nothing itself.

    Message thread only.
*/
class SliderMatrix : public MatrixBase
{
public:
    class Header : public MatrixBase::HeaderBase
    {
    };

    /** The sliders of one target. */
    class Row : public MatrixBase::RowBase,
                public juce::Slider::Listener
    {
    public:
        Row (SliderMatrix& owner, const juce::String& targetId);
        ~Row() override;

        void resized() override;

        void setTargetModulator (MatrixModulator* modulator) override;
        juce::String getTargetId() const override           { return targetId; }
        void applySearch (bool matches, const juce::String& searchText) override;
        int getNumSliders() const override                  { return sliders.size(); }
        IntensitySlider* getSlider (int index) override     { return sliders[index]; }
        int getSourceIndex (int index) const override       { return index; }
        int getSliderMode (int index) const override;
        int getDefaultHeight() const override               { return 28; }

        void sliderValueChanged (juce::Slider* s) override;
        void sliderDragEnded (juce::Slider* s) override;

        /** The connection of this row's target and a source; created on request. */
        juce::ValueTree getConnectionData (int sliderIndex, bool createIfMissing) const;

        /** The menu of a slider's connection (none without a connection). */
        juce::PopupMenu createConnectionMenu (int sliderIndex) const;

        /** Applies a chosen item of the connection menu (0 does nothing). */
        void applyMenuResult (int sliderIndex, int result);

        void showConnectionMenu (const juce::MouseEvent& e);

        SliderMatrix& matrix;
        const juce::String targetId;
        juce::OwnedArray<IntensitySlider> sliders;
    };

    SliderMatrix (MainController* mc, const juce::String& targetFilter);
    ~SliderMatrix() override;

    juce::String getMatrixTypeId() const override           { return "SliderMatrix"; }
    void setSliderStyle (int newStyle) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void onConnectionPropertyChange (juce::ValueTree& connection, const juce::Identifier& id);
    void onConnectionAddedOrRemoved (juce::ValueTree& connection, bool wasAdded);

    /** The container's matrix data; invalid once the container is gone. */
    juce::ValueTree getMatrixData() const;

    int getNumRows() const noexcept                         { return rows.size(); }
    Row* getRow (int index) const noexcept                  { jassert (juce::isPositiveAndBelow (index, rows.size())); return rows.getUnchecked (index); }
    juce::Component& getContent() noexcept                  { return content; }
    Header& getHeader() noexcept                            { return *header; }

private:
    juce::Component content;
    juce::Viewport viewport;
    ScrollbarFader fader;
    juce::WeakReference<Processor> container;
    juce::StringArray sources, targets;
    std::unique_ptr<Header> header;
    juce::OwnedArray<Row> rows;
    valuetree::RecursivePropertyListener propertyListener;
    valuetree::ChildListener childListener;
    int lastContentHeight = -1;

    JUCE_DECLARE_NON_COPYABLE (SliderMatrix)
};

} // namespace kobu
