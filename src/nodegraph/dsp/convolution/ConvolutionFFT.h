#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace kobu
{

/** A real-to-complex FFT of one power-of-two size, for the partitioned convolvers.

    The transforms run on FFTW in single precision. Plans are made once per size and shared by
    every object of that size (FFTW's planner is not thread-safe, so planning is serialised
    behind a lock); executing a plan is thread-safe and allocates nothing, so forward() and
    inverse() may run on the audio thread.

    Construct and destroy it off the audio thread. Buffers handed to forward() and inverse()
    must come from allocateReal() and allocateComplex(), which align them as the plans expect.

    @code
    ConvolutionFFT fft (1024);
    auto time = ConvolutionFFT::allocateReal (1024);
    auto spectrum = ConvolutionFFT::allocateComplex (fft.getNumBins());
    fft.forward (time.get(), spectrum.get());
    fft.inverse (spectrum.get(), time.get());   // 1024 times the input
    @endcode
*/
class ConvolutionFFT
{
public:
    using Complex = std::complex<float>;

    struct Deleter { void operator() (void* p) const noexcept; };
    using RealBuffer = std::unique_ptr<float[], Deleter>;
    using ComplexBuffer = std::unique_ptr<Complex[], Deleter>;

    /** The back-end type code of the engine: every code runs on FFTW here. */
    explicit ConvolutionFFT (int size, int typeCode = 5);

    int getSize() const noexcept        { return size; }
    int getNumBins() const noexcept     { return size / 2 + 1; }
    int getTypeCode() const noexcept    { return typeCode; }

    /** size real samples to size / 2 + 1 bins. */
    void forward (const float* input, Complex* output) const noexcept;

    /** size / 2 + 1 bins to size real samples, unscaled (size times the forward input). The
        input bins are overwritten.
    */
    void inverse (Complex* input, float* output) const noexcept;

    /** Zeroed, aligned storage for the transforms. */
    static RealBuffer allocateReal (size_t numSamples);
    static ComplexBuffer allocateComplex (size_t numBins);

    /** The shared FFTW plans of one size (defined in the implementation). */
    struct Plans;

private:
    int size = 0;
    int typeCode = 5;
    const Plans* plans = nullptr;
};

} // namespace kobu
