#pragma once

#include "ui/viewers/AbstractZoomableView.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/widgets/CustomPositionTooltipWindow.h"
#include "ui/widgets/TooltipClientWithCustomPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** Plots series of float samples ("graphs") side by side on a common axis of sample indices,
    zoomable and scrollable as every AbstractZoomableView.

    Above the plot a legend names the graphs (a click on the right button toggles them and
    chooses how positions and values are written: absolute, relative, time or decibel) and the
    visible ranges of both axes; a ruler marks the sample positions; the point nearest to the
    mouse (within 30 pixels) is circled and its value is the tooltip, which the viewer's own
    tooltip window shows centred 30 pixels below the point. More than four samples per pixel
    are drawn as one bar from a column's minimum to its maximum.

    The viewer keeps its own copies of the samples. Message thread only.
*/
class ZoomableDataViewer : public AbstractZoomableView,
                           public juce::Component,
                           public TooltipClientWithCustomPosition
{
public:
    /** One plotted series. */
    struct Graph
    {
        int index = 0;
        juce::String name;
        juce::HeapBlock<float> data;
        juce::NormalisableRange<float> valueRange { 0.0f, 1.0f };
        juce::int64 numSamples = 0;
        bool visible = true;
    };

    /** The data point under the mouse; graph is null when there is none. */
    struct HoverInfo
    {
        Graph* graph = nullptr;
        int sampleIndex = 0;
        float value = 0.0f;
        juce::Point<int> position;
    };

    enum YDomain { yAbsolute = 0, yRelative, yDecibel };
    enum XDomain { xAbsolute = 0, xRelative, xTime };

    ZoomableDataViewer();
    ~ZoomableDataViewer() override;

    /** Copies the samples into the graph of the description's "index" (its "graph" is the
        name), or into a new graph, and shows everything again.
    */
    void setData (const juce::var& description, const float* samples, int numSamples);

    juce::String getTextForXValue (float x) const override;
    double getNumXValues() const override                        { return (double) maxNumSamples; }
    juce::UndoManager* getUndoManager() override                 { return &undoManager; }
    juce::String getCurrentTooltip() override                    { return getTooltip(); }

    juce::String getTooltip() override;

    /** Centres the tooltip 30 pixels below the hovered point (the point is in this
        component's pixels from the reference point); without a hovered point the area stays.
    */
    void getTooltipPosition (juce::Point<int> referencePoint, juce::Rectangle<int>& tooltipArea) override;

    /** The value as the Y domain writes it, over the range. */
    static juce::String formatY (int domain, float value, juce::Range<float> range);

    /** The position as the X domain writes it, over the range. */
    static juce::String formatX (int domain, float position, juce::Range<float> range);

    /** The data point nearest to the position within 30 pixels, or none. */
    HoverInfo getHoverInfo (juce::Point<float> mousePosition) const;

    /** The graph colour: a hash of its name at saturation 0.5 and brightness 0.7. */
    static juce::Colour getGraphColour (const juce::String& name);

    void setYDomain (int d)                                      { yDomain = d; repaint(); }
    void setXDomain (int d)                                      { xDomain = d; repaint(); }
    int getYDomain() const noexcept                              { return yDomain; }
    int getXDomain() const noexcept                              { return xDomain; }

    /** What the right-click menu shows, and what choosing an item of it does. */
    juce::PopupMenu createMenu();
    void handleMenuResult (int result);

    int getNumGraphs() const noexcept                            { return graphs.size(); }
    Graph* getGraph (int i) const noexcept                       { return graphs[i]; }
    juce::Range<float> getYRange() const noexcept                { return yRange; }
    juce::Range<float> getXRange() const noexcept                { return xRange; }

    /** Zoom 1, everything shown. */
    void showEverything();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    juce::Range<double> getVisibleSampleRange() const;

    juce::UndoManager undoManager;
    juce::OwnedArray<Graph> graphs;
    HoverInfo hover;
    juce::Range<float> yRange, xRange;
    juce::uint64 maxNumSamples = 0;
    int yDomain = yAbsolute, xDomain = xAbsolute;
    double totalLength = 0.0;
    PopupLookAndFeel menuLookAndFeel;

    // Shows the read-out where getTooltipPosition() puts it (the first to go).
    CustomPositionTooltipWindow tooltipWindow { *this, *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZoomableDataViewer)
    JUCE_DECLARE_NON_COPYABLE (ZoomableDataViewer)
};

} // namespace kobu
