// An adaptive binary arithmetic coder, for data baked into the program (meshes, the glyph atlas)
// that the download's own compression packs poorly: each bit is coded with a probability that
// the coder and the decoder learn alike from the bits coded before it in the same context, so a
// stream costs close to what its contexts leave unpredictable.
//
// BitEncoder and BitDecoder must see the same sequence of calls with the same models: a model is
// one adaptive probability (BitModel), a binary tree of them for a byte (ByteModel), or a number
// model (NumberModel: the number's bit length in unary, its next two bits, then the rest).
// The decoder never reads past its input: once that is used up it reads zeros and says so
// (overrun), so broken data decodes to wrong values but never out of bounds.
// Header-only, C++17, no dependencies: the build's host tools include it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lv {

// The probability that the next bit is 1, in 1/4096ths.
struct BitModel {
    uint16_t p = 2048;
    void update(int bit) {
        if (bit)
            p = uint16_t(p + ((4096 - p) >> 4));
        else
            p = uint16_t(p - (p >> 4));
    }
};

// The interval that the coder and the decoder narrow alike: a bit takes the share of it that its
// model gives, and the top byte, once the interval's ends agree on it, is settled and shifted out.
class BitInterval {
  protected:
    uint32_t split(const BitModel& m) const { return lo_ + uint32_t((uint64_t(hi_ - lo_) * m.p) >> 12); }
    void narrow(BitModel& m, int bit, uint32_t mid) {
        if (bit)
            hi_ = mid;
        else
            lo_ = mid + 1;
        m.update(bit);
    }
    bool topByteSettled() const { return ((lo_ ^ hi_) & 0xFF000000u) == 0; }
    void shift() {
        lo_ <<= 8;
        hi_ = (hi_ << 8) | 0xFF;
    }
    uint32_t lo_ = 0, hi_ = 0xFFFFFFFFu;
};

class BitEncoder : BitInterval {
  public:
    void put(BitModel& m, int bit) {
        narrow(m, bit, split(m));
        while (topByteSettled()) {
            out_.push_back(uint8_t(hi_ >> 24));
            shift();
        }
    }
    // The coded bytes; no more bits may be put after this.
    std::vector<uint8_t> finish() {
        for (int i = 0; i < 4; ++i) {
            out_.push_back(uint8_t(lo_ >> 24));
            lo_ <<= 8;
        }
        return std::move(out_);
    }

  private:
    std::vector<uint8_t> out_;
};

class BitDecoder : BitInterval {
  public:
    BitDecoder(const uint8_t* data, size_t size) : p_(data), end_(data + size) {
        for (int i = 0; i < 4; ++i) x_ = (x_ << 8) | next();
    }
    int get(BitModel& m) {
        const uint32_t mid = split(m);
        const int bit = x_ <= mid;
        narrow(m, bit, mid);
        while (topByteSettled()) {
            shift();
            x_ = (x_ << 8) | next();
        }
        return bit;
    }
    // Whether the coded bytes ran out before the last bit decoded (the data is broken).
    bool overrun() const { return overrun_; }

  private:
    uint32_t next() {
        if (p_ < end_) return *p_++;
        // The decoder reads a byte where the encoder wrote one (four at the start, where the
        // encoder wrote its last four): reading past the end decodes more than was coded.
        overrun_ = true;
        return 0;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    uint32_t x_ = 0;
    bool overrun_ = false;
};

// A byte as eight bits down a binary tree: each bit's model is chosen by the bits above it.
struct ByteModel {
    BitModel node[256];
    void put(BitEncoder& e, uint8_t v) {
        unsigned n = 1;
        for (int i = 7; i >= 0; --i) {
            const int bit = (v >> i) & 1;
            e.put(node[n], bit);
            n = n * 2 + unsigned(bit);
        }
    }
    uint8_t get(BitDecoder& d) {
        unsigned n = 1;
        while (n < 256) n = n * 2 + unsigned(d.get(node[n]));
        return uint8_t(n - 256);
    }
};

// An unsigned number as its bit length n (0 for 0) in unary, then the n - 1 bits below its top
// one: the first two of them with models of their own for each length (they carry most of what
// is predictable about the size), the rest with one shared model.
struct NumberModel {
    BitModel length[33];
    BitModel high[33][2];
    BitModel rest;
    void put(BitEncoder& e, uint32_t v) {
        int n = 0;
        while (n < 32 && (v >> n) != 0) ++n;
        for (int i = 0; i < n; ++i) e.put(length[i], 1);
        if (n < 32) e.put(length[n], 0);
        for (int i = n - 2; i >= 0; --i) e.put(i >= n - 3 ? high[n][n - 2 - i] : rest, int(v >> i) & 1);
    }
    uint32_t get(BitDecoder& d) {
        int n = 0;
        while (n < 32 && d.get(length[n])) ++n;
        if (n == 0) return 0;
        uint32_t v = 1;
        for (int i = n - 2; i >= 0; --i)
            v = (v << 1) | uint32_t(d.get(i >= n - 3 ? high[n][n - 2 - i] : rest));
        return v;
    }
};

} // namespace lv
