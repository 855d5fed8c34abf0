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
    KobuAudioThumbnail::LookAndFeelMethods. Message thread, apart from the worker.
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

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawThumbnailBackground (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<int> lane);
        virtual void drawThumbnailPath (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> lane, const juce::Path& p);
        virtual void drawSpectrumImage (juce::Graphics& g, KobuAudioThumbnail& th, const juce::Image& image, juce::Rectangle<int> area);

        /** A sample range over the waveform (the displays built on the thumbnail draw their
            ranges through this): the area filled in the range's colour, outlined when enabled.
        */
        virtual void drawThumbnailRange (juce::Graphics& g, KobuAudioThumbnail& th, juce::Rectangle<float> area,
                                         int rangeIndex, juce::Colour rangeColour, bool rangeEnabled);

        /** The playback ruler at x: a faint band (5 pixels wide at 0, else 10) and a line. */
        virtual void drawThumbnailRuler (juce::Graphics& g, KobuAudioThumbnail& th, int xPosition);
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

    Spectrum2D::Parameters::Ptr getParameters() const override  { return spectrumParameters; }

    float waveformAlpha = 1.0f;
    float spectrumAlpha = 0.0f;            ///< 0: no spectrogram is computed
    int multithreadThreshold = 44100;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class LoadingThread;

    struct Job
    {
        Material::Ptr material;
        int width = 0, height = 0;
        bool withSpectrum = false;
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
    LookAndFeelMethods& getMethods();

    juce::CriticalSection lock;
    Material::Ptr material;
    Job pendingJob;
    bool jobPending = false;
    juce::int64 requestedGeneration = 0, installedGeneration = -1;
    Result result;
    bool isClear = true;

    Spectrum2D::Parameters::Ptr spectrumParameters;
    DefaultLookAndFeel defaultLaf;
    std::unique_ptr<LoadingThread> loadingThread;

    JUCE_DECLARE_NON_COPYABLE (KobuAudioThumbnail)
};

} // namespace kobu
