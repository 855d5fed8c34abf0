#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/Spectrum2D.h"

#include <atomic>

namespace kobu
{

/** Draws an overview of audio material: one waveform lane (mono) or two (left above right;
    an odd height gives the upper lane the extra pixel), optionally over a spectrogram.

    The material is held by a counted reference: the computation (outline paths and the
    spectrogram) reads the material it was started with, which stays alive until the
    thumbnail has installed the result of newer material, whatever the owner loads or frees
    meanwhile. Material of at least multithreadThreshold samples is computed on the worker
    thread "Thumbnail Generator", shorter material at once on the calling thread; results are
    exchanged under the thumbnail's lock and paint() only draws what is stored. A result of
    material that was replaced before it was ready is dropped.

    The outline has one vertex per sample while there is at most one sample per pixel, else
    one per step of samples (the peaks above, the troughs below). Drawing goes through
    KobuAudioThumbnail::LookAndFeelMethods: those of the thumbnail's own look-and-feel, or,
    while it has only its default one, those of the component it sits in (a display with a
    look-and-feel of its own hands it to its thumbnail that way).

    How the outline is built is a RenderOptions record that the look-and-feel may change
    (getThumbnailRenderOptions()): asked whenever the look-and-feel changes, and before each
    rebuild while the options say they are dynamic. Message thread, apart from the worker.
*/
class KobuAudioThumbnail : public juce::Component,
                           public Spectrum2D::Holder,
                           private juce::AsyncUpdater
{
public:
    /** The material of the thumbnail: one or two channels, shared by reference. */
    struct Material : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Material>;
        juce::AudioSampleBuffer buffer;
    };

    /** How the outline is built; copied and compared as a whole. */
    struct RenderOptions
    {
        int displayMode = 0;
        float manualDownSampleFactor = -1.0f;     ///< -1 (or below 1): the thumbnail chooses its step
        int multithreadThreshold = 44100;         ///< fewer samples than this are computed at once
        bool drawHorizontalLines = false;
        bool scaleVertically = false;
        float displayGain = 1.0f;                 ///< applied to the samples before they are limited to -1 ... 1
        bool useRectList = false;
        int forceSymmetry = 0;
        bool dynamicOptions = false;              ///< asked before every rebuild, not only once

        /** The step factor of the outline: the integer part of the manual factor, or 1 when
            it is -1 or its integer part is below 1 (a factor of 0.5 would make a step of 0).
        */
        int getStepFactor() const noexcept;

        /** The samples compared with multithreadThreshold: divided by a manual factor of at
            least 1 (0.5 would double them, 0 divide by nothing).
        */
        juce::int64 getSamplesToCompute (juce::int64 numSamples) const noexcept;

        bool operator== (const RenderOptions& other) const noexcept;
        bool operator!= (const RenderOptions& other) const noexcept  { return ! (*this == other); }
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<int> lane);
        virtual void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> lane, const juce::Path& p);
        virtual void drawSpectrumImage (juce::Graphics& g, KobuAudioThumbnail& th, const juce::Image& image, juce::Rectangle<int> area);

        /** A sample range over the waveform (the displays built on the thumbnail draw their
            ranges through this): a faint fill in the range's colour with its two edges as
            lines, both brighter while the range is enabled.
        */
        virtual void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                         int rangeIndex, juce::Colour rangeColour, bool rangeEnabled);

        /** The playback ruler at x: a faint band (5 pixels wide at 0, else 10) and a line. */
        virtual void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition);

        /** A text over the waveform (a display's hint and file name): a dark rounded box
            with the text centred in the bold font at 14 pixels, in the display's text colour.
        */
        virtual void drawThumbnailText (juce::Graphics& g, KobuAudioThumbnail& th, const juce::String& text,
                                        juce::Rectangle<int> area, juce::Colour textColour);

        /** The options the thumbnail builds its outline with; the default keeps them. */
        virtual RenderOptions getThumbnailRenderOptions (KobuAudioThumbnail& th, const RenderOptions& currentOptions);
    };

    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
    };

    enum ColourIds
    {
        bgColour = 0,
        fillColour,
        outlineColour
    };

    KobuAudioThumbnail();
    ~KobuAudioThumbnail() override;

    /** Shows a copy of the buffer (at most the first two channels). */
    void setBuffer (const juce::AudioSampleBuffer& source);

    /** Shows shared material (null: nothing). */
    void setMaterial (Material::Ptr newMaterial);

    Material::Ptr getMaterial() const;

    /** Nothing is drawn until new material is given. */
    void clear();

    /** True when the result of the material last given is installed. */
    bool isUpToDate() const;

    /** The name of the thread that computed the installed result. */
    juce::String getLastComputingThreadName() const;

    /** The outline of a channel, in the component's pixels; empty when there is none. */
    juce::Path getWaveform (int channel) const;

    /** The lanes of the channels in a thumbnail of the size. */
    static juce::Rectangle<int> getLaneBounds (juce::Rectangle<int> area, int numChannels, int channel);

    /** The outline of the samples in sample coordinates (x a sample index, y the negated value,
        with lone points at y -1 and 1 that fix its vertical bounds), for a width in pixels.
    */
    static juce::Path createOutline (const float* data, int numSamples, int width,
                                     const std::function<bool()>& shouldStop = {});

    /** The same, with the options' step factor and display gain. */
    static juce::Path createOutline (const float* data, int numSamples, int width,
                                     const std::function<bool()>& shouldStop, const RenderOptions& options);

    /** The drawing methods in use (see the class description). */
    LookAndFeelMethods& getMethods();

    /** The options in use; setting different ones rebuilds the outline. */
    const RenderOptions& getRenderOptions() const noexcept      { return options; }
    void setRenderOptions (const RenderOptions& newOptions);

    /** Sets the options' multithreadThreshold alone. */
    void setMultithreadThreshold (int numSamples);

    Spectrum2D::Parameters::Ptr getParameters() const override  { return spectrumParameters; }

    float waveformAlpha = 1.0f;
    float spectrumAlpha = 0.0f;            ///< 0: no spectrogram is computed

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

private:
    class LoadingThread;

    struct Job
    {
        Material::Ptr material;
        int width = 0, height = 0;
        bool withSpectrum = false;
        RenderOptions options;
        juce::int64 generation = 0;
    };

    struct Result
    {
        juce::Path waveforms[2];
        juce::Image spectrum;
        int numChannels = 0;
        juce::String threadName;
    };

    void rebuild();
    void compute (const Job& job, const std::function<bool()>& shouldStop);
    void handleAsyncUpdate() override;
    void askForOptions (bool rebuildWhenChanged);

    juce::CriticalSection lock;
    Material::Ptr material;
    Job pendingJob;
    bool jobPending = false;
    juce::int64 requestedGeneration = 0, installedGeneration = -1;
    Result result;
    bool isClear = true;
    RenderOptions options;
    bool optionsInitialised = false, beingDeleted = false;

    Spectrum2D::Parameters::Ptr spectrumParameters;
    DefaultLookAndFeel defaultLaf;
    std::unique_ptr<LoadingThread> loadingThread;

    JUCE_DECLARE_NON_COPYABLE (KobuAudioThumbnail)
};

} // namespace kobu
