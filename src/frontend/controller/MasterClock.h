#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>

namespace kobu
{

/** The tempo table: the 19 note values by which tempo-synced parts of the engine express
    musical lengths, from a whole note ("1/1") down to a sixty-fourth triplet ("1/64T"), each
    with its length in quarter notes.

    Index 5, the quarter note, stands in wherever a name is not found or an index is out of
    range. The table is a constant: it needs no filling before use.
*/
struct TempoSyncer
{
    /** The number of entries of the table. */
    static constexpr int numTempos = 19;

    /** The index of the quarter note ("1/4"). */
    static constexpr int quarterIndex = 5;

    /** The 19 names in table order. */
    static juce::StringArray getTempoNames();

    /** The index of the entry whose name is exactly equal, or the quarter note's. */
    static int getTempoIndexForName (const char* name) noexcept;

    /** The name of an entry; the quarter note's for an index out of range. */
    static const char* getTempoName (int index) noexcept;

    /** The length of an entry in quarter notes; the quarter note's (1.0) for an index out of
        range, 19 and above included.
    */
    static float getTempoFactor (int index) noexcept;

    /** Seconds per quarter note at the tempo; a tempo of 0 counts as 120 bpm (0.5 s). */
    static double getSecondsPerQuarter (double bpm) noexcept   { return bpm == 0.0 ? 0.5 : 60.0 / bpm; }

    /** The length of an entry in seconds at the tempo. */
    static double getTempoInSeconds (double bpm, int index) noexcept;

    /** The length of an entry in whole samples at the tempo and sample rate (truncated). */
    static int getTempoInSamples (double bpm, double sampleRate, int index) noexcept;
};

//==============================================================================
/** The main controller's musical clock.

    It counts the samples since it started, keeps a tempo grid of one note value of the tempo
    table, and reports per block whether a grid line falls inside it. Depending on its sync
    mode it runs on its own (started and stopped by requests), or follows the host's transport.

    Everything here runs on the audio thread (or the offline renderer's thread) as part of the
    block callback; the clock takes no locks and allocates nothing. Other threads only place
    requests (requested state, start offset) and change settings between blocks.
*/
class MasterClock
{
public:
    /** The clock's play states. */
    enum State : int
    {
        Stopped = 0,        ///< not running
        InternalClock = 1,  ///< running on its own
        ExternalClock = 2   ///< running with the host
    };

    /** What a block of the clock brought. */
    struct GridInfo
    {
        bool gridEvent = false;        ///< a grid line falls inside the block
        bool started = false;          ///< the clock started, or the first grid line after an off-grid start
        bool positionJumped = false;   ///< the host moved the position (only when following the host)
        uint16_t offset = 0;           ///< the grid line's sample offset inside the block
        int gridIndex = 0;             ///< the grid counter (or, following the host, the grid index)

        bool operator== (const GridInfo& other) const noexcept
        {
            return gridEvent == other.gridEvent && started == other.started && positionJumped == other.positionJumped
                    && offset == other.offset && gridIndex == other.gridIndex;
        }
    };

    MasterClock() = default;

    //==============================================================================
    /** Takes the rate and block size the engine renders at; with the grid switched on, the grid
        length is worked out again for them.
    */
    void prepare (double newSampleRate, int newBlockSize) noexcept;

    /** Stores a new tempo; with the grid on, the grid length follows it. */
    void setBpm (double newBpm) noexcept;

    /** Switches the grid on or off and chooses its note value (a tempo-table index). */
    void setGrid (bool enabled, int tempoIndex) noexcept;

    /** The length of one grid step in samples for the current rate, tempo and grid index. */
    int computeGridLength() const noexcept;

    //==============================================================================
    /** Advances the clock by a block of its own (no host): applies a pending start or stop,
        counts the position on and reports the grid line that falls inside the block.
    */
    GridInfo updateClockGrid (int numSamples, const juce::AudioPlayHead::PositionInfo& info) noexcept;

    /** Follows the host's transport for a block: the clock's state and position are taken from
        the host's playing flag and position in quarter notes.
    */
    GridInfo followHost (int numSamples, const juce::AudioPlayHead::PositionInfo& info) noexcept;

    /** Position information made from the clock itself (for blocks without a usable host). */
    juce::AudioPlayHead::PositionInfo createPositionInfo() const;

    //==============================================================================
    // Settings and state; read and written between blocks and by the block callback.

    double gridTolerance = 0.0;
    bool gridEnabled = false;
    int gridIndex = TempoSyncer::numTempos;
    int syncMode = 0;
    int64_t position = 0;
    int samplesToNextGrid = 0;
    int gridLength = 1;
    int gridCounter = 0;
    int blockSize = 512;
    bool internalClockStarted = false;
    bool stopInternalClockOnExternalStop = false;
    bool hostWasPlaying = false;
    bool linkBpmToSyncMode = false;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int startOffset = 0;
    int state = Stopped;
    int requestedState = Stopped;
    bool offGrid = false;

private:
    /** True when the clock keeps its own tempo in the current sync mode. */
    bool keepsOwnTempo() const noexcept;
};

} // namespace kobu
