// The byte buffer's wire format for every data type, its refusal to read past the bytes it holds, and
// the insertion order of OrderedMap.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/net/byte_buffer.h"
#include "engine/net/ordered_map.h"

namespace {

using engine::ByteBuffer;
using engine::DataType;
using engine::NetValue;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const ByteBuffer& b) { return Bytes(b.written().begin(), b.written().end()); }

struct RoundTrip {
    DataType type;
    NetValue in;
    Bytes wire;
    NetValue out;  // what reading the wire gives back
};

TEST(NetByteBuffer, EveryDataTypeWritesItsLittleEndianBytesAndReadsBack) {
    const std::vector<RoundTrip> cases = {
        {DataType::u8, std::int64_t{200}, {0xC8}, std::int64_t{200}},
        {DataType::s8, std::int64_t{-3}, {0xFD}, std::int64_t{-3}},
        {DataType::u16, std::int64_t{0xBEEF}, {0xEF, 0xBE}, std::int64_t{0xBEEF}},
        {DataType::s16, std::int64_t{-2}, {0xFE, 0xFF}, std::int64_t{-2}},
        {DataType::u32, std::int64_t{0x12345678}, {0x78, 0x56, 0x34, 0x12}, std::int64_t{0x12345678}},
        {DataType::s32, std::int64_t{-100000}, {0x60, 0x79, 0xFE, 0xFF}, std::int64_t{-100000}},
        {DataType::f16, 1.5, {0x00, 0x3E}, 1.5},
        {DataType::f32, -0.25, {0x00, 0x00, 0x80, 0xBE}, -0.25},
        {DataType::f64, 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0},
        {DataType::boolean, 7.0, {0x01}, std::int64_t{1}},
        {DataType::string, std::string("ab"), {'a', 'b', 0}, std::string("ab")},
        {DataType::string, std::string(), {0}, std::string()},
        {DataType::u64,
         std::uint64_t{0xFFFFFFFFFFFFFFFFull},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         std::uint64_t{0xFFFFFFFFFFFFFFFFull}},
        {DataType::text, std::string("hi"), {'h', 'i'}, std::string("hi")},
        // Out-of-range numbers wrap to the type, doubles are cut toward zero first.
        {DataType::u8, std::int64_t{300}, {0x2C}, std::int64_t{44}},
        {DataType::s8, -1.7, {0xFF}, std::int64_t{-1}},
        {DataType::u16, std::int64_t{-1}, {0xFF, 0xFF}, std::int64_t{0xFFFF}},
        {DataType::u32, std::nan(""), {0, 0, 0, 0}, std::int64_t{0}},
        {DataType::u64, 1e30, {0, 0, 0, 0, 0, 0, 0, 0}, std::uint64_t{0}},
        {DataType::u64,
         1.8e19,
         {0x00, 0x00, 0x08, 0xC5, 0xA1, 0xD8, 0xCC, 0xF9},
         std::uint64_t{18000000000000000000ull}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ByteBuffer b(1);  // growth from the smallest buffer on
        ASSERT_TRUE(b.write(c.type, c.in));
        EXPECT_EQ(bytes_of(b), c.wire);
        b.rewind();
        const auto v = b.read(c.type);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.out);
        EXPECT_EQ(b.remaining(), 0u);
        if (const auto size = engine::data_type_size(c.type)) {
            EXPECT_EQ(size, c.wire.size());
        }
    }
}

TEST(NetByteBuffer, DataTypeCodesAreOneToThirteen) {
    for (int code = -1; code <= 15; ++code) {
        const auto t = engine::data_type_from_code(code);
        EXPECT_EQ(t.has_value(), code >= 1 && code <= 13) << code;
        if (t) {
            EXPECT_EQ(static_cast<int>(*t), code);
        }
    }
}

TEST(NetByteBuffer, ValuesOfTheWrongKindAreRefusedAndWriteNothing) {
    ByteBuffer b;
    EXPECT_FALSE(b.write(DataType::u8, std::string("5")));
    EXPECT_FALSE(b.write(DataType::string, std::int64_t{5}));
    EXPECT_FALSE(b.write(DataType::text, 1.0));
    // A zero byte would end the string early on the far side.
    EXPECT_FALSE(b.write(DataType::string, std::string("a\0b", 3)));
    EXPECT_EQ(b.size(), 0u);
}

struct Short {
    const char* what;
    Bytes held;
    DataType type;
};

TEST(NetByteBuffer, AReadPastTheEndFailsAndLeavesThePositionAlone) {
    const std::vector<Short> cases = {
        {"u8 of nothing", {}, DataType::u8},
        {"u16 of one byte", {1}, DataType::u16},
        {"s16 of one byte", {1}, DataType::s16},
        {"f16 of one byte", {1}, DataType::f16},
        {"u32 of three bytes", {1, 2, 3}, DataType::u32},
        {"s32 of three bytes", {1, 2, 3}, DataType::s32},
        {"f32 of three bytes", {1, 2, 3}, DataType::f32},
        {"f64 of seven bytes", {1, 2, 3, 4, 5, 6, 7}, DataType::f64},
        {"u64 of seven bytes", {1, 2, 3, 4, 5, 6, 7}, DataType::u64},
        {"bool of nothing", {}, DataType::boolean},
        {"string without its zero byte", {'a', 'b', 'c'}, DataType::string},
        {"string of nothing", {}, DataType::string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One byte of a message read before, so "unchanged" is not just "still at 0".
        Bytes all = {0x64};
        all.insert(all.end(), c.held.begin(), c.held.end());
        auto b = ByteBuffer::from_bytes(all);
        ASSERT_EQ(b.read_u8(), 0x64);
        EXPECT_FALSE(b.read(c.type).has_value());
        EXPECT_EQ(b.tell(), 1u);
        if (!c.held.empty()) {
            EXPECT_EQ(b.read_u8(), c.held.front());
        }
    }
    auto b = ByteBuffer::from_bytes(std::string_view("ab"));
    EXPECT_FALSE(b.read_text(3).has_value());
    EXPECT_EQ(b.read_text(2), "ab");
    // Text as a field takes what is left, which may be nothing.
    EXPECT_EQ(b.read(DataType::text), NetValue(std::string()));
}

TEST(NetByteBuffer, AMessageOfTheSharedBufferIsWhatWasWrittenSinceOffsetZero) {
    ByteBuffer b;
    b.write_s8(126);
    b.write_string("abcdefgh");
    b.write_s8(103);
    b.write_string("ijklmnop");
    EXPECT_EQ(b.written().size(), 20u);

    // The next message is shorter: the older bytes behind it are not part of it.
    b.seek(0);
    b.write_s8(100);
    EXPECT_EQ(bytes_of(b), Bytes{100});
    EXPECT_EQ(b.size(), 20u);

    b.seek(1000);
    EXPECT_EQ(b.tell(), 20u);
}

TEST(NetByteBuffer, HalfFloatsRoundToNearestEven) {
    struct Case {
        float in;
        std::uint16_t bits;
    };
    const float tiny = std::ldexp(1.0f, -24);  // the smallest subnormal half
    const std::vector<Case> cases = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C00},      // tie, even stays
        {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02},  // tie, odd rounds up
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},  // halfway to 65536: infinity
        {1e9f, 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        {tiny, 0x0001},
        {tiny / 2, 0x0000},                          // tie between 0 and the smallest subnormal
        {tiny * 1.5f, 0x0002},                       // tie, odd rounds up
        {std::ldexp(1.0f, -14) - tiny / 2, 0x0400},  // rounds up into the smallest normal
        {1e-30f, 0x0000},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::float_to_half(c.in), c.bits) << c.in;

    // Every half but the NaNs survives the trip through float unchanged.
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        const auto bits = static_cast<std::uint16_t>(h);
        if ((bits & 0x7C00) == 0x7C00 && (bits & 0x3FF)) {
            EXPECT_TRUE(std::isnan(engine::half_to_float(bits)));
            continue;
        }
        ASSERT_EQ(engine::float_to_half(engine::half_to_float(bits)), bits) << h;
    }
}

TEST(NetOrderedMap, IteratesInInsertionOrder) {
    engine::OrderedMap<std::string, int> m;
    for (const char* k : {"zeta", "alpha", "mid", "beta"}) m.insert_or_assign(k, 0);
    auto keys = [&] {
        std::vector<std::string> out;
        for (const auto& [k, v] : m) out.push_back(k);
        return out;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));

    EXPECT_FALSE(m.insert_or_assign("alpha", 5));  // a new value keeps its place
    EXPECT_FALSE(m.try_emplace("alpha", 9));       // and try_emplace keeps the value
    EXPECT_EQ(*m.find("alpha"), 5);
    m.erase("zeta");
    m["zeta"] = 1;  // back in, now at the end
    EXPECT_EQ(keys(), (std::vector<std::string>{"alpha", "mid", "beta", "zeta"}));

    // Deleting while walking, as the punch loops do.
    for (auto it = m.begin(); it != m.end();) it = it->first == "mid" ? m.erase(it) : std::next(it);
    EXPECT_EQ(keys(), (std::vector<std::string>{"alpha", "beta", "zeta"}));
    EXPECT_EQ(m.erase_if([](const auto& e) { return e.second == 0; }), 1u);
    EXPECT_EQ(m.find("beta"), nullptr);

    m.insert_or_assign("again", 5);
    ASSERT_NE(m.find_key(5), nullptr);
    EXPECT_EQ(*m.find_key(5), "alpha");  // the first in order
    EXPECT_EQ(m.find_key(42), nullptr);

    // A copy has an index of its own.
    auto copy = m;
    copy.erase("alpha");
    copy.insert_or_assign("new", 2);
    EXPECT_TRUE(m.contains("alpha"));
    EXPECT_FALSE(m.contains("new"));
    EXPECT_EQ(*copy.find("new"), 2);
    EXPECT_EQ(copy.size(), 3u);
}

}  // namespace
