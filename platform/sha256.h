#pragma once
// SHA-256 (FIPS 180-4), for checking the generated content against its manifest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t size);
    // The digest as 64 lower-case hexadecimal digits; the object is used up.
    std::string hex();

private:
    void block(const uint8_t* p);
    std::array<uint32_t, 8> h_;
    uint8_t buf_[64];
    size_t used_ = 0;
    uint64_t length_ = 0;
};
