/*
 * Shows the peak levels of a routable module's channels as a row of meters.
 * createContentComponent() copies the panel's properties into an InternalComp and sets the
 * smoothing on the module's matrix. The component's timer callback then reads the matrix, stores
 * shaped peaks and held maxima and repaints when they have changed enough, and paint() passes them
 * to a drawing method that a look and feel can replace. The component registers as a watcher of
 * its listed channels and must withdraw with that same list.
 */
#include "ui/panels/MatrixPeakMeter.h"

#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

namespace matrixPeakMeterIds
{
    const juce::Identifier SegmentLedSize ("SegmentLedSize"), UseSourceChannels ("UseSourceChannels"),
        ChannelIndexes ("ChannelIndexes"), UpDecayTime ("UpDecayTime"), DownDecayTime ("DownDecayTime"),
        SkewFactor ("SkewFactor"), PaddingSize ("PaddingSize"), ShowMaxPeak ("ShowMaxPeak");
} // namespace matrixPeakMeterIds

MatrixPeakMeter::MatrixPeakMeter (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;
    setDefaultColour (Ids::bgColour, juce::Colour (0xff000000));
    setDefaultColour (Ids::textColour, juce::Colour (0xffffffff));
    setDefaultColour (Ids::itemColour1, juce::Colour (0xff555555));
    setDefaultColour (Ids::itemColour2, juce::Colour (0xff222222));
}

MatrixPeakMeter::~MatrixPeakMeter() = default;

juce::Identifier MatrixPeakMeter::getPanelId()
{
    static const juce::Identifier id ("MatrixPeakMeter");
    return id;
}

juce::Identifier MatrixPeakMeter::getDefaultablePropertyId (int index) const
{
    using namespace matrixPeakMeterIds;

    // The case labels are the class's enumerators, which hide the identifiers of the same names in
    // the namespace. That is why the returned identifiers are written with their full
    // qualification.
    switch (index)
    {
        case SegmentLedSize:    return matrixPeakMeterIds::SegmentLedSize;
        case UseSourceChannels: return matrixPeakMeterIds::UseSourceChannels;
        case ChannelIndexes:    return matrixPeakMeterIds::ChannelIndexes;
        case UpDecayTime:       return matrixPeakMeterIds::UpDecayTime;
        case DownDecayTime:     return matrixPeakMeterIds::DownDecayTime;
        case SkewFactor:        return matrixPeakMeterIds::SkewFactor;
        case PaddingSize:       return matrixPeakMeterIds::PaddingSize;
        case ShowMaxPeak:       return matrixPeakMeterIds::ShowMaxPeak;
        default:                return index < SegmentLedSize ? PanelWithProcessorConnection::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var MatrixPeakMeter::getDefaultProperty (int index) const
{
    switch (index)
    {
        // A size below 1 selects the continuous bar in drawMatrixPeakMeter(), so meters have no
        // segments by default.
        case SegmentLedSize:    return 0.0;
        case UseSourceChannels: return false;
        case ChannelIndexes:    return juce::var (juce::Array<juce::var>());
        case UpDecayTime:       return 0.0;
        case DownDecayTime:     return 0.0;
        case SkewFactor:        return 1.0;
        case PaddingSize:       return 1.0;
        case ShowMaxPeak:       return true;
        default:                return index < SegmentLedSize ? PanelWithProcessorConnection::getDefaultProperty (index) : juce::var();
    }
}

juce::var MatrixPeakMeter::toDynamicObject() const
{
    auto obj = PanelWithProcessorConnection::toDynamicObject();

    juce::Array<juce::var> indexes;

    // A var can hold an array of var but not one of int, so the indexes are copied one by one;
    // fromDynamicObject() turns them back.
    for (auto i : channelIndexes)
        indexes.add (i);

    storePropertyInObject (obj, SegmentLedSize, segmentLedSize);
    storePropertyInObject (obj, UpDecayTime, upDecayTime);
    storePropertyInObject (obj, DownDecayTime, downDecayTime);
    storePropertyInObject (obj, UseSourceChannels, useSourceChannels);
    storePropertyInObject (obj, SkewFactor, skewFactor);
    storePropertyInObject (obj, PaddingSize, paddingSize);
    storePropertyInObject (obj, ShowMaxPeak, showMaxPeak);
    storePropertyInObject (obj, ChannelIndexes, juce::var (indexes));
    return obj;
}

void MatrixPeakMeter::fromDynamicObject (const juce::var& object)
{
    segmentLedSize = (float) getPropertyWithDefault (object, SegmentLedSize);
    upDecayTime = (float) getPropertyWithDefault (object, UpDecayTime);
    downDecayTime = (float) getPropertyWithDefault (object, DownDecayTime);
    useSourceChannels = (bool) getPropertyWithDefault (object, UseSourceChannels);
    skewFactor = (float) getPropertyWithDefault (object, SkewFactor);
    paddingSize = (float) getPropertyWithDefault (object, PaddingSize);
    showMaxPeak = (float) getPropertyWithDefault (object, ShowMaxPeak);

    // A value that is not an array leaves the earlier indexes in place. The numbers are taken
    // unchecked: setChannelIndexes() and timerCallback() deal with those out of range.
    if (const auto v = getPropertyWithDefault (object, ChannelIndexes); v.isArray())
    {
        channelIndexes.clear();

        for (const auto& i : *v.getArray())
            channelIndexes.add ((int) i);
    }

    // Called after the fields are set, so that content built during this call gets the new values;
    // createContentComponent() copies them only once.
    PanelWithProcessorConnection::fromDynamicObject (object);
}

// Turns a decay time into a factor per audio block. At 44100 Hz and 512 samples there are about
// 86.1 blocks a second: 300 ms gives exp (-20.94 / 86.1), about 0.78, and 100 ms about 0.48. A
// time of 0 gives 1.
float MatrixPeakMeter::getSmoothingCoefficient (float decayTimeMs, double blockRate)
{
    // A rate that is not a number goes on and gives 0.
    if (decayTimeMs == 0.0f || blockRate <= 0.0)
        return 1.0f;

    const auto c = std::exp ((float) ((double) ((1000.0f / decayTimeMs) * -6.2831855f) / blockRate));
    // Very short times underflow: 0.5 ms at 86.1 blocks a second has an exponent near -146, too
    // small for a float, and gives 0. Denormal results become 0 as well.
    return std::isnormal (c) ? juce::jmin (1.0f, c) : 0.0f;
}

juce::Component* MatrixPeakMeter::createContentComponent (int)
{
    // The cast also gives null when no processor is connected, so the processor pointer used below
    // is not null.
    auto* routable = dynamic_cast<RoutableProcessor*> (getConnectedProcessor());

    if (routable == nullptr)
        return nullptr;

    auto* p = getConnectedProcessor();
    auto* mc = getPanelMainController();
    auto comp = std::make_unique<InternalComp> (mc != nullptr ? mc->getGlobalUIUpdater() : nullptr, routable->getMatrix());
    comp->useSourceChannels = useSourceChannels;

    // A module that was never prepared reports -1 for both: a block rate of 1.
    const auto blockRate = p->getSampleRate() / (double) p->getLargestBlockSize();
    routable->getMatrix().setPeakSmoothing (getSmoothingCoefficient (upDecayTime, blockRate),
                                            getSmoothingCoefficient (downDecayTime, blockRate));

    using Ids = FloatingTileContent::ColourHolder;
    // The component's colour numbers are those that drawMatrixPeakMeter() looks up: 0 background,
    // 1 unlit part, 2 lit part, 3 peak marker. Item colours 1 and 2 therefore change places here.
    comp->setColour (0, getColour (Ids::bgColour));
    comp->setColour (1, getColour (Ids::itemColour2));
    comp->setColour (2, getColour (Ids::itemColour1));
    comp->setColour (3, getColour (Ids::textColour));
    comp->setOpaque (getColour (Ids::bgColour).isOpaque());

    comp->skewFactor = skewFactor;
    comp->segmentLedSize = segmentLedSize;
    comp->paddingSize = paddingSize;
    // The property is kept as a number, where true reads as 1 and false as 0.
    comp->showMaxPeak = showMaxPeak != 0.0f;
    comp->setChannelIndexes (channelIndexes);
    // The caller takes ownership.
    return comp.release();
}

void MatrixPeakMeter::fillModuleList (juce::StringArray& moduleList)
{
    // Lists the same type that createContentComponent() casts to, so a module chosen from the list
    // can be shown.
    fillModuleListWithType<RoutableProcessor> (moduleList);
}

//==============================================================================
MatrixPeakMeter::InternalComp::InternalComp (PooledUIUpdater* updater, RoutableProcessor::MatrixData& data)
    : SimpleTimer (updater),
      matrixData (&data)
{
}

MatrixPeakMeter::InternalComp::~InternalComp()
{
    // An empty list withdraws all watchers that this component added.
    if (matrixData != nullptr)
        setChannelIndexes ({});

    stop();
}

// Withdraws the watchers of the old list before adding those of the new one, so the old list must
// stay untouched until the end. Both loops apply the same range check, which keeps additions and
// removals paired: {3, 3, 20} adds channel 3 twice, skips 20, and later removes channel 3 twice.
void MatrixPeakMeter::InternalComp::setChannelIndexes (const juce::Array<int>& newIndexes)
{
    if (auto* m = matrixData.get())
    {
        for (auto c : channelIndexes)
            if (juce::isPositiveAndBelow (c, 16))
                m->removeMeterWatcher (c);

        for (auto c : newIndexes)
            if (juce::isPositiveAndBelow (c, 16))
                m->addMeterWatcher (c);
    }

    channelIndexes = newIndexes;
}

void MatrixPeakMeter::InternalComp::timerCallback()
{
    auto* m = matrixData.get();

    // While the component is hidden the peaks and hold counters stand still.
    if (m == nullptr || ! isShowing())
        return;

    const int available = juce::jlimit (0, 16, useSourceChannels ? m->getNumSourceChannels() : m->getNumDestinationChannels());
    // An empty list shows all available channels in order. A longer list than the matrix has
    // channels is cut off.
    const int n = channelIndexes.isEmpty() ? available : juce::jmin (channelIndexes.size(), available);
    // A new channel count needs a repaint even if no level moved; a drop to 0 clears the old
    // meters, as paint() then draws nothing.
    bool changed = n != numChannels;
    numChannels = n;

    for (int i = 0; i < n; ++i)
    {
        // With two channels available, the list {0, 5} shows channels 0 and 1, as 5 is limited to
        // the last one. The upper limit is never negative here, because the loop does not run when
        // nothing is available.
        const int channel = i < channelIndexes.size() ? juce::jlimit (0, available - 1, channelIndexes[i]) : i;
        const auto v = useSourceChannels ? m->getSourcePeak (channel) : m->getDestinationPeak (channel);
        // A skew below 1 lifts quiet levels: 0.25 with a skew of 0.5 is shown as 0.5.
        const auto f = std::pow (v, skewFactor);

        if (showMaxPeak)
        {
            // The held maximum uses the skewed value too, so marker and bar share a scale. Only a
            // higher value restarts the hold; after 40 callbacks without one, the maximum drops to
            // 0 and the next level above 0 sets it again.
            if (f > maxPeaks[i])
            {
                maxPeaks[i] = f;
                holdCounters[i] = 40;
                changed = true;
            }
            else if (--holdCounters[i] == 0)
            {
                maxPeaks[i] = 0.0f;
                changed = true;
            }
        }

        // Compared with the value last stored, not with the last reading, so a slow drift still
        // shows once it adds up to 0.001.
        if (std::abs (f - peaks[i]) >= 0.001f)
        {
            peaks[i] = f;
            changed = true;
        }
    }

    if (changed)
        repaint();
}

void MatrixPeakMeter::InternalComp::paint (juce::Graphics& g)
{
    if (matrixData == nullptr || numChannels == 0)
        return;

    // A look and feel that implements LookAndFeelMethods takes over the drawing; otherwise the
    // defaults apply. The meters stand upright only if the component is higher than wide, so a
    // square one gets horizontal bars.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    (methods != nullptr ? *methods : defaultMethods)
        .drawMatrixPeakMeter (g, peaks, showMaxPeak ? maxPeaks : nullptr, numChannels, getWidth() < getHeight(),
                              segmentLedSize, paddingSize, *this);
}

void MatrixPeakMeter::LookAndFeelMethods::drawMatrixPeakMeter (juce::Graphics& g, const float* peaks, const float* maxPeaks,
                                                               int numChannels, bool isVertical, float segmentSize,
                                                               float paddingSize, juce::Component& c)
{
    const auto p = paddingSize;
    const auto c0 = c.findColour (0), c1 = c.findColour (1), c2 = c.findColour (2), c3 = c.findColour (3);

    if (! c0.isTransparent())
        g.fillAll (c0);

    juce::Rectangle<float> area (p, p, juce::jmax (0.0f, (float) c.getWidth() - 2.0f * p), juce::jmax (0.0f, (float) c.getHeight() - 2.0f * p));

    if (numChannels <= 0)
        return;

    const auto extent = isVertical ? area.getWidth() : area.getHeight();
    // The gaps between lanes are taken off before dividing. A component 23 wide with a padding of
    // 1 has an area of 21; two channels get (21 - 1) / 2 = 10 each, at 1 to 11 and 12 to 22.
    const auto laneSize = (extent - (float) (numChannels - 1) * p) / (float) numChannels;

    juce::RectangleList<float> lit, unlit, tops;

    for (int i = 0; i < numChannels; ++i)
    {
        auto lane = isVertical ? area.removeFromLeft (juce::jmin (laneSize, area.getWidth()))
                               : area.removeFromTop (juce::jmin (laneSize, area.getHeight()));
        const auto length = isVertical ? lane.getHeight() : lane.getWidth();

        if (segmentSize < 1.0f)
        {
            g.setColour (c1);
            g.fillRect (lane);

            // The limits below keep a peak above 1 from leaving the lane. In an upright lane of
            // 100, a peak of 0.25 trims 75 from the top and leaves the lowest 25.
            const auto v = peaks[i] * length;
            g.setColour (c2);
            g.fillRect (isVertical ? lane.withTrimmedTop (lane.getHeight() - juce::jmin (v, lane.getHeight()))
                                   : lane.withWidth (juce::jmin (v, lane.getWidth())));

            if (maxPeaks != nullptr && maxPeaks[i] > 0.0f)
            {
                const auto m = length * maxPeaks[i];
                g.setColour (c3);

                if (isVertical)
                {
                    g.fillRect (lane.getX(), lane.getY() + lane.getHeight() - juce::jmin (lane.getHeight(), m), lane.getWidth(), 2.0f);
                }
                else
                {
                    const auto q = juce::jmin (lane.getWidth(), m);
                    // The marker ends at the held level and is at most 2 wide. A level only 1 from
                    // the left edge narrows it to 1, so it does not stick out of the lane.
                    const auto d = juce::jmin (q, 2.0f);
                    g.fillRect (lane.getX() + q - d, lane.getY(), d, lane.getHeight());
                }
            }
        }
        else
        {
            const auto step = segmentSize + p;
            // A lane of 100 with segments of 4 and a padding of 1 holds 100 / 5 = 20 segments. A
            // peak of 0.5 lights the first 10, and a held maximum of 0.75 marks the segment with
            // index 15. The -1 matches no segment when no maxima are passed.
            const int count = juce::roundToInt (length / step);
            const int numLit = juce::roundToInt ((float) count * peaks[i]);
            const int top = maxPeaks != nullptr ? juce::roundToInt (maxPeaks[i] * (float) count) : -1;

            for (int k = 0; k < count; ++k)
            {
                // Slices are cut from the end where the level starts, so segment 0 is the
                // quietest. The gap is taken from the far side of each slice, which sets segment 0
                // flush with the lane's edge.
                auto slice = isVertical ? lane.removeFromBottom (juce::jmin (step, lane.getHeight()))
                                        : lane.removeFromLeft (juce::jmin (step, lane.getWidth()));
                auto segment = isVertical ? slice.withTrimmedTop (juce::jmin (slice.getHeight(), p))
                                          : slice.withTrimmedRight (juce::jmin (slice.getWidth(), p));

                // The count is rounded, so the last slice can be shorter than the rest. Segments
                // of 1 with a padding of 2 in a lane of 29 make 10 slices, the last only 2 long,
                // and the gap uses it up.
                if (segment.isEmpty())
                    continue;

                (k < numLit ? lit : unlit).addWithoutMerging (segment);

                if (k == top)
                    tops.addWithoutMerging (segment);
            }
        }

        if (isVertical)
            area.removeFromLeft (juce::jmin (p, area.getWidth()));
        else
            area.removeFromTop (juce::jmin (p, area.getHeight()));
    }

    // Both lists stay empty when continuous bars were drawn, as those are filled inside the loop.
    // The marked segments are also in one of the two lists, so they are painted last to cover it.
    if (! lit.isEmpty() || ! unlit.isEmpty())
    {
        g.setColour (c2);
        g.fillRectList (lit);
        g.setColour (c1);
        g.fillRectList (unlit);
        g.setColour (c3);
        g.fillRectList (tops);
    }
}

} // namespace kobu
