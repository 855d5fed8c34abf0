#pragma once

#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/KobuAudioThumbnail.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/RingBufferComponentBase.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/flex_ahdsr_graph.h"
#include "ui/laf/VantraComboBoxLookAndFeel.h"

namespace vantra
{

/** The look of the data widgets inside the node graph: tables, slider packs, audio
    thumbnails, filter curves, analyser displays and envelope graphs.

    Every widget is a dark panel (panelColour) with a near-black outline (outlineColour);
    curves, handles and bars are drawn in the colour of the node the widget belongs to, which
    the node's component sets under VantraExtraComponentBase::nodeColourId (defaultNodeColour
    when none of the widget's parents sets one, or the colour is fully transparent). Grid and
    separator lines are filled rectangles of one physical pixel on coordinates snapped to the
    physical pixel grid, so that they stay sharp at any zoom of the graph.

    A data editor gives each of its widgets a look-and-feel of its own (the widget owns it).
*/
class complex_ui_laf : public kobu::VantraComboBoxLookAndFeel,
                       public kobu::TableEditor::LookAndFeelMethods,
                       public kobu::SliderPack::LookAndFeelMethods,
                       public kobu::KobuAudioThumbnail::LookAndFeelMethods,
                       public kobu::FilterGraph::LookAndFeelMethods,
                       public kobu::RingBufferComponentBase::LookAndFeelMethods,
                       public kobu::AhdsrGraph::LookAndFeelMethods,
                       public envelope::ui::flex_ahdsr_graph::LookAndFeelMethods
{
public:
    static constexpr juce::uint32 panelColour = 0xff262626;
    static constexpr juce::uint32 outlineColour = 0xff060609;
    static constexpr juce::uint32 defaultNodeColour = 0xffdadada;

    complex_ui_laf() = default;
    ~complex_ui_laf() override = default;

    //==============================================================================
    /** The node colour of a widget (see the class comment). */
    static juce::Colour getNodeColour (const juce::Component& c);

    /** The colour with its HSB brightness replaced (hue, saturation and alpha kept). */
    static juce::Colour withBrightness (juce::Colour c, float brightness);

    /** The node colour of the widget at full brightness. */
    static juce::Colour getBrightNodeColour (const juce::Component& c)     { return withBrightness (getNodeColour (c), 1.0f); }

    /** The product of the scale factors ((|a| + |d|) / 2) of the transforms of the component
        and of its parents; 1 without any.
    */
    static float getApproximateScale (const juce::Component& c);

    /** A point of the component rounded to the physical pixel grid of the graphics context. */
    static juce::Point<float> snapToPhysicalPixels (juce::Graphics& g, const juce::Component& c, juce::Point<float> p);

    /** A line one physical pixel wide between the two snapped points (vertical or
        horizontal), filled in the current colour.
    */
    static void drawHairline (juce::Graphics& g, const juce::Component& c, juce::Point<float> start, juce::Point<float> end);

    /** Fills the area with panelColour and outlines it 1 wide in outlineColour. */
    static void drawPanel (juce::Graphics& g, juce::Rectangle<float> area);

    /** Keeps drawing inside the component's bounds inset by 2 pixels. */
    static void excludeFrame (juce::Graphics& g, const juce::Component& c);

    /** The alpha of the rectangles of a display layer (0 opaque ... 5 faintest). */
    static float getLayerAlpha (int layerIndex);

    //==============================================================================
    // Buttons: a pill in the node colour, filled while toggled on.
    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** Bars of the vertical-bar style only: a rounded handle at the value and a faint column
        below it. Every other style draws nothing.
    */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& s) override;

    //==============================================================================
    bool shouldClosePath() override                                         { return false; }
    void drawTableBackground (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> area, double rulerPosition) override;
    void drawTablePath (juce::Graphics& g, kobu::TableEditor& te, juce::Path& p, juce::Rectangle<float> area, float lineThickness) override;
    void drawTablePoint (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> point, bool isEdge, bool isHover, bool isDragged) override;
    void drawTableMidPoint (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> handle, bool isHover, bool isDragged) override;
    void drawTableRuler (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> area, float lineThickness, double rulerPosition) override;
    juce::RectangleList<int> getTableRulerRepaintArea (kobu::TableEditor& te, juce::Rectangle<float> area, float lineThickness,
                                                       double oldPosition, double newPosition) override;
    void drawTableValueLabel (juce::Graphics& g, kobu::TableEditor& te, juce::Font f, const juce::String& text, juce::Rectangle<int> box) override;

    //==============================================================================
    void drawSliderPackBackground (juce::Graphics& g, kobu::SliderPack& pack) override;
    void drawSliderPackFlashOverlay (juce::Graphics& g, kobu::SliderPack& pack, int index, juce::Rectangle<int> area, float intensity) override;

    //==============================================================================
    void drawThumbnailBackground (juce::Graphics& g, kobu::KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> lane) override;
    void drawThumbnailPath (juce::Graphics& g, kobu::KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p) override;
    void drawThumbnailText (juce::Graphics& g, kobu::KobuAudioThumbnail& th, const juce::String& text,
                            juce::Rectangle<float> area) override;

    //==============================================================================
    void drawFilterBackground (juce::Graphics& g, kobu::FilterGraph& graph) override;
    void drawFilterPath (juce::Graphics& g, kobu::FilterGraph& graph, const juce::Path& p) override;
    void drawFilterGridLines (juce::Graphics& g, kobu::FilterGraph& graph, const juce::Path& p) override;

    //==============================================================================
    using RingDisplay = kobu::RingBufferComponentBase;

    void drawAnalyserBackground (juce::Graphics& g, RingDisplay& display, juce::Rectangle<float> area) override;
    void drawAnalyserPath (juce::Graphics& g, RingDisplay& display, const juce::Path& p) override;
    void drawGonioMeterDots (juce::Graphics& g, RingDisplay& display, const juce::RectangleList<float>& dots,
                             int historyIndex) override;
    void drawAnalyserGrid (juce::Graphics& g, RingDisplay& display, const juce::Path& grid) override;

    //==============================================================================
    void drawAhdsrBackground (juce::Graphics& g, kobu::AhdsrGraph& graph) override;
    void drawAhdsrPath (juce::Graphics& g, kobu::AhdsrGraph& graph, const juce::Path& p, bool isActive) override;
    void drawAhdsrBall (juce::Graphics& g, kobu::AhdsrGraph& graph, juce::Point<float> p) override;

    //==============================================================================
    using FlexGraph = envelope::ui::flex_ahdsr_graph;

    void drawFlexAhdsrBackground (juce::Graphics& g, FlexGraph& graph) override;
    void drawFlexAhdsrSegment (juce::Graphics& g, FlexGraph& graph, int state, const juce::Path& segment,
                               bool isHover, bool isActive) override;
    void drawFlexAhdsrPosition (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> pointOnPath) override;
    void drawFlexAhdsrFullPath (juce::Graphics& g, FlexGraph& graph, const juce::Path& fullPath) override;
    void drawFlexAhdsrCurvePoint (juce::Graphics& g, FlexGraph& graph, int state, juce::Point<float> point,
                                  bool isHover, bool isDown) override;

    /** The node editor shows no text over the graph. */
    void drawFlexAhdsrText (juce::Graphics&, FlexGraph&, const juce::String&) override {}

private:
    /** Strokes the path dashed (dashes and gaps of 4 pixels) and fills the outline. */
    static void fillDashed (juce::Graphics& g, const juce::Path& p, float thickness);

    JUCE_DECLARE_NON_COPYABLE (complex_ui_laf)
};

} // namespace vantra
