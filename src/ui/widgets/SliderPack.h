#pragma once

#include "complexdata/SliderPackData.h"
#include "complexdata/ui/ComplexDataEditorComponent.h"
#include "ui/laf/BiPolarSliderLookAndFeel.h"
#include "update/ui/DummyProfiledComponent.h"

#include <vector>

namespace kobu
{

/** Shows a slider pack as a row of bars and edits it with the mouse.

    A press sets the slider under the mouse from the mouse height; a drag goes on from slider
    to slider and fills the sliders it skipped on the straight line between the two it set. A
    drag with the right button or command draws a line that sets every slider it crosses on
    release. A double click resets the slider under the mouse (with shift: every slider) to
    the default value. In the step-sequencer mode a press chooses one value for the whole
    gesture: an empty slider (at the minimum) and a half one become full, anything else
    empty; with a modifier key the half value is chosen instead of the full one (and the
    minimum for a half slider).

    Values set by a press or a drag are snapped to the pack's step size and range; a line sets
    the values it crosses unrounded (limited to the range). Without the mouse-up mode every
    change reaches the data at once, each as an undoable change of one slider; with it the
    pack shows the gesture and writes the data once, on release, as one undoable change of all
    sliders, sent asynchronously, as a line is. Double-click resets are not undoable. The pack
    starts no undo transactions: grouping the changes is the business of the undo manager's
    owner.

    The bar of a bipolar range (below and above 0) grows from the middle; the slider that the
    audio side read last flashes while the pack's flash is on.

    Each value has a slider child of its own (a vertical bar slider that takes no mouse
    clicks: the pack handles them), laid out side by side and drawn by the look-and-feel's
    drawLinearSlider(). Under a style-sheet look-and-feel the children carry the CSS class
    "packslider". The background, flashes, line and value text go through
    SliderPack::LookAndFeelMethods (the editor look-and-feel's, else the component's, else the
    pack's own SliderLookAndFeel, which then draws the children too). Message thread only.
*/
class SliderPack : public ComplexDataEditorComponent,
                   public dummy::DummyProfiledComponent,
                   public juce::SettableTooltipClient,
                   private juce::Slider::Listener,
                   public juce::Timer
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    /** The drawing of the pack; the defaults are the pack's own look. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawSliderPackBackground (juce::Graphics& g, SliderPack& pack);
        virtual void drawSliderPackFlashOverlay (juce::Graphics& g, SliderPack& pack, int index, juce::Rectangle<int> area, float intensity);
        virtual void drawSliderPackRightClickLine (juce::Graphics& g, SliderPack& pack, juce::Line<float> line);
        virtual void drawSliderPackTextPopup (juce::Graphics& g, SliderPack& pack, const juce::String& text);
    };

    /** The pack's own look: the bars are drawn by drawLinearSlider() as vertical bar sliders
        (from the bottom, or from the middle of a bipolar range), with an outline in the
        slider's track colour when they are wider than 4 pixels.
    */
    struct SliderLookAndFeel : public BiPolarSliderLookAndFeel,
                               public LookAndFeelMethods
    {
        juce::Font getLabelFont (juce::Label&) override;
        void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                         juce::Slider::SliderStyle, juce::Slider&) override {}
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    };

    using DefaultLookAndFeel = SliderLookAndFeel;

    /** Edits the data given, or, without any, data of its own: 128 sliders at 1.0. */
    explicit SliderPack (SliderPackData* data = nullptr);
    ~SliderPack() override;

    /** Edits slider-pack data; any other object (or none) is ignored, so the pack keeps what
        it shows.
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    /** Edits other slider-pack data and rebuilds the sliders for it on the next timer tick.
        Null detaches the pack: it stops listening to the data it edited, and its mouse edits
        write nothing, until data is given again.
    */
    void setSliderPackData (SliderPackData* newData);

    /** The number of sliders of a pack that was given no data. */
    static constexpr int numOwnSliders = 128;

    void setStepSequencerMode (bool shouldBeOn) noexcept     { stepSequencerMode = shouldBeOn; }
    void setMouseUpCallback (bool shouldWriteOnRelease) noexcept { mouseUpCallback = shouldWriteOnRelease; }

    /** Appended to the value text. */
    void setSuffix (const juce::String& s)                   { suffix = s; }

    /** The boundaries of the sliders as fractions of the width (one more than there are
        sliders; any other count gives every slider the same width).
    */
    void setSliderWidths (const juce::Array<juce::var>& newWidths);

    /** Gives the look-and-feel to the pack (and so to its slider children), then builds every
        slider child anew.
    */
    void setEditorLookAndFeel (juce::LookAndFeel* newLookAndFeel, bool shouldOwn) override;

    /** Brings the slider children in line with the data: as many as there are values (only
        the difference is created or deleted), each set to its value.
    */
    void rebuildSliders();

    /** Gives every slider child the pack's background, thumb and track colours (a change of
        the pack's colours calls it).
    */
    void updateSliderColours();

    /** The slider children, one per value. They follow the data's range and step. */
    int getNumSliderChildren() const noexcept                 { return sliders.size(); }
    juce::Slider* getSliderChild (int sliderIndex) const noexcept { return sliders[sliderIndex]; }

    //==============================================================================
    /** The value's proportion of the range as a bar from the bottom of the area; an empty
        rectangle without data or outside the pack.
    */
    juce::Rectangle<float> getBarArea (juce::Rectangle<float> area, int sliderIndex) const;

    /** The column of one slider in the pack: one pixel narrower than its share, or with slider
        widths round (share x width) pixels, at least 5.
    */
    juce::Rectangle<int> getSliderBounds (int sliderIndex) const;

    /** The bar as drawn in its column: from the bottom, or from the middle of a bipolar range. */
    juce::Rectangle<float> getDrawnBar (int sliderIndex) const;

    /** The slider under a pack x position (limited to the pack). */
    int getSliderIndexAt (float x) const;

    /** The slider under the mouse or being dragged (-1: none) and its value as last read. */
    int getCurrentIndex() const noexcept                     { return currentIndex; }
    float getCurrentValue() const noexcept                   { return (float) currentValue; }

    /** The value shown for a slider (during a mouse-up-mode gesture, the gesture's). */
    float getShownValue (int sliderIndex) const;

    /** The text of the value popup while dragging, or empty. */
    juce::String getValueText() const;

    /** Where the value text is shown, in the pack's coordinates: by the pack's own layout the
        strip of valueTextHeight pixels along its top (the default popup sits at its right
        end); a look-and-feel may place it elsewhere while it draws the pack's background.
    */
    juce::Rectangle<int> getValueTextArea() const noexcept   { return valueTextArea; }
    void setValueTextArea (juce::Rectangle<int> newArea) noexcept { valueTextArea = newArea; }

    static constexpr int valueTextHeight = 18;

    /** The shown value of a slider as a proportion 0 ... 1 of the pack's range. */
    float getShownProportion (int sliderIndex) const;

    /** How bright a slider's flash still is (0 ... 1; 0 without one). */
    float getFlashIntensity (int sliderIndex) const noexcept
    {
        return juce::isPositiveAndBelow (sliderIndex, (int) flashAlphas.size()) ? flashAlphas[(size_t) sliderIndex] : 0.0f;
    }

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void colourChanged() override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** Builds the sliders when a rebuild is due and lets the flashes fade by a step of 0.05
        (the timer runs every 30 ms while either is needed).
    */
    void timerCallback() override;

private:
    void refreshContent() override;
    void sliderValueChanged (juce::Slider* s) override;
    LookAndFeelMethods* getMethods();

    void setSlider (int index, double value);
    double valueAtHeight (int index, float y) const;
    void setChildrenFromData();
    void repaintSliderArea (int index);
    void updateChildLookAndFeel (juce::Slider& s);

    bool stepSequencerMode = false;
    bool mouseUpCallback = false;
    double stepSequencerValue = 0.0;
    int lastDragIndex = -1;
    float lastDragValue = -1.0f;
    juce::Point<float> lineStart, lineEnd;
    bool lineActive = false;
    bool isDragging = false;
    bool shiftHover = false;
    int currentIndex = -1;
    double currentValue = 0.0;
    int hoveredIndex = -1;
    bool slidersNeedRebuild = false;
    int lastDisplayedIndex = -1;
    juce::String suffix;
    juce::Rectangle<int> valueTextArea;
    juce::Rectangle<int> textArea;

    bool hasCustomWidths() const;

    std::vector<float> flashAlphas;
    juce::Array<juce::var> sliderWidths;
    SliderLookAndFeel ownLookAndFeel;
    juce::OwnedArray<juce::Slider> sliders;
    SliderPackData::Ptr ownData;

    JUCE_DECLARE_NON_COPYABLE (SliderPack)
};

} // namespace kobu
