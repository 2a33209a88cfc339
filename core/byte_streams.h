// What the cipher needs of the two files it works on. Reads and writes go in
// blocks; a stream remembers a failure so that the batch run can tell a read
// error from the end of the input and a lost write from a complete output.
#pragma once

#include <cstddef>

namespace lockvane {

class InputStream {
public:
    virtual ~InputStream() = default;
    virtual bool IsOpen() const = 0;
    // Fills up to `capacity` bytes and returns how many it got: fewer only at
    // the end of the input or on a read error, 0 once the input has ended.
    virtual std::size_t Read(unsigned char* buffer, std::size_t capacity) = 0;
    // True once a read failed for a reason other than the end of the input.
    virtual bool Failed() const = 0;
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual bool IsOpen() const = 0;
    // False unless every byte was accepted; after one false every later
    // write is refused too, so a gap can never hide inside the file.
    virtual bool Write(const unsigned char* data, std::size_t size) = 0;
    virtual bool Failed() const = 0;
};

}  // namespace lockvane
