/*
 * Runs FFTW's single-precision real transforms from plans that are made once per size.
 * Constructing an object looks its size up in one process-wide cache, which plans under a lock on
 * the first request, and the object then keeps a plain pointer to the shared plans. forward() and
 * inverse() execute those plans on the caller's own buffers without taking the lock. The cache
 * owns the plans until static destruction, so no transform may run after that.
 */
#include "nodegraph/dsp/convolution/ConvolutionFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kobu
{

struct ConvolutionFFT::Plans
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

namespace
{
/** The plans of every size made so far; destroyed when the program ends. */
class PlanCache
{
public:
    ~PlanCache()
    {
        const std::lock_guard<std::mutex> sl (lock);

        for (auto& [size, plans] : cache)
        {
            // An entry is null when get() threw after its lookup had already inserted the key.
            if (plans == nullptr)
                continue;

            fftwf_destroy_plan (plans->forward);
            fftwf_destroy_plan (plans->inverse);
        }
    }

    const ConvolutionFFT::Plans* get (int size)
    {
        const std::lock_guard<std::mutex> sl (lock);

        // A new size gets a null entry here, so a failed attempt is simply tried again by the next
        // call.
        auto& entry = cache[size];

        if (entry == nullptr)
        {
            auto plans = std::make_unique<ConvolutionFFT::Plans>();
            // These arrays serve the planning alone, since each execution names its own. A size of
            // 1024 takes 513 bins.
            auto* time = fftwf_alloc_real ((size_t) size);
            auto* bins = fftwf_alloc_complex ((size_t) size / 2 + 1);

            if (time == nullptr || bins == nullptr)
            {
                fftwf_free (time);
                fftwf_free (bins);
                throw std::bad_alloc();
            }

            plans->forward = fftwf_plan_dft_r2c_1d (size, time, bins, FFTW_ESTIMATE);
            plans->inverse = fftwf_plan_dft_c2r_1d (size, bins, time, FFTW_ESTIMATE);
            fftwf_free (time);
            fftwf_free (bins);

            if (plans->forward == nullptr || plans->inverse == nullptr)
                throw std::runtime_error ("FFTW could not plan a transform");

            entry = std::move (plans);
        }

        return entry.get();
    }

private:
    std::mutex lock;
    std::map<int, std::unique_ptr<ConvolutionFFT::Plans>> cache;
};

PlanCache& getPlanCache()
{
    static PlanCache cache;
    return cache;
}
} // namespace

void ConvolutionFFT::Deleter::operator() (void* p) const noexcept
{
    fftwf_free (p);
}

ConvolutionFFT::ConvolutionFFT (int sizeToUse, int typeCodeToUse)
    : size (sizeToUse), typeCode (typeCodeToUse)
{
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, but 1000 & 999 is
    // 992.
    if (size < 2 || (size & (size - 1)) != 0)
        throw std::invalid_argument ("the FFT size must be a power of two");

    plans = getPlanCache().get (size);
}

void ConvolutionFFT::forward (const float* input, Complex* output) const noexcept
{
    // The cast only satisfies FFTW's signature: a real-to-complex transform between separate
    // buffers leaves its input intact.
    fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (input), reinterpret_cast<fftwf_complex*> (output));
}

void ConvolutionFFT::inverse (Complex* input, float* output) const noexcept
{
    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (input), output);
}

ConvolutionFFT::RealBuffer ConvolutionFFT::allocateReal (size_t numSamples)
{
    // At least one element is requested, so that a null result can only mean failure, even for a
    // length of 0.
    auto* p = fftwf_alloc_real (std::max<size_t> (1, numSamples));

    if (p == nullptr)
        throw std::bad_alloc();

    std::memset (p, 0, sizeof (float) * std::max<size_t> (1, numSamples));
    return RealBuffer (p);
}

ConvolutionFFT::ComplexBuffer ConvolutionFFT::allocateComplex (size_t numBins)
{
    auto* p = fftwf_alloc_complex (std::max<size_t> (1, numBins));

    if (p == nullptr)
        throw std::bad_alloc();

    std::memset (p, 0, sizeof (fftwf_complex) * std::max<size_t> (1, numBins));
    return ComplexBuffer (reinterpret_cast<Complex*> (p));
}

} // namespace kobu
