#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/** Writes a 32-bit IEEE float as four little-endian bytes, whatever the machine's order. */
inline void writeLittleEndianFloat (float value, uint8_t* destination) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));

    for (int i = 0; i < 4; ++i)
        destination[i] = (uint8_t) (bits >> (8 * i));
}

/** A byte block read as little-endian 32-bit floats; a short last float is padded with zero
    bytes, as the saved float blocks of a disc side expect. */
class LittleEndianFloats
{
public:
    LittleEndianFloats (const void* data, size_t numBytes) noexcept
        : bytes (static_cast<const uint8_t*> (data))
        , byteCount (data != nullptr ? numBytes : 0)
    {
    }

    size_t size() const noexcept { return (byteCount + 3) / 4; }

    float operator[] (size_t index) const noexcept
    {
        uint32_t bits = 0;

        for (size_t i = 0; i < 4; ++i)
            if (const auto at = index * 4 + i; at < byteCount)
                bits |= (uint32_t) bytes[at] << (8 * i);

        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const uint8_t* bytes;
    size_t byteCount;
};
