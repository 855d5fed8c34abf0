#pragma once

#include "ui/widgets/FilterGraph.h"
#include "core/effects/ProcessorFilterStatistics.h"
#include "core/modules/Processor.h"
#include "complexdata/ui/FFTDisplayBase.h"
#include "ui/laf/PathFactory.h"
#include "ui/laf/PopupLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** The editable response curve of a module that offers filter statistics (the equaliser, the
    filter modules): a filter graph with one draggable handle per band.

    A click on the background adds a band at the frequency and gain under the mouse; dragging
    a handle moves its band's frequency (x) and gain (y), a shift-drag or the wheel changes Q,
    and the popup menus remove bands, switch them and pick their types. Everything goes
    through the module's statistics object and its attributes, directly or, with an undo
    manager, as undoable steps. The vertical axis runs from +gainRange dB at the top of the
    graph area to -gainRange dB at its bottom; the graph and the handles are inset by the
    margin, so that a handle on the edge stays inside.

    Behind the curve the spectrum of the module's analyser ring (its FFT buffer) is drawn
    while the analyser is switched on ("Enable Spectrum Analyser" in the background menu) and
    the module is not bypassed; the panel may hide it or take the menu entry away.

    The module's change messages (kind 4) rebuild the handles when the band count changed; a
    50 ms timer copies changed band curves into the graph. A module that is gone turns every
    action into a no-op. Message thread.
*/
class FilterDragOverlay : public juce::Component,
                          public juce::SettableTooltipClient,
                          public Processor::OtherListener,
                          private juce::Timer
{
public:
    class Panel;
    class FilterDragComponent;

    /** The spectrum behind the curve: the module's FFT ring, drawn on the graph's frequency
        axis (both have the same bounds) as a filled outline in colour 13 over lines at 100 Hz,
        1 kHz and 10 kHz in colour 14 (0x33ffffff), while the ring is active and the module is
        alive and not bypassed.
    */
    class FFTDisplay : public FFTDisplayBase,
                       public juce::Component
    {
    public:
        explicit FFTDisplay (FilterDragOverlay& owner);
        ~FFTDisplay() override;

        void paint (juce::Graphics& g) override;

        /** The module's sample rate; 44100 once it is gone (or before it has one). */
        double getSamplerate() const override;

        /** Colours 12, 13 and 14 of the component (0x00000000, 0x99ffffff, 0x33ffffff until
            set).
        */
        juce::Colour getColourForAnalyserBase (int colourId) const override  { return getComponentColourOrBase (colourId); }

        /** Whether paint() draws a spectrum now. */
        bool isShowingSpectrum() const;

    private:
        FilterDragOverlay& parentOverlay;

        JUCE_DECLARE_NON_COPYABLE (FFTDisplay)
    };

    /** The icons of the filter types in the band menu: "low-pass", "high-pass", "low-shelf",
        "high-shelf" and "peak" (a type's name made a path id); any other name has none.
    */
    class Factory : public PathFactory
    {
    public:
        juce::String getId() const override                 { return "FilterIcons"; }
        juce::Path createPath (const juce::String& id) const override;
    };

    /** What the drawing code gets to know of a handle. */
    struct HandleState
    {
        bool selected = false;
        bool enabled = false;
        bool drag = false;
        bool hover = false;
        float frequency = 0.0f;
        float Q = 1.0f;
        float gain = 0.0f;
        juce::String type;
    };

    /** The drawing of the handles; the default is a square with the band number. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                                           const HandleState& state, juce::Rectangle<float> area);
    };

    /** Adds a band at the end, or removes one; the undo of a removal puts the band back at
        its old index with its frequency, gain, Q, type and enabled state.
    */
    class FilterResizeAction : public juce::UndoableAction
    {
    public:
        /** An adding action (index -1) or a removing one (the band's index). */
        FilterResizeAction (Processor* module, ProcessorFilterStatistics::Ptr stats, int index, bool adding,
                            double frequency = 0.0, double gainDecibels = 0.0);

        bool perform() override;
        bool undo() override;

    private:
        juce::WeakReference<Processor> processor;
        ProcessorFilterStatistics::Ptr statistics;
        int index;
        const bool adding;
        double frequency, gain;
        int type = 0;
        double q = 1.0;
        bool enabled = true;
    };

    enum ColourIds
    {
        backgroundColourId = 0x1E8E8,
        handleColourId = 0x1E8E9
    };

    enum ContextMenuIds
    {
        DeleteAllBands = 1,
        EnableSpectrumAnalyser = 2,
        Cancel = 3,
        SelectTypeOffset = 8000,
        DeleteBand = 9000,
        EnableBand = 10000
    };

    static constexpr int margin = 12;
    static constexpr float minQ = 0.3f, maxQ = 9.0f;
    static constexpr double qSkew = 0.2750586266028498;

    /** The module must offer filter statistics (the panel makes sure it does). */
    FilterDragOverlay (Processor& module, ProcessorFilterStatistics::Ptr stats);
    ~FilterDragOverlay() override;

    //==============================================================================
    /** Writes a band parameter of the module (through the undo manager when there is one);
        a band without that parameter is left alone.
    */
    void setBandParameter (int parameterKind, int band, float value);

    /** A band parameter of the module, or the fallback when the band has no such parameter. */
    float getBandParameter (int parameterKind, int band, float fallback) const;
    bool hasBandParameter (int parameterKind, int band) const;
    bool isBandEnabled (int band) const;

    /** Makes a handle the selected one (-1: none) and announces "BandSelected". */
    void selectBand (int band, juce::NotificationType n);
    int getSelectedIndex() const noexcept                   { return selectedIndex; }

    /** The centre of a band's handle in overlay coordinates ((0, 0) for no band). */
    juce::Point<int> getHandlePosition (int band) const;

    void refreshEnabledStates();
    void rebuildBands();
    void refreshCurveCoefficients();
    void placeHandles();

    void fillContextMenu (juce::PopupMenu& menu, int band);
    void handleContextMenuResult (int result, int band);

    //==============================================================================
    /** The axes of the graph area, in overlay coordinates. */
    double xToFrequency (float x) const;
    float yToGain (float y) const;
    int frequencyToX (double frequency) const;
    int gainToY (float gain) const;

    static float qToNormalised (float q);
    static float normalisedToQ (float normalised);

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void onOtherChange (Processor* p) override;

    int getNumHandles() const noexcept                      { return handles.size(); }
    FilterDragComponent* getHandle (int index) const        { return handles[index]; }
    FilterGraph& getFilterGraph() noexcept                  { return filterGraph; }
    FFTDisplay& getFFTDisplay() noexcept                    { return fftDisplay; }
    ProcessorFilterStatistics* getStatistics() const noexcept { return statistics.get(); }
    Processor* getProcessor() const noexcept                { return processor.get(); }

    juce::Font font;
    juce::UndoManager* undoManager = nullptr;
    bool allowContextMenu = true;
    double gainRange = 24.0;
    bool resetOnDoubleClick = false;
    bool allowFilterResizing = true;
    int spectrumAnalyserMode = 0;

private:
    void timerCallback() override;
    void drawHandle (juce::Graphics& g, FilterDragComponent& handle);
    LookAndFeelMethods& getMethods();

    PopupLookAndFeel ownLookAndFeel;
    ProcessorFilterStatistics::Ptr statistics;
    juce::WeakReference<Processor> processor;
    int numFilterBands = 0;
    FFTDisplay fftDisplay;
    FilterGraph filterGraph;
    LookAndFeelMethods defaultLookAndFeel;
    int selectedIndex = -1;
    juce::ComponentBoundsConstrainer constrainer;
    juce::OwnedArray<FilterDragComponent> handles;

    JUCE_DECLARE_NON_COPYABLE (FilterDragOverlay)
};

//==============================================================================
/** The handle of one band: the overlay draws it; dragging it moves the band. */
class FilterDragOverlay::FilterDragComponent : public juce::Component
{
public:
    FilterDragComponent (FilterDragOverlay& owner, int bandIndex);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics&) override                   {}

    /** Shows the band's menu (or, without menus, switches the band). */
    void openContextMenu();

    const int index;
    bool down = false, hover = false, dragging = false, selected = false, menuOpen = false;
    float qAtMouseDown = 1.0f;
    juce::ComponentBoundsConstrainer* constrainer = nullptr;

private:
    juce::ComponentDragger dragger;
    FilterDragOverlay& overlay;

    JUCE_DECLARE_NON_COPYABLE (FilterDragComponent)
};

} // namespace kobu
