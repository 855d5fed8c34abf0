#pragma once

#include "core/effects/RoutableProcessor.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "update/PooledUIUpdater.h"

namespace kobu
{

/** The panel "MatrixPeakMeter": level meters for the channels of a module's routing matrix,
    as continuous bars or LED segments, vertical (the meter is narrower than high) or
    horizontal.

    "ChannelIndexes" lists the matrix channels shown lane by lane (empty: every channel in
    order) and registers them with the matrix, which computes peaks only for registered
    channels. "UpDecayTime" and "DownDecayTime" (milliseconds) give the matrix's smoothing,
    "SkewFactor" shapes the values, "SegmentLedSize" of 1 or more switches to segments,
    "PaddingSize" is the gap, and "ShowMaxPeak" holds each lane's maximum for 40 ticks.
*/
class MatrixPeakMeter : public PanelWithProcessorConnection
{
public:
    /** The meter's drawing, which a look-and-feel may replace. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawMatrixPeakMeter (juce::Graphics& g, const float* peaks, const float* maxPeaks, int numChannels,
                                          bool isVertical, float segmentSize, float paddingSize, juce::Component& c);
    };

    /** The meter itself: polls the matrix at each tick of the pooled UI timer. Colours 0
        background, 1 lane background and unlit segments, 2 bar and lit segments, 3 maximum.
    */
    class InternalComp : public juce::Component,
                         public PooledUIUpdater::SimpleTimer
    {
    public:
        InternalComp (PooledUIUpdater* updater, RoutableProcessor::MatrixData& data);
        ~InternalComp() override;

        /** Unregisters the channels of the old list and registers those of the new one. */
        void setChannelIndexes (const juce::Array<int>& newIndexes);

        void timerCallback() override;
        void paint (juce::Graphics& g) override;

        int getNumChannels() const noexcept                 { return numChannels; }
        float getPeak (int lane) const noexcept             { return juce::isPositiveAndBelow (lane, 16) ? peaks[lane] : 0.0f; }
        float getMaxPeak (int lane) const noexcept          { return juce::isPositiveAndBelow (lane, 16) ? maxPeaks[lane] : 0.0f; }

        bool useSourceChannels = false;
        float skewFactor = 1.0f;
        float segmentLedSize = 0.0f;
        float paddingSize = 1.0f;
        bool showMaxPeak = false;

    private:
        LookAndFeelMethods defaultMethods;
        float peaks[16] {};
        float maxPeaks[16] {};
        int holdCounters[16] {};
        juce::WeakReference<RoutableProcessor::MatrixData> matrixData;
        int numChannels = 0;
        juce::Array<int> channelIndexes;

        JUCE_DECLARE_NON_COPYABLE (InternalComp)
    };

    enum PeakMeterPropertyId
    {
        SegmentLedSize = PanelWithProcessorConnection::numPanelPropertyIds,
        UseSourceChannels,
        ChannelIndexes,
        UpDecayTime,
        DownDecayTime,
        SkewFactor,
        PaddingSize,
        ShowMaxPeak,
        numPeakMeterPropertyIds
    };

    MatrixPeakMeter (MainController* mc, FloatingTile* parentTile);
    ~MatrixPeakMeter() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    int getNumDefaultableProperties() const override        { return numPeakMeterPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    /** The smoothing coefficient of a decay time in milliseconds at a block rate: 1 for a
        time of 0 or a rate of 0 or less, never above 1, and 0 for a result that is no normal
        number (a rate that is not a number included).
    */
    static float getSmoothingCoefficient (float decayTimeMs, double blockRate);

private:
    float segmentLedSize = 0.0f;
    float upDecayTime = 1.0f;
    float downDecayTime = 1.0f;
    bool useSourceChannels = false;
    float skewFactor = 1.0f;
    float paddingSize = 1.0f;
    float showMaxPeak = 1.0f;
    juce::Array<int> channelIndexes;

    JUCE_DECLARE_NON_COPYABLE (MatrixPeakMeter)
};

} // namespace kobu
