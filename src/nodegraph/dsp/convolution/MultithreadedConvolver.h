#pragma once

#include "nodegraph/dsp/convolution/TwoStageFFTConvolver.h"
#include "update/LockfreeQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace kobu
{

/** A two-stage convolver whose tail stage can run on a background thread.

    Without a worker the tail is computed inside the processing calls, spread over a tail
    block as in the base class, rather than all at once in the call that fills a tail block:
    the output is the same, and no single audio block carries a whole tail block's work (for
    a long impulse many times a head block's), so the load of the audio thread stays even.
    With one, the processing thread queues the convolver on the worker when a tail block is
    full and, one tail block later, spins until the worker has finished it. Convolvers are
    shared by reference: a queued job holds one, so a convolver is never destroyed while its
    tail is being computed.

    The worker (BackgroundThread) also frees convolvers that the audio thread no longer needs.

    @code
    MultithreadedConvolver::BackgroundThread worker;
    MultithreadedConvolver::Ptr c (new MultithreadedConvolver (5, &worker));
    c->init (512, 4096, impulse, length);
    c->process (input, output, numSamples);    // on the audio thread
    worker.releaseLater (c);                   // freed on the worker
    @endcode
*/
class MultithreadedConvolver : public TwoStageFFTConvolver,
                               public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultithreadedConvolver>;

    /** The thread that computes tails and frees convolvers for one engine.

        The audio thread never wakes it (a wake signals an event under its mutex: a lock and
        a system call, which the audio thread must not make): while
        convolvers are attached the thread looks for jobs every jobPollMilliseconds, well
        inside the time a job has (a tail stage exists only for impulses beyond two tail
        blocks, and its job is due one tail block of at least 8192 samples later); otherwise it
        looks every idlePollMilliseconds for convolvers the audio thread left to free. Other
        threads that hand it something wake it at once.
    */
    class BackgroundThread : public juce::Thread
    {
    public:
        static constexpr int queueSize = 1023;
        static constexpr int jobPollMilliseconds = 2;
        static constexpr int idlePollMilliseconds = 100;

        BackgroundThread();
        ~BackgroundThread() override;

        void run() override;

        /** Keeps a reference until the thread frees it. When the thread is neither running nor
            working through its queue, everything waiting is freed at once on the caller's
            thread.
        */
        void releaseLater (Ptr convolver);

        /** Keeps a reference until the thread frees it, never freeing anything on the caller's
            thread and never allocating (for the audio thread): the list holds as many places
            as reserveReleasePlaces() made. Returns false, keeping nothing, when no place is
            left.
        */
        bool releaseLaterWithoutFreeing (Ptr& convolver) noexcept;

        /** Makes room in the release list for that many more convolvers (off the audio thread). */
        void reserveReleasePlaces (int numMore);

        /** Starts the thread (at its priority) if it is not running; off the audio thread. */
        void startIfNotRunning();

        /** Spins (or sleeps on framework threads) until the thread is outside its job loop. */
        void waitUntilOutsideJobLoop() const;

        void addUser() noexcept             { users.fetch_add (1); }
        void removeUser() noexcept          { users.fetch_sub (1); }
        int getNumUsers() const noexcept    { return users.load(); }

        bool isInsideJobLoop() const noexcept       { return insideJobLoop.load(); }
        int getNumWaitingForRelease() const;

    private:
        friend class MultithreadedConvolver;

        bool addJob (MultithreadedConvolver* c) noexcept;
        void releaseWaiting();


        std::atomic<bool> insideJobLoop { false };
        std::atomic<int> users { 0 };
        LockfreeQueue<Ptr> jobs { queueSize };
        juce::SpinLock releaseLock;
        std::vector<Ptr> releaseList;

        JUCE_DECLARE_NON_COPYABLE (BackgroundThread)
    };

    /** A convolver whose FFTs are of the type code's back end, attached to the worker (null:
        none).
    */
    explicit MultithreadedConvolver (int fftTypeCode = 5, BackgroundThread* workerToUse = nullptr);
    ~MultithreadedConvolver() override;

    /** Sets the impulse, with this convolver's FFT type. */
    bool init (int headBlockSize, int tailBlockSize, const float* impulse, int impulseLength)
    {
        return TwoStageFFTConvolver::init (headBlockSize, tailBlockSize, impulse, impulseLength, fftType);
    }

    /** Detaches from the current background thread and attaches to the new one (null: none),
        starting it when it is not running. Only while no block is processed with this convolver.
    */
    void setBackgroundThread (BackgroundThread* newWorker);
    BackgroundThread* getBackgroundThread() const noexcept      { return worker; }

    bool isBusy() const noexcept                    { return busy.load() != 0; }
    int getFFTType() const noexcept                 { return fftType; }

    /** How many convolvers exist right now (for checks that they are freed). */
    static int getNumInstances() noexcept           { return numInstances.load(); }

protected:
    void startBackgroundProcessing() override;
    void waitForBackgroundProcessing() override;

private:
    std::atomic<uint8_t> busy { 0 };
    BackgroundThread* worker = nullptr;
    const int fftType;

    static inline std::atomic<int> numInstances { 0 };

    JUCE_DECLARE_NON_COPYABLE (MultithreadedConvolver)
};

} // namespace kobu
