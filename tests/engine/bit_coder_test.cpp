#include "engine/bit_coder.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// A mixed sequence like the bakes code: runs of one likely value, rare large numbers, bytes of
// every value, and the numbers at the ends of the range.
struct Symbols {
    std::vector<uint32_t> numbers;
    std::vector<uint8_t> bytes;
};

Symbols sample(uint32_t seed) {
    std::mt19937 rng(seed);
    Symbols s;
    for (uint32_t v : {0u, 1u, 2u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) s.numbers.push_back(v);
    for (int i = 0; i < 3000; ++i) {
        const uint32_t r = rng();
        s.numbers.push_back(r % 16 == 0 ? r : r % 16 < 12 ? 1u : r % 5);
    }
    for (int i = 0; i < 256; ++i) s.bytes.push_back(uint8_t(i));
    for (int i = 0; i < 2000; ++i) s.bytes.push_back(rng() % 8 ? 0x31 : uint8_t(rng()));
    return s;
}

std::vector<uint8_t> encode(const Symbols& s) {
    lv::BitEncoder e;
    lv::NumberModel numbers;
    lv::ByteModel bytes;
    for (size_t i = 0; i < s.numbers.size() || i < s.bytes.size(); ++i) {
        if (i < s.numbers.size()) numbers.put(e, s.numbers[i]);
        if (i < s.bytes.size()) bytes.put(e, s.bytes[i]);
    }
    return e.finish();
}

// Decodes as many symbols as `s` holds; false if the decoder read past the coded bytes.
bool decode(const std::vector<uint8_t>& coded, Symbols& s) {
    lv::BitDecoder d(coded.data(), coded.size());
    lv::NumberModel numbers;
    lv::ByteModel bytes;
    for (size_t i = 0; i < s.numbers.size() || i < s.bytes.size(); ++i) {
        if (i < s.numbers.size()) s.numbers[i] = numbers.get(d);
        if (i < s.bytes.size()) s.bytes[i] = bytes.get(d);
    }
    return !d.overrun();
}

} // namespace

TEST(BitCoder, NumbersAndBytesRoundTripInFewerBytesThanTheyTake) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const Symbols source = sample(seed);
        const std::vector<uint8_t> coded = encode(source);
        Symbols back{std::vector<uint32_t>(source.numbers.size()), std::vector<uint8_t>(source.bytes.size())};
        ASSERT_TRUE(decode(coded, back));
        EXPECT_EQ(back.numbers, source.numbers);
        EXPECT_EQ(back.bytes, source.bytes);
        // Mostly small numbers and one likely byte: well below a byte per symbol.
        EXPECT_LT(coded.size(), (source.numbers.size() + source.bytes.size()) / 2);
    }
}

TEST(BitCoder, ADecoderThatRunsOutOfBytesSaysSo) {
    const Symbols source = sample(7);
    std::vector<uint8_t> coded = encode(source);
    Symbols back{std::vector<uint32_t>(source.numbers.size()), std::vector<uint8_t>(source.bytes.size())};
    coded.pop_back();
    EXPECT_FALSE(decode(coded, back));
    EXPECT_FALSE(decode({}, back));
}
