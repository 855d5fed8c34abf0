#pragma once

#include <cstddef>

namespace kobu
{

/** A small signal-processing module that scripts drive through a DspInstance.

    A module has numbered float parameters and processes one block of channels in place. The
    built-in modules are compiled into the framework; a module library loaded at run time
    returns objects of this same interface, so the class has no data and no out-of-line code,
    and its virtual table order is part of the library contract: add nothing in between.

    The calling contract that DspInstance keeps and every module relies on:
    - prepareToPlay() comes before the first processBlock() and again whenever the sample rate
      or the block size changes; both are above 0.
    - processBlock() gets one pointer per channel, every channel numSamples floats long, with
      numSamples at most the prepared block size.
    - setParameter() is only called with an index from 0 to getNumParameters() - 1;
      getParameter() may get any index.
    - All calls for one module are serialised by the instance's lock, so modules keep no lock
      of their own.

    The default constants: every parameter index below getNumParameters() is an int constant
    whose value is the index, named by getIdForConstant().
*/
class DspBaseObject
{
public:
    virtual ~DspBaseObject() = default;

    virtual void prepareToPlay (double sampleRate, int samplesPerBlock) = 0;
    virtual void processBlock (float** channels, int numChannels, int numSamples) = 0;

    virtual int getNumParameters() const = 0;
    virtual float getParameter (int index) const = 0;
    virtual void setParameter (int index, float value) = 0;

    /** A text parameter as bytes (not NUL-terminated) with their number, or null. */
    virtual const char* getStringParameter (int /*index*/, size_t& textLength)
    {
        textLength = 0;
        return nullptr;
    }

    /** Sets a text parameter from UTF-8 bytes; textLength is the number of bytes. */
    virtual void setStringParameter (int /*index*/, const char* /*text*/, size_t /*textLength*/) {}

    virtual int getNumConstants() const                             { return 0; }

    /** Copies the name of a constant (at most maxNameBytes bytes with the closing NUL) into the
        buffer and sets nameLength to its number of bytes.
    */
    virtual void getIdForConstant (int /*index*/, char* /*nameBuffer*/, int& /*nameLength*/) const {}

    virtual bool getFloatConstant (int /*index*/, float& /*value*/) const { return false; }

    virtual bool getIntConstant (int index, int& value) const
    {
        if (index >= 0 && index < getNumParameters())
        {
            value = index;
            return true;
        }

        return false;
    }

    /** A text constant: at most maxTextBytes bytes into the buffer, their number in textLength. */
    virtual bool getTextConstant (int /*index*/, char* /*text*/, size_t& /*textLength*/) const { return false; }

    /** A float array that the module owns and keeps until it is prepared again or destroyed. */
    virtual bool getBufferConstant (int /*index*/, float*& /*data*/, int& /*size*/) const { return false; }

    /** The size of the buffer that getIdForConstant() writes into. */
    static constexpr int maxNameBytes = 64;

    /** The size of the buffer that getTextConstant() writes into. */
    static constexpr int maxTextBytes = 512;
};

} // namespace kobu
