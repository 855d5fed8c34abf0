#pragma once

namespace kobu
{

/** The one table of a sine cycle that every sine voice and tone oscillator of the process
    reads: size values, entry i = sin (i * pi / 1024) in single precision.

    The first user builds it, the last one frees it; in between every user reads the same
    memory without a lock. Hold a Reference for as long as the table is read.

    @code
    SharedSineTable::Reference table;
    const float y = table[i & SharedSineTable::mask];
    @endcode
*/
class SharedSineTable
{
public:
    static constexpr int size = 2048;
    static constexpr int mask = size - 1;

    /** Counts a user up (building the table for the first one) and returns the table. Any
        thread but the audio thread: the first call allocates.
    */
    static const float* acquire();

    /** Counts a user down; the last one frees the table. */
    static void release();

    /** The number of users now (0 when no table exists). */
    static int getNumUsers();

    /** A counted use of the table for the lifetime of the object. */
    class Reference
    {
    public:
        Reference() : table (acquire()) {}
        ~Reference()                                    { release(); }

        Reference (const Reference&) : table (acquire()) {}
        Reference& operator= (const Reference&)         { return *this; }

        const float* get() const noexcept               { return table; }
        float operator[] (int index) const noexcept     { return table[index]; }

    private:
        const float* table;
    };
};

} // namespace kobu
