#pragma once
// Small helpers shared by the save-file tests: fixture access and a byte builder for
// hand-made MS-NRBF streams.
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace savetest {

inline std::string fixturePath(const std::string& name) { return std::string(LUMO_TEST_DATA) + "/save/" + name; }

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// While it lives, no file of this process may grow past `bytes`: writes beyond fail as
// they do on a full disk (EFBIG instead of ENOSPC). Also root cannot write past it.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 64) {
        old_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    sighandler_t old_{};
};

// Record by record, little-endian, strings with their 7-bit length prefix.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& str(const std::string& s) {
        auto n = static_cast<uint32_t>(s.size());
        do {
            uint8_t x = n & 0x7f;
            n >>= 7;
            b.push_back(n ? (x | 0x80) : x);
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& header(int32_t root = 1, int32_t major = 1) { return u8(0).i32(root).i32(-1).i32(major).i32(0); }
    Bytes& library(int32_t id, const std::string& name = "Lib") { return u8(12).i32(id).str(name); }
    Bytes& end() { return u8(11); }
    // A class "C" of library 2 with one member "m" of BinaryType `type` (no extra type info).
    Bytes& oneMemberClass(int32_t id, uint8_t type) { return u8(5).i32(id).str("C").i32(1).str("m").u8(type).i32(2); }
};

}  // namespace savetest
