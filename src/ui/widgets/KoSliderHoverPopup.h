#pragma once

#include "core/modulation/ProcessorRangeReference.h"
#include "ui/widgets/KoSlider.h"

#include <vector>

namespace kobu
{

/**
    Lays out and draws the hover popup of a KoSlider. A look-and-feel may derive from it too;
    the popup uses the slider's look-and-feel when it does, else the slider's own instance.
*/
class KoSlider::HoverPopupLookandFeel
{
public:
    struct PositionData
    {
        juce::Array<juce::Rectangle<int>> rowBounds;   ///< the rings, in the slider's parent
        juce::Rectangle<int> textBounds;               ///< the read-out and text entry
        int margin = 10;
        int dragStyle = juce::Slider::RotaryHorizontalVerticalDrag;
        float dragSensitivity = 1.0f;
    };

    struct ItemData
    {
        juce::Rectangle<float> area;
        int sourceIndex = -1;
        juce::String sourceName;
        juce::String targetId;
        juce::String valueText;
        double minValue = 0.0;
        double maxValue = 1.0;
        float value = 0.0f;
        int mode = 0;
        bool selected = false;
        bool mouseDown = false;
    };

    virtual ~HoverPopupLookandFeel() = default;

    /** One 30 x 30 square per source, side by side from the slider's left edge, 5 pixels
        below it, then after 10 pixels the 100 x 30 read-out.
    */
    virtual PositionData getPositionData (KoSlider& s, const juce::StringArray& sourceNames);

    /** The read-out of the hovered connection. */
    virtual void drawHoverPopupBackground (juce::Graphics& g, KoSlider& s, const ItemData& item, juce::Rectangle<int> textBounds);

    /** One ring: the full arc and the intensity's arc by mode. */
    virtual void drawHoverPopupItem (juce::Graphics& g, KoSlider& s, const ItemData& item);
};

//==============================================================================
/**
    The popup under a KoSlider with one ring per modulation-matrix connection that ends at the
    slider's target: dragging a ring changes its intensity, typing sets it, the right-click
    menu inverts the connection, changes its mode or removes it. Every edit of the matrix data
    goes through the control undo manager.

    It closes itself (asynchronously) when the mouse has been outside the slider and the popup
    for more than 300 ms, or when its last connection is removed.
*/
class KoSlider::HoverPopup : public juce::Component,
                             public PooledUIUpdater::SimpleTimer
{
public:
    enum MenuItems
    {
        RemoveConnection = 1,
        EnterValue,
        Inverted,
        Scaled,
        Unipolar,
        Bipolar
    };

    HoverPopup (KoSlider& parent, const juce::ValueTree& matrixData, const juce::String& targetId,
                const juce::Array<int>& sourceIndexes, const juce::StringArray& sourceNames,
                const HoverPopupLookandFeel::PositionData& positionData);
    ~HoverPopup() override;

    /** Finds the range references that a popup's rows show their intensities in when the
        slider's own attribute does not give them: for a matrix target the range of the matrix
        modulator that serves it, for a control of an interface script each source's range of
        the control's matrix connection. Those live in folders above the toolkit, one of which
        installs the finder when the program starts (modules/modulators/ui/
        MatrixIntensityRanges.cpp, kept in every program by src/CMakeLists.txt).

        The finder answers false when neither serves the slider's module and attribute; else
        true with one reference per source index, in their order.
    */
    using IntensityRangeFinder = bool (*) (Processor* module, int attributeIndex, const juce::String& targetId,
                                           bool isMatrixTarget, const juce::Array<int>& sourceIndexes,
                                           std::vector<ProcessorRangeReference>& ranges);

    /** Installs the finder; returns true, so that a source file can install it by
        initialising a global.
    */
    static bool installIntensityRangeFinder (IntensityRangeFinder finder) noexcept;

    /** The connection of the source to the target, invalid when there is none. */
    juce::ValueTree getConnection (int sourceIndex) const;

    /** Sets the intensity of a row from a text, read by the row's converter and clamped to
        the mode's range (-1 or 0 ... 1).
    */
    void setIntensityFromText (int row, const juce::String& text);

    /** Opens the text box for the hovered row. */
    void showEditor();

    /** Drops a row whose connection was removed; closes the popup after the last. */
    void removeConnectionRow (int row);

    /** Closes the popup asynchronously. */
    void clear();

    /** A modulation drag started or a script selected a source: the popup closes even while
        it is held open.
    */
    void closeOnSourceChange();

    /** The intensity of a row as its converter writes it. */
    juce::String getValueText (int row) const;

    /** Set while the mouse is over the slider (after it came back there): the popup then
        stays open and a press on the slider keeps it.
    */
    void setMouseOverSlider (bool isOver) noexcept      { mouseOverSlider = isOver; }
    bool isMouseOverSlider() const noexcept             { return mouseOverSlider; }

    /** Carries out an item of the right-click menu for the hovered row. */
    void handleMenuResult (int result);

    void setHoverIndex (int newIndex)                   { hoverIndex = newIndex; repaint(); }
    int getHoverIndex() const noexcept                  { return hoverIndex; }
    int getNumRows() const noexcept                     { return sourceIndexes.size(); }
    juce::String getSourceName (int row) const          { return sourceNames[row]; }
    float getCurrentValue (int row) const               { return juce::isPositiveAndBelow (row, (int) currentValues.size()) ? currentValues[(size_t) row] : 0.0f; }
    juce::Rectangle<int> getRowBounds (int row) const   { return rowBounds[row]; }
    juce::Rectangle<int> getTextBounds() const noexcept { return textBounds; }
    juce::TextEditor* getValueEditor() const noexcept   { return valueEditor.get(); }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    HoverPopupLookandFeel& getPopupLookAndFeel();
    juce::UndoManager* getUndoManager();
    float getLowerLimit (int row) const;
    void rebuildValues();
    void commitEditor();
    void removeHoveredConnection();

    juce::Rectangle<int> hoverArea;
    std::unique_ptr<juce::TextEditor> valueEditor;
    std::vector<float> dragStartValues, currentValues;
    juce::uint32 lastInsideTime = 0;
    bool keepOpen = false;
    bool mouseOverSlider = false;
    juce::Component::SafePointer<KoSlider> parentSlider;
    juce::String targetId;
    juce::ValueTree matrixData;
    juce::Array<int> sourceIndexes;
    juce::StringArray sourceNames;
    juce::Array<juce::Rectangle<int>> rowBounds;
    juce::Rectangle<int> textBounds;
    int hoverIndex = -1;
    std::vector<ValueToTextConverter> intensityConverters;
    float dragSensitivity = 1.0f;
    int dragStyle = juce::Slider::RotaryHorizontalVerticalDrag;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HoverPopup)
    JUCE_DECLARE_NON_COPYABLE (HoverPopup)
};

} // namespace kobu
