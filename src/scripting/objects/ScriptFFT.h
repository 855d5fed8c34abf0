#pragma once

#include "complexdata/Spectrum2D.h"
#include "update/ReadWriteSpinLock.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/processors/VariantBuffer.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace juce { class Component; }

namespace kobu { class PooledUIUpdater; }

namespace kobu::ScriptingObjects
{

/** The script object "FFT" (Engine.createFFT()): a short-time Fourier transform of the buffers
    that a script hands to process().

    The script prepares it for a size (a power of two) and a number of channels (at most 16),
    chooses a window ("Hann" and the other constants) and an overlap, and sets a magnitude
    function, a phase function or both. process() cuts its input (a buffer, or an array of
    buffers, one per channel) into overlapping frames, windows and transforms each, and calls
    the functions with the magnitudes or phases of the frame (a buffer for one channel, an
    array for several) and the frame's offset; they may change the values in place. With the
    inverse transform on, the frames are rebuilt from the magnitudes and phases and added
    into new output buffers, which process() returns.

    With the spectrogram on, process() also renders an image of its input and of its output
    (kobu::Spectrum2D, with this object's parameters); dumpSpectrum() writes one as a PNG file
    or into a slot of the spectrum list.

    Nothing here raises a script error: a call that cannot work (process() before a prepare(),
    a size that is not a power of two) does nothing. The transform and the functions are
    guarded by a read/write spin lock: process() reads, prepare() and the function setters
    write. A prepare() or function change made by one of the object's own functions while
    process() runs is ignored, since it would wait for itself.
*/
class ScriptFFT : public ConstScriptingObject,
                  public Spectrum2D::Holder
{
public:
    static constexpr int maxChannels = 16;

    explicit ScriptFFT (ProcessorWithScriptingContent* processor);
    ~ScriptFFT() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** Stores the window type (also as the spectrogram's "WindowType"); prepares again once
        prepared.
    */
    void setWindowType (int windowType);

    /** Prepares for the FFT size (a power of two) and the number of channels (1 to 16). */
    void prepare (int powerOfTwoSize, int numChannels);

    /** The overlap of the frames, 0 to 0.99; the spectrogram's "Oversampling" follows. */
    void setOverlap (double newOverlap);

    /** Processes a buffer or an array of buffers (see the class); the output buffer or array
        with the inverse transform on, else void.
    */
    juce::var process (const juce::var& input);

    void setMagnitudeFunction (const juce::var& function, bool convertToDecibels);
    void setPhaseFunction (const juce::var& function);
    void setEnableInverseFFT (bool shouldBeEnabled);
    void setEnableSpectrum2D (bool shouldBeEnabled)         { spectrumEnabled = shouldBeEnabled; }
    void setUseFallbackEngine (bool shouldUseFallback)      { useFallbackEngine = shouldUseFallback; }

    /** Sets the spectrogram parameters that the object has and announces "Allofem". */
    void setSpectrum2DParameters (const juce::var& object);
    juce::var getSpectrum2DParameters() const;

    /** Writes the spectrogram (0 the input, 1 the output) turned upright and resized to
        width × height: into a script file as PNG (true when written), or into a slot of
        the spectrum list (always false).
    */
    bool dumpSpectrum (const juce::var& target, int spectrumIndex, int height, int width);

    /** A list of that many empty image slots for dumpSpectrum(). */
    void setUseSpectrumList (int numSlots);

    /** The spectrogram of the index resized to width × height, time running left to right and
        the highest frequency at the top; null when there is none.
    */
    juce::Image getSpectrumImage (int spectrumIndex, int height, int width) const;

    //==============================================================================
    Spectrum2D::Parameters::Ptr getParameters() const override   { return parameters; }

    bool isPrepared() const noexcept                         { return fftSize > 0 && fftEngine != nullptr && ! channels.isEmpty(); }
    int getFFTSize() const noexcept                          { return fftSize; }
    int getNumChannelRecords() const noexcept                { return channels.size(); }
    int getHopSize() const noexcept;
    bool isSpectrumEnabled() const noexcept                  { return spectrumEnabled; }
    bool isInverseEnabled() const noexcept                   { return inverseEnabled; }
    /** The spectrogram of the last input (0) or output (1), as it was rendered; copied under
        the lock that process() replaces it under, so that a display may read it any time.
    */
    juce::Image getSpectrum (int index) const;
    juce::Image getInputSpectrum() const                     { return getSpectrum (0); }
    juce::Image getOutputSpectrum() const                    { return getSpectrum (1); }
    const juce::Array<juce::Image>& getSpectrumList() const noexcept { return spectrumList; }

    //==============================================================================
    /** The debugger window of an FFT (a component of the interface side, ui/). */
    class FFTDebugComponent;

    using DebugComponentCreator = juce::Component* (*) (ScriptFFT&, PooledUIUpdater*);

    /** Installs the creator of the debugger window (ui/FFTDebugComponent.cpp). */
    static void installDebugComponentCreator();
    static void setDebugComponentCreator (DebugComponentCreator newCreator) noexcept;

    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

private:
    struct ChannelRecord
    {
        juce::VariantBuffer::Ptr work, inverse, magnitude, phase;
    };

    void prepareAgainIfPrepared();
    juce::Image renderSpectrum (const juce::AudioSampleBuffer& source);
    bool isProcessingOnThisThread() const noexcept;
    juce::var resultsOf (int numInputChannels, bool magnitudes) const;

    double sampleRate = 0.0;
    int requestedSize = 0, requestedChannels = 0, fftSize = 0;
    int windowType = 0;
    double overlap = 0.0;
    juce::AudioSampleBuffer windowBuffer;
    juce::OwnedArray<ChannelRecord> channels;
    std::unique_ptr<juce::dsp::FFT> fftEngine;
    std::unique_ptr<WeakCallbackHolder> magnitudeFunction, phaseFunction;
    bool magnitudesInDecibels = false;
    bool inverseEnabled = false;
    juce::Array<juce::var> outputBuffers;
    mutable ReadWriteSpinLock lock;
    std::atomic<juce::Thread::ThreadID> processingThread { nullptr };

    bool spectrumEnabled = false;
    bool useFallbackEngine = false;
    juce::AudioSampleBuffer spectrumInputBuffer;
    juce::Image spectrumImages[2];
    mutable juce::SpinLock imageLock;
    Spectrum2D::Parameters::Ptr parameters;
    juce::Array<juce::Image> spectrumList;

    JUCE_DECLARE_NON_COPYABLE (ScriptFFT)
};

} // namespace kobu::ScriptingObjects
