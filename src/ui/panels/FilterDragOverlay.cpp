/*
 * Lets the user shape the bands of a filter module by dragging handles over its response curve,
 * with an optional live spectrum behind the curve. Mouse gestures on the overlay or on a handle
 * become parameter writes, band additions or removals, sent through an undo manager when one is
 * set. The module stays the source of truth: its change message refreshes the enabled states,
 * rebuilds the handles if the band count has changed and moves them, while a timer polls the curve
 * coefficients and repaints the spectrum. Handles refer to bands by index, so counts are checked
 * again wherever the band list may have changed in the meantime. The handles are painted by the
 * overlay itself, after its children.
 */
#include "ui/panels/FilterDragOverlay.h"

#include "complexdata/FFT.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/PopupMenuAtComponent.h"
#include "ui/widgets/MacroControlledObject.h"
#include "update/MarkdownLinkHelpers.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace filterDragOverlayHelpers
{
    // The comparison is exact and covers the five coefficients alone, so the slightest change in
    // one of them counts as a difference.
    bool sameFilterCoefficients (const FilterDataObject::CoefficientData& a, const FilterDataObject::CoefficientData& b)
    {
        for (int i = 0; i < 5; ++i)
            if (a.coefficients.coefficients[i] != b.coefficients.coefficients[i])
                return false;

        return true;
    }

    /** A module attribute set with an asynchronous attribute message. */
    void setModuleAttribute (Processor& p, int index, float value)
    {
        // The value is delivered later, so code that runs straight after this call must not count
        // on reading it back.
        p.setAttribute (index, value, dispatch::dispatchAsync);
    }
} // namespace filterDragOverlayHelpers

//==============================================================================
void FilterDragOverlay::LookAndFeelMethods::drawFilterDragHandle (juce::Graphics& g, FilterDragOverlay& overlay, int index,
                                                                  const HandleState& state, juce::Rectangle<float> area)
{
    // The inset never exceeds half a side, so a tiny area shrinks to nothing instead of turning
    // negative. A 24 pixel handle gets a 12 pixel box, an 8 pixel one an empty box.
    const auto inner = area.reduced (juce::jmin (6.0f, area.getWidth() * 0.5f), juce::jmin (6.0f, area.getHeight() * 0.5f));
    const auto c = overlay.findColour (handleColourId);

    const float r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
    // Weighted brightness of the handle colour. The weights add up to 1, so white gives 1 and
    // black 0.
    const float brightness = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);

    // The fill contrasts with the outline: a bright handle colour gets translucent black, a dark
    // one translucent white. White has brightness 1 and so takes the black fill.
    g.setColour (juce::Colour (brightness >= 0.5f ? 0x4c000000 : 0x4cffffff));
    g.fillRoundedRectangle (inner, 3.0f);

    // This colour also serves the number below, so a disabled band fades in outline and text
    // alike, to about 30 % opacity (0x4c of 0xff).
    g.setColour (c.withAlpha ((juce::uint8) (state.enabled ? 0xff : 0x4c)));
    g.drawRoundedRectangle (inner, 3.0f, state.selected ? 2.0f : 1.0f);

    g.setFont (overlay.font);
    // The text gets the whole area, not the smaller box, which leaves room for two digits. Numbers
    // start at 0, as the band indices do.
    g.drawText (juce::String (index), area, juce::Justification::centred, false);
}

//==============================================================================
FilterDragOverlay::FFTDisplay::FFTDisplay (FilterDragOverlay& owner)
    : parentOverlay (owner)
{
    setColour (bgColour, juce::Colour (0x00000000));
    setColour (itemColour1, juce::Colour (0x99ffffff));
    setColour (itemColour2, juce::Colour (0x33ffffff));
    // Clicks fall through to the overlay, which has to receive them to add bands or open its menu.
    setInterceptsMouseClicks (false, false);
}

FilterDragOverlay::FFTDisplay::~FFTDisplay()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

// Falls back to 44100 while the module is gone or reports no positive rate, so callers always
// receive a positive number.
double FilterDragOverlay::FFTDisplay::getSamplerate() const
{
    if (auto* p = parentOverlay.getProcessor(); p != nullptr && p->getSampleRate() > 0.0)
        return p->getSampleRate();

    return 44100.0;
}

namespace filterDragOverlayHelpers
{
    /** The spectrum properties of the display's ring when it shows one now, else null. */
    const vantra::analyse::Helpers::FFT* getShownSpectrum (const FilterDragOverlay& overlay, const SimpleRingBuffer* ring,
                                                           const juce::AudioSampleBuffer& values)
    {
        const auto* p = overlay.getProcessor();

        // The null checks come first because the later conditions dereference both pointers. An
        // inactive ring, a bypassed module or an empty value buffer all count as showing nothing.
        if (p == nullptr || ring == nullptr || ! ring->isActive() || p->isBypassed()
             || values.getNumChannels() == 0 || values.getNumSamples() == 0)
            return nullptr;

        // The cast yields null when the ring carries properties of another kind, so only a ring
        // set up for a spectrum is drawn as one.
        return dynamic_cast<const vantra::analyse::Helpers::FFT*> (ring->getPropertyObject());
    }
} // namespace filterDragOverlayHelpers

bool FilterDragOverlay::FFTDisplay::isShowingSpectrum() const
{
    return filterDragOverlayHelpers::getShownSpectrum (parentOverlay, getRingBuffer(), shownValues) != nullptr;
}

void FilterDragOverlay::FFTDisplay::paint (juce::Graphics& g)
{
    if (! isShowingSpectrum())
        return;

    // The analyser's background (transparent), its lines at 100 Hz, 1 kHz and 10 kHz and the
    // spectrum, on the same axis as the curve (20 Hz at 2.5 pixels, 20 kHz at the width less
    // 2.5).
    drawSpectrum (g);
}

//==============================================================================
juce::Path FilterDragOverlay::Factory::createPath (const juce::String& name) const
{
    // The name as a path id, as every path factory reads its names: lower case, blanks as
    // "-", without leading numbers, brackets and punctuation.
    const auto id = MarkdownLinkHelpers::toPathId (name);
    // The id is recorded before it is matched, so names without an icon end up in the list too.
    iconIds.addIfNotAlreadyThere (id);

    // Each icon is the response it names, on a 24 x 16 field: the pass band high, the cut
    // band low, shelves and the peak around the middle.
    juce::Path p;

    // y grows downward here: 4 is the height of the pass band and 16 the floor of the field.
    if (id == "low-pass")
    {
        p.startNewSubPath (0.0f, 4.0f);
        p.lineTo (12.0f, 4.0f);
        p.quadraticTo (16.0f, 4.0f, 22.0f, 16.0f);
    }
    else if (id == "high-pass")
    {
        p.startNewSubPath (2.0f, 16.0f);
        p.quadraticTo (8.0f, 4.0f, 12.0f, 4.0f);
        p.lineTo (24.0f, 4.0f);
    }
    else if (id == "low-shelf")
    {
        p.startNewSubPath (0.0f, 4.0f);
        p.lineTo (8.0f, 4.0f);
        p.cubicTo (12.0f, 4.0f, 12.0f, 10.0f, 16.0f, 10.0f);
        p.lineTo (24.0f, 10.0f);
    }
    else if (id == "high-shelf")
    {
        p.startNewSubPath (0.0f, 10.0f);
        p.lineTo (8.0f, 10.0f);
        p.cubicTo (12.0f, 10.0f, 12.0f, 4.0f, 16.0f, 4.0f);
        p.lineTo (24.0f, 4.0f);
    }
    else if (id == "peak")
    {
        p.startNewSubPath (0.0f, 12.0f);
        p.lineTo (6.0f, 12.0f);
        p.cubicTo (10.0f, 12.0f, 10.0f, 2.0f, 12.0f, 2.0f);
        p.cubicTo (14.0f, 2.0f, 14.0f, 12.0f, 18.0f, 12.0f);
        p.lineTo (24.0f, 12.0f);
    }
    else
    {
        // Leaving here skips the closing lines below, which would make the path non-empty.
        // fillContextMenu() relies on the empty path to add an entry without an icon.
        return {};
    }

    // Closed along the bottom, so that a menu icon can be filled.
    p.lineTo (24.0f, 16.0f);
    // For the low-pass the outline runs from (22, 16) to (24, 16), along the floor to (0, 16) and
    // back up to its start at (0, 4).
    p.lineTo (0.0f, 16.0f);
    p.closeSubPath();
    return p;
}

//==============================================================================
FilterDragOverlay::FilterResizeAction::FilterResizeAction (Processor* module, ProcessorFilterStatistics::Ptr stats, int bandIndex,
                                                           bool isAdding, double f, double gainDecibels)
    : processor (module), statistics (std::move (stats)), index (bandIndex), adding (isAdding), frequency (f), gain (gainDecibels)
{
}

// Also runs on redo. A removal therefore reads the band's values anew each time, and an undo
// restores what the band held just before its latest removal.
bool FilterDragOverlay::FilterResizeAction::perform()
{
    auto* p = processor.get();

    // The action can sit in the undo history longer than the module lives. Returning false reports
    // that nothing was done.
    if (p == nullptr || statistics == nullptr)
        return false;

    if (adding)
    {
        // A new band goes to the end of the list, whatever index the constructor was given.
        // Storing the real index is what lets undo() remove the right band; mouseDown() passes -1
        // and depends on this.
        index = statistics->getNumFilterBands();
        // The action holds its gain in decibels, while the band is created with a linear factor: 0
        // dB becomes 1.0, and -100 dB or less becomes 0.
        statistics->addFilterBand (index, frequency, juce::Decibels::decibelsToGain (gain, -100.0));
        return true;
    }

    // The values have to be saved before the removal, because afterwards the index belongs to the
    // next band or to none.
    if (index < statistics->getNumFilterBands())
    {
        auto read = [&] (int kind, float fallback)
        {
            // A negative attribute index means the band has no such parameter, and the fallback is
            // kept in its place.
            const int a = statistics->getAttributeIndex (index, kind);
            return a < 0 ? fallback : p->getAttribute (a);
        };

        gain = read (ProcessorFilterStatistics::GainParameter, 0.0f);
        frequency = read (ProcessorFilterStatistics::FrequencyParameter, 0.0f);
        q = read (ProcessorFilterStatistics::QParameter, 1.0f);
        type = (int) read (ProcessorFilterStatistics::TypeParameter, 0.0f);
        enabled = read (ProcessorFilterStatistics::EnabledParameter, 1.0f) > 0.5f;
    }

    statistics->removeFilterBand (index);
    return true;
}

bool FilterDragOverlay::FilterResizeAction::undo()
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return false;

    if (adding)
    {
        // perform() stored the index at which it added the band, so this takes away that same
        // position.
        statistics->removeFilterBand (index);
        return true;
    }

    // The band goes back where it was, not to the end of the list.
    const int restoredIndex = juce::jlimit (0, statistics->getNumFilterBands(), index);
    // The limit covers a list that has become shorter since. Band 2 of 5 returns to index 2 among
    // the 4 left, but if only 1 band is left it goes to index 1, the end.
    statistics->addFilterBand (restoredIndex, frequency, juce::Decibels::decibelsToGain (gain, -100.0));

    // If the module did not take the band, the count is unchanged and the index may lie past the
    // end, so there is nothing to set.
    if (restoredIndex < statistics->getNumFilterBands())
    {
        // Frequency and gain went in with addFilterBand(); these three have to follow as
        // attributes. They are written directly, since an undo must not record new undo steps.
        const std::pair<int, float> values[] = { { ProcessorFilterStatistics::TypeParameter, (float) type }, { ProcessorFilterStatistics::QParameter, (float) q },
                                                 { ProcessorFilterStatistics::EnabledParameter, enabled ? 1.0f : 0.0f } };

        for (const auto& [kind, value] : values)
            if (const int a = statistics->getAttributeIndex (restoredIndex, kind); a >= 0)
                filterDragOverlayHelpers::setModuleAttribute (*p, a, value);
    }

    return true;
}

//==============================================================================
FilterDragOverlay::FilterDragOverlay (Processor& module, ProcessorFilterStatistics::Ptr stats)
    : Processor::OtherListener (module, Processor::CustomContentChanged),
      font (StaticTypefaces::getDefaultFont (11.0f)),
      statistics (std::move (stats)),
      processor (&module),
      fftDisplay (*this),
      filterGraph (statistics != nullptr ? statistics->getNumFilterBands() : 0)
{
    // The argument was moved into the member in the initialiser list, so only the member may be
    // read from here on.
    if (statistics != nullptr)
        if (auto fft = statistics->getFFTBuffer())
            fftDisplay.setComplexDataUIBase (fft.get());

    // This look-and-feel is a member of the overlay, so the destructor has to let go of it before
    // it is destroyed.
    setLookAndFeel (&ownLookAndFeel);

    // The spectrum lies behind the curve, the handles above both.
    addAndMakeVisible (fftDisplay);
    addAndMakeVisible (filterGraph);
    filterGraph.useFlatDesign = true;
    filterGraph.setOpaque (false);
    filterGraph.setColour (FilterGraph::bgColour, juce::Colour (0x00000000));
    // The graph covers the overlay's working area, so without this it would take the presses meant
    // for the overlay.
    filterGraph.setInterceptsMouseClicks (false, false);

    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (handleColourId, juce::Colours::white);

    // The handles must exist before they can be placed. The overlay has no size yet at this point,
    // and resized() places them again once it has one.
    rebuildBands();
    refreshCurveCoefficients();
    placeHandles();

    // Every 50 ms, about 20 times a second, timerCallback() picks up coefficient changes and
    // redraws the spectrum.
    startTimer (50);
}

FilterDragOverlay::~FilterDragOverlay()
{
    // Both sources of callbacks are cut off first, so that neither reaches an overlay whose
    // handles are already gone.
    removeOtherListener();
    stopTimer();

    // Handles hold a reference to the overlay and go while it is still whole. Working from the
    // back keeps the remaining indices valid.
    for (int i = handles.size(); --i >= 0;)
        handles.remove (i);

    setLookAndFeel (nullptr);
}

//==============================================================================
double FilterDragOverlay::xToFrequency (float x) const
{
    // The axis is logarithmic, with 2.5 pixels left free at each end of the graph. On a graph 305
    // pixels wide the exponent runs from 0 to 1 over 300 pixels, and its middle gives the
    // geometric mean of the ends, about 632 Hz. The result is not limited, so an x in the margin
    // lies a little beyond the axis.
    const double w = filterGraph.getWidth();
    const double lo = (double) FilterGraph::minFrequency, hi = (double) FilterGraph::maxFrequency;
    return lo * std::pow (hi / lo, ((double) x - margin - 2.5) / (w - 5.0));
}

// The top of the graph is +gainRange, the middle 0 dB and the bottom -gainRange; positions outside
// are held at the edges. With a range of 18 and a height of 200, a point 50 pixels down gives 18 -
// 36 * 0.25 = 9 dB.
float FilterDragOverlay::yToGain (float y) const
{
    const float h = (float) filterGraph.getHeight();
    const float r = (float) gainRange;

    // Without a height the division below would have no usable result.
    if (h == 0.0f)
        return 0.0f;

    return r - 2.0f * r * juce::jlimit (0.0f, 1.0f, (y - (float) margin) / h);
}

// Inverse of xToFrequency(), cut down to a whole pixel: 632.5 Hz on a graph 305 pixels wide falls
// at 152 plus the margin. The frequency must be above 0 because of the logarithm, which
// getHandlePosition() ensures.
int FilterDragOverlay::frequencyToX (double frequency) const
{
    const double w = filterGraph.getWidth();
    const double lo = (double) FilterGraph::minFrequency, hi = (double) FilterGraph::maxFrequency;
    return (int) (std::log (frequency / lo) / std::log (hi / lo) * (w - 5.0) + 2.5) + margin;
}

// Inverse of yToGain(). With a range of 18 and a height of 200, 9 dB gives 0.5 - 0.25 = 0.25 and
// so 50 pixels plus the margin. Gains beyond the range stay at the edge.
int FilterDragOverlay::gainToY (float gain) const
{
    const float h = (float) filterGraph.getHeight();
    const float r = (float) gainRange;
    return (int) (h * juce::jlimit (0.0f, 1.0f, 0.5f - gain / (2.0f * r))) + margin;
}

// Maps Q to 0..1 along a skewed curve, with values outside minQ..maxQ held at the ends. Handle
// heights and Q drags both work on this scale, so it must remain the exact inverse of
// normalisedToQ().
float FilterDragOverlay::qToNormalised (float q)
{
    return (float) std::pow ((double) juce::jlimit (0.0f, 1.0f, (q - minQ) / (maxQ - minQ)), qSkew);
}

float FilterDragOverlay::normalisedToQ (float n)
{
    // A negative base with a fractional exponent gives no number, so everything at or below 0 is
    // answered here.
    if (n <= 0.0f)
        return minQ;

    return minQ + (maxQ - minQ) * (float) std::pow ((double) n, 1.0 / qSkew);
}

//==============================================================================
bool FilterDragOverlay::hasBandParameter (int kind, int band) const
{
    return statistics != nullptr && statistics->getAttributeIndex (band, kind) >= 0;
}

// The fallback covers both a missing module and a band without this parameter. Where that matters,
// callers ask hasBandParameter() first.
float FilterDragOverlay::getBandParameter (int kind, int band, float fallback) const
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return fallback;

    const int index = statistics->getAttributeIndex (band, kind);
    return index < 0 ? fallback : p->getAttribute (index);
}

// A band without an enabled parameter counts as on, and an index past the end as off.
bool FilterDragOverlay::isBandEnabled (int band) const
{
    return statistics != nullptr && band < statistics->getNumFilterBands()
        && getBandParameter (ProcessorFilterStatistics::EnabledParameter, band, 1.0f) > 0.5f;
}

// The single way for the overlay and its handles to write a band's value. A parameter the band
// lacks is ignored, so callers need not check for it.
void FilterDragOverlay::setBandParameter (int kind, int band, float value)
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return;

    const int index = statistics->getAttributeIndex (band, kind);

    if (index < 0)
        return;

    // The undoable event takes the present value along as the one to go back to, so it is read
    // before anything changes. The undo manager owns the action from here on.
    if (undoManager != nullptr)
        undoManager->perform (new MacroControlledObject::UndoableControlEvent (p, index, value, p->getAttribute (index)));
    else
        filterDragOverlayHelpers::setModuleAttribute (*p, index, value);
}

juce::Point<int> FilterDragOverlay::getHandlePosition (int band) const
{
    if (processor.get() == nullptr || statistics == nullptr || band >= statistics->getNumFilterBands())
        return {};

    // A band without a frequency (a script may describe such bands) gets its own place along
    // the graph; a frequency of 0 or below lies at the low end of the axis.
    int x;

    // Evenly spread example: of 3 bands on a graph 300 pixels wide, band 0 sits at 300 * 1 / 4 =
    // 75 plus the margin. Dividing by the count plus one keeps the handles off both edges.
    if (hasBandParameter (ProcessorFilterStatistics::FrequencyParameter, band))
        x = frequencyToX (juce::jmax ((double) FilterGraph::minFrequency,
                                      (double) getBandParameter (ProcessorFilterStatistics::FrequencyParameter, band, 0.0f)));
    else
        x = juce::roundToInt ((float) filterGraph.getWidth() * (float) (band + 1) / (float) (statistics->getNumFilterBands() + 1)) + margin;

    // The height shows whichever parameter a vertical drag changes, so that a handle rests where a
    // drag left it.
    const int k = statistics->getParameterForDragAction (ProcessorFilterStatistics::DragY);
    const float value = getBandParameter (k, band, (k == ProcessorFilterStatistics::QParameter || k == ProcessorFilterStatistics::EnabledParameter) ? 1.0f : 0.0f);

    if (k == ProcessorFilterStatistics::GainParameter)
        return { x, gainToY (value) };

    // Everything other than gain goes through the Q scale: a value at minQ or below sits at the
    // bottom, one at maxQ or above at the top.
    return { x, juce::roundToInt ((float) filterGraph.getHeight() * (1.0f - qToNormalised (value))) + margin };
}

// Band -1 ends the current selection but leaves the handles' own flags alone and sends no message,
// so the last chosen handle stays highlighted after the mouse is released.
void FilterDragOverlay::selectBand (int band, juce::NotificationType n)
{
    selectedIndex = band;

    if (band != -1)
    {
        for (auto* h : handles)
        {
            // Going through all handles clears the previous choice in the same pass, so at most
            // one stays selected.
            h->selected = h->index == band;
            // Hover and press are read from the real mouse state, which drops flags left over from
            // an earlier gesture.
            h->hover = h->isMouseOverOrDragging();
            h->down = h->isMouseButtonDown();
            h->repaint();
        }

        if (statistics != nullptr)
            statistics->eventBroadcaster.sendMessage (n, juce::String ("BandSelected"), juce::var (band));
    }

    repaint();
}

//==============================================================================
void FilterDragOverlay::refreshEnabledStates()
{
    if (processor.get() == nullptr || statistics == nullptr)
        return;

    // Each read takes the module's own band lock; the count is read again after every band.
    numFilterBands = statistics->getNumFilterBands();

    // Until rebuildBands() has run, the graph may hold fewer or more bands than the module. The
    // smaller count keeps the index valid in both.
    for (int i = 0; i < juce::jmin (numFilterBands, filterGraph.getNumBands()); ++i)
        filterGraph.setBandEnabled (i, isBandEnabled (i));

    filterGraph.repaint();
}

void FilterDragOverlay::rebuildBands()
{
    if (processor.get() == nullptr || statistics == nullptr)
        return;

    numFilterBands = statistics->getNumFilterBands();

    // The count is compared with the handles, not with the stored number, because
    // refreshEnabledStates() may have just updated that number and a change would then go
    // unnoticed. With an equal count the handles are kept and simply read their bands' new values.
    if (numFilterBands == handles.size())
        return;

    filterGraph.removeAllBands();
    filterGraph.repaint();
    handles.clear();

    for (int i = 0; i < numFilterBands; ++i)
    {
        // The graph needs the band before its state and coefficients can be set under the same
        // index.
        filterGraph.addFilter();
        filterGraph.setBandEnabled (i, isBandEnabled (i));
        filterGraph.setCoefficients (i, processor->getSampleRate(), statistics->getCoefficients (i));

        auto* h = handles.add (new FilterDragComponent (*this, i));
        addAndMakeVisible (h);
        h->constrainer = &constrainer;
        // Each new handle is selected in turn without a message, so the last one ends up
        // highlighted.
        selectBand (i, juce::dontSendNotification);
    }

    placeHandles();

    if (numFilterBands == 0)
        filterGraph.repaint();
}

void FilterDragOverlay::refreshCurveCoefficients()
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return;

    // Both counts limit the loop, since the timer can fire between a change of the band list and
    // the rebuild that follows it.
    for (int i = 0; i < statistics->getNumFilterBands() && i < filterGraph.getNumBands(); ++i)
    {
        const auto record = statistics->getCoefficients (i);

        // The timer calls this all the time, so the graph is only touched for bands whose curve
        // has really changed.
        if (! filterDragOverlayHelpers::sameFilterCoefficients (filterGraph.getBandCoefficients (i), record))
            filterGraph.setCoefficients (i, p->getSampleRate(), record);
    }
}

void FilterDragOverlay::placeHandles()
{
    for (auto* h : handles)
    {
        // A handle held by the mouse is left alone, or parameter updates would pull it away from
        // the pointer. An open menu lifts this, because no drag is going on then.
        if (h->menuOpen || ! (h->dragging || h->down))
        {
            const auto c = getHandlePosition (h->index);
            // Centres the 24 pixel handle on its point: (100, 50) gives a top left corner of (88,
            // 38).
            h->setBounds (c.x - 12, c.y - 12, 24, 24);
        }
    }
}

// placeHandles() has to be called here as well, since rebuildBands() returns early when the count
// is unchanged, as it is after a mere parameter change.
void FilterDragOverlay::onOtherChange (Processor*)
{
    refreshEnabledStates();
    rebuildBands();
    placeHandles();
}

// The handles are not moved here; they follow the module's change message.
void FilterDragOverlay::timerCallback()
{
    refreshCurveCoefficients();
    fftDisplay.repaint();
}

//==============================================================================
void FilterDragOverlay::fillContextMenu (juce::PopupMenu& menu, int band)
{
    // Band -1 stands for the empty background, any other index for that band's handle.
    // handleContextMenuResult() must understand each id handed out here.
    if (statistics == nullptr)
        return;

    if (band == -1)
    {
        if (allowFilterResizing)
            menu.addItem (DeleteAllBands, "Delete all bands");

        // The analyser entry is offered only in mode 0 and only if the module has a buffer for it.
        // Its tick shows whether the buffer is active.
        if (auto fft = statistics->getFFTBuffer(); fft != nullptr && spectrumAnalyserMode == 0)
            menu.addItem (EnableSpectrumAnalyser, "Enable Spectrum Analyser", true, fft->isActive());

        menu.addItem (Cancel, "Cancel");
        return;
    }

    if (band < 0 || band >= statistics->getNumFilterBands())
        return;

    if (allowFilterResizing)
        menu.addItem (DeleteBand, "Delete Band");

    if (hasBandParameter (ProcessorFilterStatistics::EnabledParameter, band))
        menu.addItem (EnableBand, "Enable Band", true, isBandEnabled (band));

    // The separator is left out if neither entry above applied, so the menu does not begin with a
    // line.
    if (menu.getNumItems() > 0)
        menu.addSeparator();

    menu.addSectionHeader ("Select Type");

    const auto types = statistics->getFilterModes();
    const int current = (int) getBandParameter (ProcessorFilterStatistics::TypeParameter, band, 0.0f);
    const Factory icons;

    for (int i = 0; i < types.size(); ++i)
    {
        std::unique_ptr<juce::Drawable> icon;
        const auto path = icons.createPath (types[i]);

        if (! path.isEmpty())
        {
            auto d = std::make_unique<juce::DrawablePath>();
            d->setPath (path);
            d->setFill (ownLookAndFeel.findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
            icon = std::move (d);
        }

        // The id carries the position in the mode list: the third mode has i = 2, gets
        // SelectTypeOffset + 2, and the result handler subtracts the offset to write type 2.
        menu.addItem (SelectTypeOffset + i, types[i], true, i == current, std::move (icon));
    }

    menu.addSeparator();
    menu.addItem (Cancel, "Cancel");
}

void FilterDragOverlay::handleContextMenuResult (int result, int band)
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return;

    if (band == -1)
    {
        if (result == DeleteAllBands)
        {
            // A module whose bands are fixed (a filter module, a script's description) removes
            // nothing: the first removal that leaves the count as it was ends the loop, which
            // would otherwise never end.
            for (auto numLeft = statistics->getNumFilterBands(); numLeft > 0;)
            {
                // The first band is removed each time as the others move up. With an undo manager
                // each removal is an action of its own that remembers its band's values.
                if (undoManager != nullptr)
                    undoManager->perform (new FilterResizeAction (p, statistics, 0, false));
                else
                    statistics->removeFilterBand (0);

                const auto numNow = statistics->getNumFilterBands();

                if (numNow >= numLeft)
                    break;

                numLeft = numNow;
            }
        }
        else if (result == EnableSpectrumAnalyser)
        {
            if (auto fft = statistics->getFFTBuffer())
            {
                // The message follows the switch, so listeners receive the new state.
                fft->setActive (! fft->isActive());
                statistics->eventBroadcaster.sendMessage (juce::sendNotificationSync, juce::String ("FFTEnabled"), juce::var (fft->isActive()));
            }
        }

        return;
    }

    // The menu answers later, and the band may be gone by then, so the index is checked again. A
    // result of 0 means that the menu was dismissed.
    if (band < 0 || band >= statistics->getNumFilterBands() || result == 0 || result == Cancel)
        return;

    if (result == DeleteBand)
    {
        if (undoManager != nullptr)
            undoManager->perform (new FilterResizeAction (p, statistics, band, false));
        else
            statistics->removeFilterBand (band);
    }
    else if (result == EnableBand)
    {
        // The state is read now rather than when the menu opened, so the entry flips whatever
        // holds at this moment.
        setBandParameter (ProcessorFilterStatistics::EnabledParameter, band, isBandEnabled (band) ? 0.0f : 1.0f);
    }
    else
    {
        // All other ids have been dealt with, so this one is a type entry and the difference is
        // its place in the mode list.
        setBandParameter (ProcessorFilterStatistics::TypeParameter, band, (float) (result - SelectTypeOffset));
    }
}

//==============================================================================
void FilterDragOverlay::mouseMove (const juce::MouseEvent& e)
{
    setTooltip (juce::String (yToGain ((float) e.y), 1) + " dB / " + juce::String ((int) xToFrequency ((float) e.x)) + " Hz");
}

void FilterDragOverlay::mouseDown (const juce::MouseEvent& e)
{
    auto* p = processor.get();

    if (p == nullptr || statistics == nullptr)
        return;

    // A right click or a press with the command key asks for the menu. If menus are not allowed
    // the press ends here, so it does not add a band.
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        if (! allowContextMenu)
            return;

        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        fillContextMenu (menu, -1);

        // The menu is answered after this method has returned, when the overlay may already be
        // deleted; the safe pointer is then null.
        juce::Component::SafePointer<FilterDragOverlay> safeThis (this);
        showPopupMenuAtComponent (menu, this, false, [safeThis] (int result)
        {
            if (auto* overlay = safeThis.getComponent())
                overlay->handleContextMenuResult (result, -1);
        });

        return;
    }

    if (allowFilterResizing)
    {
        const double frequency = xToFrequency ((float) e.x);
        const float gain = yToGain ((float) e.y);

        // The index -1 is only a placeholder, as the action works out the end of the list when it
        // runs.
        if (undoManager != nullptr)
            undoManager->perform (new FilterResizeAction (p, statistics, -1, true, frequency, gain));
        else
            statistics->addFilterBand (-1, frequency, juce::Decibels::decibelsToGain ((double) gain, -100.0));

        return;
    }

    // Bands may not be added: the handle nearest in x takes the press.
    const int mouseX = juce::roundToInt (e.mouseDownPosition.x);
    // The first pass finds the smallest distance and the second hands on the press. Without
    // handles neither loop does anything.
    int best = std::numeric_limits<int>::max();

    for (auto* h : handles)
        best = juce::jmin (best, std::abs (h->getX() - mouseX));

    for (auto* h : handles)
    {
        if (std::abs (h->getX() - mouseX) == best)
        {
            selectBand (h->index, juce::sendNotificationSync);
            // The handle treats the event as its own, so the position is converted to its
            // coordinates.
            h->mouseDown (e.getEventRelativeTo (h));
        }
    }
}

void FilterDragOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // An index of -1 or past the end gives null here, so a drag without a selected handle does
    // nothing. The event can go on unconverted, as the handle converts positions itself or uses
    // differences only.
    if (auto* h = handles[selectedIndex])
        h->mouseDrag (e);
}

void FilterDragOverlay::mouseUp (const juce::MouseEvent&)
{
    if (auto* h = handles[selectedIndex])
    {
        // Clearing both flags allows placeHandles() to move the handle again.
        h->down = false;
        h->dragging = false;
    }

    selectedIndex = -1;
    repaint();
}

void FilterDragOverlay::lookAndFeelChanged()
{
    // The graph takes over the overlay's look-and-feel only if that can draw a graph; otherwise it
    // keeps the one it has.
    if (auto* m = dynamic_cast<FilterGraph::LookAndFeelMethods*> (&getLookAndFeel()))
    {
        juce::ignoreUnused (m);
        filterGraph.setEditorLookAndFeel (&getLookAndFeel(), false);
    }

    // The spectrum takes the overlay's look-and-feel as its own: it draws through its
    // analyser methods when it has them (a script's), else through the defaults.
}

void FilterDragOverlay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
}

// Looked up on every call, so a newly set look-and-feel counts from the next paint on. One without
// handle drawing falls back to the built-in methods.
FilterDragOverlay::LookAndFeelMethods& FilterDragOverlay::getMethods()
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return defaultLookAndFeel;
}

void FilterDragOverlay::drawHandle (juce::Graphics& g, FilterDragComponent& h)
{
    // Handles can outnumber the bands until the next rebuild, and those without a band are not
    // drawn.
    if (processor.get() == nullptr || statistics == nullptr || h.index >= statistics->getNumFilterBands())
        return;

    HandleState state;
    state.selected = h.selected;
    state.enabled = isBandEnabled (h.index);
    // With its menu open a handle shows neither drag nor hover, whatever its flags say.
    state.drag = ! h.menuOpen && (h.dragging || h.down);
    state.hover = ! h.menuOpen && h.hover;
    state.frequency = getBandParameter (ProcessorFilterStatistics::FrequencyParameter, h.index, 0.0f);
    state.gain = getBandParameter (ProcessorFilterStatistics::GainParameter, h.index, 0.0f);
    state.Q = getBandParameter (ProcessorFilterStatistics::QParameter, h.index, 1.0f);
    state.type = statistics->getFilterTypeName (h.index);

    // Drawing happens in the overlay's own graphics context, so the area is the handle's bounds
    // within the overlay.
    getMethods().drawFilterDragHandle (g, *this, h.index, state, h.getBounds().toFloat());
}

// The first highlighted handle is held back and painted last, so that neighbours cannot cover it.
// With handle 1 of three highlighted the order is 0, 2, 1.
void FilterDragOverlay::paintOverChildren (juce::Graphics& g)
{
    FilterDragComponent* onTop = nullptr;

    for (auto* h : handles)
    {
        const bool highlighted = h->selected || (! h->menuOpen && (h->hover || h->dragging || h->down));

        if (highlighted && onTop == nullptr)
            onTop = h;
        else
            drawHandle (g, *h);
    }

    if (onTop != nullptr)
        drawHandle (g, *onTop);
}

void FilterDragOverlay::resized()
{
    // The amounts equal the handle's size, so a dragged handle stays completely inside the
    // overlay.
    constrainer.setMinimumOnscreenAmounts (24, 24, 24, 24);
    // An overlay smaller than its two margins gets an area of size 0, not a negative one.
    const auto area = getLocalBounds().reduced (margin).withWidth (juce::jmax (0, getWidth() - 2 * margin))
                                                        .withHeight (juce::jmax (0, getHeight() - 2 * margin));
    // Spectrum and curve share the same bounds, which is what keeps their frequency axes aligned.
    fftDisplay.setBounds (area);
    filterGraph.setBounds (area);
    placeHandles();
}

//==============================================================================
FilterDragOverlay::FilterDragComponent::FilterDragComponent (FilterDragOverlay& owner, int bandIndex)
    : index (bandIndex), overlay (owner)
{
}

void FilterDragOverlay::FilterDragComponent::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    // The overlay paints the handles, so it is the one to repaint when a handle's state changes.
    overlay.repaint();
}

void FilterDragOverlay::FilterDragComponent::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    overlay.repaint();
}

// Where menus are not allowed, the same gesture switches the band on or off, provided the band has
// such a parameter.
void FilterDragOverlay::FilterDragComponent::openContextMenu()
{
    if (! overlay.allowContextMenu)
    {
        if (! overlay.hasBandParameter (ProcessorFilterStatistics::EnabledParameter, index))
            return;

        overlay.setBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f - overlay.getBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f));
        overlay.repaint();
        overlay.refreshEnabledStates();
        return;
    }

    // The press belongs to the menu now. Without this the handle would still count as held once
    // the menu has closed.
    down = hover = false;
    menuOpen = true;
    overlay.repaint();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&overlay.getLookAndFeel());
    overlay.fillContextMenu (menu, index);

    juce::Component::SafePointer<FilterDragComponent> safeThis (this);
    juce::Component::SafePointer<FilterDragOverlay> safeOverlay (&overlay);
    // The index is copied because the handle may no longer exist when the answer arrives, while
    // the overlay still needs to know the band.
    const int band = index;

    showPopupMenuAtComponent (menu, this, false, [safeThis, safeOverlay, band] (int result)
    {
        if (auto* handle = safeThis.getComponent())
        {
            handle->menuOpen = false;
            // The pointer may have moved off while the menu was open, so the hover flag is read
            // afresh.
            handle->hover = handle->isMouseOver();
        }

        // The result may delete this handle: it comes last.
        if (auto* owner = safeOverlay.getComponent(); owner != nullptr && result != 0)
            owner->handleContextMenuResult (result, band);
    });
}

void FilterDragOverlay::FilterDragComponent::mouseDown (const juce::MouseEvent& e)
{
    if (overlay.getProcessor() == nullptr)
        return;

    // Starting value for a Q drag, which measures its whole distance from here.
    qAtMouseDown = overlay.getBandParameter (ProcessorFilterStatistics::QParameter, index, 1.0f);

    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
    {
        openContextMenu();
        return;
    }

    down = true;
    overlay.selectBand (index, juce::sendNotificationSync);
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
    // Taking hold of a handle switches its band on.
    overlay.setBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f);

    overlay.repaint();
    overlay.refreshEnabledStates();
}

void FilterDragOverlay::FilterDragComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* stats = overlay.getStatistics();

    if (overlay.getProcessor() == nullptr || stats == nullptr)
        return;

    const bool shift = e.mods.isShiftDown();
    // A plain drag and a drag with shift can control different parameters, and the module's
    // statistics decide which.
    const int target = stats->getParameterForDragAction (shift ? ProcessorFilterStatistics::ShiftDrag : ProcessorFilterStatistics::DragY);

    if (target == ProcessorFilterStatistics::QParameter)
    {
        // The distance is a fraction of the overlay's height: 50 pixels down in an overlay of 200
        // gives 0.25. The lower limit of 1 avoids a division by zero.
        float delta = (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y) / (float) juce::jmax (1, overlay.getHeight());

        // With a gain of 0 or more, dragging down raises Q. For a cut, or a band without gain, the
        // sign is turned so that dragging up raises it.
        if (index >= stats->getNumFilterBands() || ! overlay.hasBandParameter (ProcessorFilterStatistics::GainParameter, index)
            || overlay.getBandParameter (ProcessorFilterStatistics::GainParameter, index, 0.0f) < 0.0f)
            delta = -delta;

        // Counts from the value at the press, so rounding does not add up over many events.
        // Starting at 0.4 on the normalised scale, an upward drag of a quarter of the height on a
        // band without gain gives 0.65.
        const float n = juce::jlimit (0.0f, 1.0f, qToNormalised (qAtMouseDown) + delta);
        overlay.setBandParameter (ProcessorFilterStatistics::QParameter, index, normalisedToQ (n));

        // With shift held only Q changes; the handle and its frequency stay where they are.
        if (shift)
            return;
    }
    else
    {
        qAtMouseDown = overlay.getBandParameter (ProcessorFilterStatistics::QParameter, index, 1.0f);

        if (shift)
            return;
    }

    // selectBand() sets these flags from the handle's own mouse state, which misses a press that
    // the overlay passed on. They are set here so that placeHandles() leaves the handle to the
    // drag.
    down = hover = true;

    if (! dragging)
    {
        if (! overlay.allowFilterResizing)
            overlay.setBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f);

        // The drag is anchored at the point of the press, not at the current position, so the
        // first movement is not lost. This also serves drags that began on the overlay.
        dragger.startDraggingComponent (this, e.withNewPosition (e.mouseDownPosition).getEventRelativeTo (this));
        dragging = true;
    }

    dragger.dragComponent (this, e.getEventRelativeTo (this), constrainer);

    // The values come from the handle's constrained bounds, not from the mouse, so the parameter
    // matches what is shown even when the pointer leaves the overlay.
    const auto b = getBounds();
    const auto& graph = overlay.getFilterGraph();
    const float w = (float) graph.getWidth(), h = (float) graph.getHeight();
    const float cx = (float) (b.getX() - margin + b.getWidth() / 2);
    const double lo = (double) FilterGraph::minFrequency, hi = (double) FilterGraph::maxFrequency;
    // Same axis as xToFrequency(), but cx already has the margin taken off and the result is
    // limited to the axis. On a graph 305 pixels wide, a centre at 152 gives about 625 Hz.
    const double frequency = juce::jlimit (lo, hi, lo * std::pow (hi / lo, ((double) cx - 2.5) / ((double) w - 5.0)));
    overlay.setBandParameter (ProcessorFilterStatistics::FrequencyParameter, index, (float) frequency);

    if (target == ProcessorFilterStatistics::GainParameter)
    {
        const float cy = (float) (b.getY() - margin + b.getHeight() / 2);
        const float r = (float) overlay.gainRange;
        // Same mapping as yToGain(), with cy already relative to the graph.
        const float gain = h == 0.0f ? 0.0f : r - 2.0f * r * juce::jlimit (0.0f, 1.0f, cy / h);
        overlay.setBandParameter (ProcessorFilterStatistics::GainParameter, index, gain);
    }

    overlay.repaint();
}

void FilterDragOverlay::FilterDragComponent::mouseUp (const juce::MouseEvent&)
{
    down = dragging = false;
    // Ends the gesture but keeps the handle highlighted, as -1 does not touch the handles' flags.
    overlay.selectBand (-1, juce::dontSendNotification);
    overlay.repaint();
}

void FilterDragOverlay::FilterDragComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* stats = overlay.getStatistics();

    if (overlay.getProcessor() == nullptr || stats == nullptr)
        return;

    if (overlay.resetOnDoubleClick)
    {
        // A reset makes the band flat and switches it off as well.
        overlay.setBandParameter (ProcessorFilterStatistics::GainParameter, index, 0.0f);
        overlay.setBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 0.0f);
        overlay.refreshEnabledStates();
    }
    else if (! overlay.allowFilterResizing && stats->getParameterForDragAction (ProcessorFilterStatistics::DoubleClick) == ProcessorFilterStatistics::EnabledParameter)
    {
        // Reached only where bands cannot be added and the module assigns the double click to the
        // enabled parameter.
        overlay.setBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f - overlay.getBandParameter (ProcessorFilterStatistics::EnabledParameter, index, 1.0f));
        overlay.refreshEnabledStates();
    }
}

void FilterDragOverlay::FilterDragComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (overlay.getProcessor() == nullptr)
        return;

    float q = overlay.getBandParameter (ProcessorFilterStatistics::QParameter, index, 1.0f);
    // The wheel scales Q by a factor instead of adding to it, so a turn has the same relative
    // effect on small and large values.
    float d = 4.0f * wheel.deltaY;

    // For a boosting band the direction is reversed.
    if (overlay.hasBandParameter (ProcessorFilterStatistics::GainParameter, index) && overlay.getBandParameter (ProcessorFilterStatistics::GainParameter, index, 0.0f) > 0.0f)
        d = -d;

    // One event changes Q by at most 30 %, and the result stays within 0.1 to 8. From Q 1, a
    // deltaY of 0.05 gives d = 0.2 and Q 1.2, or 0.8 on a boosting band; a deltaY of 0.25 would
    // double it but is held to 1.3.
    q = juce::jlimit (0.1f, 8.0f, q * juce::jlimit (0.7f, 1.3f, 1.0f + d));
    overlay.setBandParameter (ProcessorFilterStatistics::QParameter, index, q);
}

} // namespace kobu
