#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/Spectrum2D.h"
#include "complexdata/ThumbnailSink.h"
#include "complexdata/SampleBufferValue.h"
#include "update/LambdaBroadcaster.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace kobu
{

/** Draws an overview of audio material: one waveform lane (mono) or two (left above right;
    an odd height gives the upper lane the extra pixel), optionally over a spectrogram.

    The material is held by a counted reference: the computation (outline paths and the
    spectrogram) reads the material it was started with, which stays alive until the
    thumbnail has installed the result of newer material, whatever the owner loads or frees
    meanwhile. The material may also come from a file: the thumbnail owns the reader it is
    given and reads the whole file (its first two channels) in the computation, after which
    the read samples are its material (and bufferBroadcaster announces them). Material of at least
    multithreadThreshold samples is computed on the worker thread "Thumbnail Generator",
    shorter material at once on the calling thread; results are exchanged under the
    thumbnail's lock and paint() only draws what is stored. A result of material that was
    replaced before it was ready is dropped.

    The outline has one vertex per sample while there is at most one sample per pixel, else
    one per step of samples: the peaks above and the troughs below, or, above 60 samples a
    step (or always, with forceSymmetry 2), a shape mirrored around the middle whose heights
    are ten times the block peaks, so that it fills its lane from a peak of 0.1 on. The step
    grows with the width (twice from 1,500 pixels, three times from 2,500) counted in physical
    pixels. The outline is fitted to full scale, or to the peak of the channel with
    scaleVertically; a constant channel is a flat line through the middle of its lane.

    In the curve mode (displayMode 1) the computation keeps one value per step of samples
    and each paint draws, of the part of the thumbnail that a viewport shows, a line through
    them or, above 20 samples a pixel, a bar per value.

    A highlighted range (setRange()) draws what lies outside it as disabled: the default
    drawing lowers the alphas to 0.3 there. Drawing goes through
    KobuAudioThumbnail::LookAndFeelMethods of the thumbnail's current look-and-feel: its own
    DefaultLookAndFeel, installed at construction, until an owner installs another (a display
    hands its thumbnail the look-and-feel it is given). A look-and-feel without the methods
    draws nothing but the spectrogram.

    How the outline is built is a RenderOptions record that the look-and-feel may change
    (getThumbnailRenderOptions()): asked whenever the look-and-feel changes, and before each
    rebuild while the options say they are dynamic. Message thread, apart from the worker.
*/
class KobuAudioThumbnail : public juce::Component,
                           public Spectrum2D::Holder,
                           public ThumbnailSink,
                           private juce::AsyncUpdater
{
public:
    /** The material of the thumbnail: one or two channels, shared by reference. */
    struct Material : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Material>;
        juce::AudioSampleBuffer buffer;

        /** The buffers whose samples buffer shows (void when it holds its own): they live as
            long as the material does.
        */
        juce::var left, right;

        /** The counted object that owns the samples buffer refers to, when they are neither its
            own nor those of left and right; it lives as long as the material does.
        */
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> owner;

        /** Material that shows the samples of a buffer value, and of a second one for the right
            channel, without copying them; null when left holds no samples. Both channels take
            the shorter length, so that neither is read past its end.
        */
        static Ptr fromBuffers (const juce::var& left, const juce::var& right);

        /** Material that shows the first two channels of the buffer without copying them,
            keeping owner (which owns the samples) alive; with a null owner the samples must
            outlive the material. Null when the buffer has no channels or samples.
        */
        static Ptr referTo (const juce::AudioSampleBuffer& source, juce::ReferenceCountedObject* owner);
    };

    /** How the outline is built; copied and compared as a whole. */
    struct RenderOptions
    {
        int displayMode = 0;
        float manualDownSampleFactor = -1.0f;     ///< -1: the thumbnail chooses its step
        int multithreadThreshold = 44100;         ///< fewer samples than this are computed at once
        bool drawHorizontalLines = false;
        bool scaleVertically = false;
        float displayGain = 1.0f;                 ///< applied to the samples before they are limited to -1 ... 1
        bool useRectList = false;
        int forceSymmetry = 0;
        bool dynamicOptions = false;              ///< asked before every rebuild, not only once

        /** The step factor of the outline: the integer part of the manual factor (0 for 0.5,
            which makes the step its least, one sample), or 1 when it is -1 or no number.
        */
        int getStepFactor() const noexcept;

        /** The samples compared with multithreadThreshold: divided by a manual factor above 0
            (rounded; 0.5 doubles them), as they are for any other factor.
        */
        juce::int64 getSamplesToCompute (juce::int64 numSamples) const noexcept;

        bool operator== (const RenderOptions& other) const noexcept;
        bool operator!= (const RenderOptions& other) const noexcept  { return ! (*this == other); }
    };

    /** The drawing of a thumbnail and of the ranges, ruler and texts its owners draw over it.
        A disabled area is the part outside a highlighted range: the default drawing lowers
        its alphas to 0.3 there.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** A lane's background in bgColour (at 0.3 of its alpha when disabled), with the guide
            lines in itemColour at 0.15 of the square of waveformAlpha.
        */
        virtual void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, juce::Rectangle<int> area);

        /** The outline filled in itemColour and stroked one pixel wide in textColour, each at
            the square of waveformAlpha (and 0.3 of that when disabled).
        */
        virtual void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& path);

        /** The bars of the curve mode above 20 samples a pixel: in textColour in the curve mode,
            else in itemColour, at the square of waveformAlpha (0.3 of that when disabled).
        */
        virtual void drawThumbnailRectList (juce::Graphics& g, KobuAudioThumbnail& th, bool areaIsEnabled,
                                            const juce::RectangleList<int>& rectList);

        /** A text over the waveform (a display's hint and file name): a box of black at alpha
            0x80 with a one-pixel outline of white at alpha 0x80, and the text centred in it, in
            that white, in the embedded bold face at 14 pixels.
        */
        virtual void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                                        juce::Rectangle<float> area);

        /** A sample range over the waveform (the displays built on the thumbnail draw their
            ranges through this): the clip region filled in the range's colour at alpha 0x1a
            (0x05 while the range is disabled), and the area's outline at alpha 0x4c, one
            physical pixel wide on the physical pixel grid.
        */
        virtual void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                         int rangeIndex, juce::Colour rangeColour, bool enabled);

        /** The playback ruler at x: a faint band (5 pixels wide at 0, else 10) and a line. */
        virtual void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition);

        /** The options the thumbnail builds its outline with; the default keeps them. */
        virtual RenderOptions getThumbnailRenderOptions (KobuAudioThumbnail& th, const RenderOptions& defaultOptions);
    };

    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
    };

    /** The thumbnail's colours; a script look-and-feel receives them under these names. */
    enum ColourIds
    {
        bgColour = 0,       ///< each lane's background (transparent at first)
        textColour,         ///< the outline's stroke, and the bars of the curve mode (0xa2181818)
        itemColour          ///< the outline's fill, the bars of the outline mode, the guide lines (0xffcccccc)
    };

    enum DisplayMode
    {
        Outline = 0,
        ViewCurve = 1
    };

    KobuAudioThumbnail();
    ~KobuAudioThumbnail() override;

    /** Shows a copy of the buffer (at most the first two channels). */
    void setBuffer (const juce::AudioSampleBuffer& source);

    /** Shows the samples of buffer values (juce::VariantBuffer), not copied: left, and right
        for stereo material (void for mono). A reader given before is dropped. While neither
        the new left value nor the material shown has samples, nothing else changes.
    */
    void setBuffer (const juce::var& left, const juce::var& right);

    /** Shows shared material (null: nothing). */
    void setMaterial (Material::Ptr newMaterial);

    Material::Ptr getMaterial() const;

    /** Shows the file of the reader, which the thumbnail owns from here on (a previous one is
        deleted); its first two channels are read by the next computation, which makes them the
        material. actualNumSamples (when not -1) is the length to read instead of the reader's
        own (at most it). Null clears the thumbnail.
    */
    void setReader (juce::AudioFormatReader* newReader, juce::int64 actualNumSamples = -1) override;

    /** Announces the samples read from a reader as (left, right) buffer values (right void
        for a mono file), on the thread that read them (the worker, or the caller of a short
        file's computation), before the result is installed. (void, void) until then.
    */
    LambdaBroadcaster<juce::var, juce::var> bufferBroadcaster;

    /** Nothing is drawn until new material is given. */
    void clear();

    /** Highlights the pixels from left to right: what lies outside is drawn disabled. The
        thumbnail keeps the distance of the right end from its right border; a range that
        starts at 0 and ends at the right border (or -1, -1) is no range.
    */
    void setRange (int left, int right);

    /** The highlighted range's distances from the left and the right border (-1 for none). */
    int getLeftBound() const noexcept                          { return leftBound; }
    int getRightBound() const noexcept                         { return rightBound; }

    /** The length of the shown material (or of the reader given last) in seconds, at the
        sample rate set.
    */
    double getLengthInSeconds() const;

    /** The sample rate the length is counted at (44,100 at first; values of 0 or less are
        not taken).
    */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept                      { return sampleRate; }

    /** The values of the curve mode (one channel a lane; empty in the outline mode). */
    juce::AudioSampleBuffer getCurveValues() const;

    /** Whether the curve mode draws bars (more than 20 samples a pixel). */
    bool isCurveDrawnAsBars() const;

    /** The curve mode's line (or bars) of a channel for the visible part of the lane. */
    juce::Path createCurvePath (int channel, juce::Rectangle<int> lane, juce::RectangleList<int>* bars = nullptr) const;

    /** True when the result of the material last given is installed. */
    bool isUpToDate() const;

    /** The name of the thread that computed the installed result. */
    juce::String getLastComputingThreadName() const;

    /** The outline of a channel, in the component's pixels; empty when there is none. */
    juce::Path getWaveform (int channel) const;

    /** A waveform image of the buffer (its first two channels), width x 150 pixels, with the
        guide lines; computed at once on the calling thread from the buffer's own samples, which
        are not copied. Null without a buffer or width.
    */
    static juce::Image createPreview (const juce::AudioSampleBuffer* buffer, int width);

    /** The zero crossing of the left channel nearest to the sample: the sample of the
        crossing with the smaller magnitude, the forward one when both are as near; the sample
        itself when there is no material, it lies outside, or there is no crossing.
    */
    int getNextZero (int samplePos) const;

    /** The same over samples (a sample of exactly 0 counts as not positive). */
    static int findNextZero (const float* data, int numSamples, int samplePos);

    /** The lanes of the channels in a thumbnail of the size. */
    static juce::Rectangle<int> getLaneBounds (juce::Rectangle<int> area, int numChannels, int channel);

    /** The outline of the samples in sample coordinates (x a sample index, or a step index
        for the mirrored shape, y the negated value, with lone points that fix its vertical
        bounds: -1 and 1, or the channel's peak with scaleVertically), for a width in pixels.
    */
    static juce::Path createOutline (const float* data, int numSamples, float width,
                                     const std::function<bool()>& shouldStop = {});

    /** The same, with the options' step factor, display gain, symmetry and scaling. */
    static juce::Path createOutline (const float* data, int numSamples, float width,
                                     const std::function<bool()>& shouldStop, const RenderOptions& options);

    /** The step of samples an outline takes one vertex for (1 while there is at most one
        sample per pixel).
    */
    static int getOutlineStep (int numSamples, float width, const RenderOptions& options);

    /** Maps an outline's bounds onto the area; a constant signal becomes a flat line through
        the middle of the area, an outline without lines or height stays as it is.
    */
    static void fitOutlineToArea (juce::Path& p, const float* data, int numSamples, juce::Rectangle<float> area);

    /** The step of samples the curve mode keeps one value for: the samples a pixel, halved
        when there are more than 20 (then bars is set and each value spans two steps).
    */
    static int getCurveStep (int numSamples, float width, bool& bars);

    /** The values of the curve mode for one channel, written into curve's channel (which
        holds numSamples / getCurveStep() values); bars as getCurveStep() sets it.
    */
    static void createCurve (const float* data, int numSamples, float width, const RenderOptions& options,
                             juce::AudioSampleBuffer& curve, int channel, bool& bars);

    /** The width the outline is computed for: the thumbnail's width in physical pixels (its
        own and its parents' transforms scale it).
    */
    float getComputationWidth() const;

    /** The drawing methods of the current look-and-feel, or null when it has none. */
    LookAndFeelMethods* getMethods();

    /** Notes, for the span of a drawThumbnailRange() call, the component whose graphics the
        range is drawn with (a display's sample area): the area given to the call is in that
        component's coordinates, which is where the outline is put on the pixel grid from.
    */
    class ScopedRangePainter
    {
    public:
        ScopedRangePainter (KobuAudioThumbnail& th, juce::Component& painter) noexcept
            : thumbnail (th), previous (std::exchange (th.rangePainter, &painter)) {}

        ~ScopedRangePainter() noexcept                            { thumbnail.rangePainter = previous; }

        JUCE_DECLARE_NON_COPYABLE (ScopedRangePainter)

    private:
        KobuAudioThumbnail& thumbnail;
        juce::Component* previous;
    };

    /** The component whose coordinates a range's area is in: the one noted by a
        ScopedRangePainter while it lasts, else the thumbnail itself.
    */
    juce::Component& getRangePainter() noexcept                 { return rangePainter != nullptr ? *rangePainter : *this; }

    /** Draws a spectrogram image upright into the area: its rows (frames) from left to right,
        its columns (bins) from the bottom up, filling the area, at the context's opacity.
    */
    static void drawSpectrumImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

    /** The options in use; setting different ones rebuilds the outline. */
    const RenderOptions& getRenderOptions() const noexcept      { return options; }
    void setRenderOptions (const RenderOptions& newOptions);

    /** Sets the options' multithreadThreshold alone. */
    void setMultithreadThreshold (int numSamples);

    Spectrum2D::Parameters::Ptr getParameters() const override  { return spectrumParameters; }

    float waveformAlpha = 1.0f;
    float spectrumAlpha = 0.0f;            ///< 0: no spectrogram is computed
    bool rebuildOnResize = true;           ///< false: a new size only repaints what was computed

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    class LoadingThread;

    struct Job
    {
        Material::Ptr material;
        std::shared_ptr<juce::AudioFormatReader> reader;
        juce::int64 readerLength = 0, materialSerial = 0;
        int width = 0, height = 0;
        float computationWidth = 0.0f;
        bool withSpectrum = false;
        RenderOptions options;
        juce::int64 generation = 0;
    };

    struct Result
    {
        juce::Path waveforms[2];
        juce::AudioSampleBuffer curve;
        bool curveBars = false;
        juce::Image spectrum;
        int numChannels = 0;
        juce::String threadName;
    };

    void rebuild();
    void compute (Job job, const std::function<bool()>& shouldStop);
    void handleAsyncUpdate() override;
    void askForOptions (bool rebuildWhenChanged);
    Material::Ptr readFile (const Job& job, const std::function<bool()>& shouldStop);
    void drawSection (juce::Graphics& g, bool enabled);

    /** The part of the thumbnail that a viewport it sits in shows; false outside a viewport. */
    bool getVisibleArea (juce::Rectangle<int>& visible) const;

    juce::CriticalSection lock, readLock;
    Material::Ptr material;
    std::shared_ptr<juce::AudioFormatReader> currentReader;
    juce::int64 readerLength = 0, materialSerial = 0;
    double sampleRate = 44100.0;
    int leftBound = -1, rightBound = -1;
    Job pendingJob;
    bool jobPending = false;
    juce::int64 requestedGeneration = 0, installedGeneration = -1;
    Result result;
    bool isClear = true;
    juce::Component* rangePainter = nullptr;
    RenderOptions options;
    bool optionsInitialised = false, beingDeleted = false;

    Spectrum2D::Parameters::Ptr spectrumParameters;
    DefaultLookAndFeel defaultLaf;
    std::unique_ptr<LoadingThread> loadingThread;

    JUCE_DECLARE_NON_COPYABLE (KobuAudioThumbnail)
};

} // namespace kobu
