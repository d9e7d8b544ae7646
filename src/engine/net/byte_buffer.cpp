/*
 * Reads and writes typed values as little-endian bytes in a growing buffer. Reads and writes share
 * one cursor, `pos_`, while `size_` marks the end of the written bytes and the vector's own size
 * is the capacity. Fixed-size numbers go through write_le() and read_le(), with floating-point
 * values first turned into their bit patterns. The generic write() and read() choose the typed
 * method from a DataType and convert to or from NetValue. A read that lacks bytes returns nothing
 * and leaves the cursor where it was.
 */
#include "engine/net/byte_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace engine {
namespace {

// The bits a number lands on when written as an integer type: wrapping like the wire type does.
std::uint64_t integer_bits(const NetValue& v) {
    // The result is always 64 bits wide, and write() cuts it down to the target's low bits. So 300
    // written as u8 becomes 44, and -1 becomes 255. Doubles lose their fraction first: -1.5 also
    // becomes 255.
    if (const auto* s = std::get_if<std::int64_t>(&v)) return static_cast<std::uint64_t>(*s);
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return *u;
    const double d = std::get<double>(v);
    if (!std::isfinite(d)) return 0;
    const double t = std::trunc(d);
    // Casting a double outside the target's range is undefined, hence the two checked ranges.
    constexpr double two63 = 9223372036854775808.0;
    // The signed range is tried first because it covers the negative numbers; the second takes
    // 2^63 up to, but not including, 2^64. A number outside both becomes 0.
    if (t >= -two63 && t < two63) return static_cast<std::uint64_t>(static_cast<std::int64_t>(t));
    if (t >= 0 && t < 2 * two63) return static_cast<std::uint64_t>(t);
    return 0;
}

// Integers beyond 2^53 in magnitude may be rounded here, as a double cannot hold all of them
// exactly.
double float_value(const NetValue& v) {
    if (const auto* s = std::get_if<std::int64_t>(&v)) return static_cast<double>(*s);
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*u);
    return std::get<double>(v);
}

}  // namespace

std::optional<DataType> data_type_from_code(int code) {
    if (code < 1 || code > 13) return std::nullopt;
    return static_cast<DataType>(code);
}

std::size_t data_type_size(DataType type) {
    switch (type) {
        case DataType::u8:
        case DataType::s8:
        case DataType::boolean: return 1;
        case DataType::u16:
        case DataType::s16:
        case DataType::f16: return 2;
        case DataType::u32:
        case DataType::s32:
        case DataType::f32: return 4;
        case DataType::f64:
        case DataType::u64: return 8;
        // Zero means that the type has no fixed size; the length depends on the value.
        case DataType::string:
        case DataType::text: return 0;
    }
    return 0;
}

// Converts by moving bits, rounding to the nearest half and ties to even. For 1.0f the bits are
// 0x3f800000: the exponent 127 is rebiased to 15, and dropping 13 mantissa bits leaves 0x3c00.
std::uint16_t float_to_half(float v) {
    const auto x = std::bit_cast<std::uint32_t>(v);
    const auto sign = static_cast<std::uint16_t>((x >> 16) & 0x8000u);
    const std::uint32_t absx = x & 0x7fffffffu;
    if (absx >= 0x7f800000u) {  // infinity keeps its sign; every NaN becomes the quiet NaN
        return static_cast<std::uint16_t>(sign | (absx == 0x7f800000u ? 0x7c00u : 0x7e00u));
    }
    // 65520 lies halfway between the largest half (65504, odd mantissa) and 65536: it and all above
    // round to infinity.
    if (absx >= 0x477ff000u) return static_cast<std::uint16_t>(sign | 0x7c00u);
    // Shifts right and rounds by what falls off. With a shift of 2, both 6 and 10 are ties: 6
    // gives 1, which is odd and goes up to 2, while 10 gives 2, which is even and stays.
    auto round_shift = [](std::uint32_t mant, unsigned shift) {
        std::uint32_t q = mant >> shift;
        const std::uint32_t rem = mant & ((1u << shift) - 1u);
        const std::uint32_t half = 1u << (shift - 1u);
        if (rem > half || (rem == half && (q & 1u))) ++q;
        return q;
    };
    const unsigned exp = absx >> 23;
    if (absx < 0x38800000u) {  // below the smallest normal half: a subnormal in steps of 2^-24
        const unsigned shift = 126u - exp;
        // Such a value is less than half of the smallest subnormal, so it rounds to a zero that
        // keeps its sign. Leaving here also keeps the shift below the 32-bit width, where it would
        // be undefined.
        if (shift > 24u) return sign;
        // A carry out of the subnormal range lands on the smallest normal, which is the right bits.
        return static_cast<std::uint16_t>(sign | round_shift((absx & 0x7fffffu) | 0x800000u, shift));
    }
    // The rounding carry may run into the exponent, which again gives the right bits.
    const std::uint32_t biased = ((exp - 127u + 15u) << 23) | (absx & 0x7fffffu);
    // For example, 0x3fffffff, just below 2, becomes 0x3fff with a remainder above half; the carry
    // gives 0x4000, which is exactly 2.
    return static_cast<std::uint16_t>(sign | round_shift(biased, 13));
}

float half_to_float(std::uint16_t h) {
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    const std::uint32_t e = (h >> 10) & 0x1fu;
    const std::uint32_t m = h & 0x3ffu;
    if (e == 0) {
        // Subnormals have no implied leading bit, so the value is simply m steps of 2^-24. With m
        // = 0 this gives zero, and the negation below keeps a negative zero.
        const float mag = std::ldexp(static_cast<float>(m), -24);
        return sign ? -mag : mag;
    }
    // A zero mantissa gives infinity; anything else stays a NaN with its mantissa bits moved up.
    if (e == 31) return std::bit_cast<float>(sign | 0x7f800000u | (m << 13));
    return std::bit_cast<float>(sign | ((e - 15u + 127u) << 23) | (m << 13));
}

ByteBuffer::ByteBuffer(std::size_t initial_capacity) {
    // The vector is resized, not just reserved, because bytes are later stored through a raw
    // pointer into it. These bytes do not count as written: `size_` tracks that separately.
    data_.resize(std::max<std::size_t>(initial_capacity, 1));
}

ByteBuffer ByteBuffer::from_bytes(std::span<const std::uint8_t> bytes) {
    ByteBuffer b(bytes.size());
    b.write_bytes(bytes);
    // Writing left the cursor at the end, so it has to go back before the bytes can be read.
    b.rewind();
    return b;
}

ByteBuffer ByteBuffer::from_bytes(std::string_view bytes) {
    return from_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Makes room for n bytes at the cursor, moves the cursor past them and returns where they begin.
// The caller must fill them before the next call, since growing may move the storage.
std::uint8_t* ByteBuffer::reserve(std::size_t n) {
    const std::size_t end = pos_ + n;
    // At least doubling keeps many small writes cheap: with a capacity of 4 and the cursor at 3,
    // two more bytes need 5 and get 8.
    if (end > data_.size()) data_.resize(std::max(end, data_.size() * 2));
    std::uint8_t* at = data_.data() + pos_;
    pos_ = end;
    // Overwriting earlier bytes must not shorten the content, so the end only ever moves up.
    size_ = std::max(size_, end);
    return at;
}

template <typename T>
void ByteBuffer::write_le(T v) {
    using U = std::make_unsigned_t<T>;
    // As an unsigned value, a negative number shifts in zeros and its two's complement bits go out
    // unchanged. The u16 0x1234 is stored as 0x34, 0x12.
    auto u = static_cast<U>(v);
    std::uint8_t* at = reserve(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        at[i] = static_cast<std::uint8_t>(u & 0xffu);
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u >> 8);
    }
}

template <typename T>
std::optional<T> ByteBuffer::read_le() {
    // The check comes before anything is consumed, so a short read leaves the cursor alone.
    if (remaining() < sizeof(T)) return std::nullopt;
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // Goes from the last byte, the most significant, to the first: 0x34, 0x12 builds up 0x12 and
    // then 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        if constexpr (sizeof(T) > 1) u = static_cast<U>(u << 8);
        u = static_cast<U>(u | data_[pos_ + i]);
    }
    pos_ += sizeof(T);
    return static_cast<T>(u);
}

void ByteBuffer::write_u8(std::uint8_t v) { write_le(v); }
void ByteBuffer::write_s8(std::int8_t v) { write_le(v); }
void ByteBuffer::write_u16(std::uint16_t v) { write_le(v); }
void ByteBuffer::write_s16(std::int16_t v) { write_le(v); }
void ByteBuffer::write_u32(std::uint32_t v) { write_le(v); }
void ByteBuffer::write_s32(std::int32_t v) { write_le(v); }
void ByteBuffer::write_u64(std::uint64_t v) { write_le(v); }
void ByteBuffer::write_f16(float v) { write_le(float_to_half(v)); }
void ByteBuffer::write_f32(float v) { write_le(std::bit_cast<std::uint32_t>(v)); }
void ByteBuffer::write_f64(double v) { write_le(std::bit_cast<std::uint64_t>(v)); }
void ByteBuffer::write_bool(bool v) { write_le(static_cast<std::uint8_t>(v ? 1 : 0)); }

bool ByteBuffer::write_string(std::string_view v) {
    // A zero inside the text would end it early for read_string(), so it is refused before a
    // single byte is written.
    if (v.find('\0') != std::string_view::npos) return false;
    write_text(v);
    write_u8(0);
    return true;
}

void ByteBuffer::write_text(std::string_view v) {
    write_bytes(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
}

void ByteBuffer::write_bytes(std::span<const std::uint8_t> v) {
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (v.empty()) return;
    // `v` must not point into this buffer, because reserve() may move the storage before the copy
    // is made.
    std::memcpy(reserve(v.size()), v.data(), v.size());
}

// Returns false, with nothing written, when text is paired with a numeric type or a number with a
// text type. A string with a zero inside fails too. Numbers out of range do not fail; they wrap as
// integer_bits() describes.
bool ByteBuffer::write(DataType type, const NetValue& value) {
    const bool is_text = std::holds_alternative<std::string>(value);
    if (type == DataType::string || type == DataType::text) {
        if (!is_text) return false;
        if (type == DataType::string) return write_string(std::get<std::string>(value));
        write_text(std::get<std::string>(value));
        return true;
    }
    if (is_text) return false;
    const std::uint64_t bits = integer_bits(value);
    switch (type) {
        case DataType::u8: write_u8(static_cast<std::uint8_t>(bits)); break;
        case DataType::s8: write_s8(static_cast<std::int8_t>(bits)); break;
        case DataType::u16: write_u16(static_cast<std::uint16_t>(bits)); break;
        case DataType::s16: write_s16(static_cast<std::int16_t>(bits)); break;
        case DataType::u32: write_u32(static_cast<std::uint32_t>(bits)); break;
        case DataType::s32: write_s32(static_cast<std::int32_t>(bits)); break;
        case DataType::u64: write_u64(bits); break;
        case DataType::f16: write_f16(static_cast<float>(float_value(value))); break;
        case DataType::f32: write_f32(static_cast<float>(float_value(value))); break;
        case DataType::f64: write_f64(float_value(value)); break;
        case DataType::boolean: {
            const double d = float_value(value);
            // Tests the number itself, not its integer bits, so 0.5 counts as true although it
            // would be 0 as an integer. NaN counts as false.
            write_bool(d != 0.0 && !std::isnan(d));
            break;
        }
        case DataType::string:
        case DataType::text: break;  // handled above
    }
    return true;
}

std::optional<std::uint8_t> ByteBuffer::read_u8() { return read_le<std::uint8_t>(); }
std::optional<std::int8_t> ByteBuffer::read_s8() { return read_le<std::int8_t>(); }
std::optional<std::uint16_t> ByteBuffer::read_u16() { return read_le<std::uint16_t>(); }
std::optional<std::int16_t> ByteBuffer::read_s16() { return read_le<std::int16_t>(); }
std::optional<std::uint32_t> ByteBuffer::read_u32() { return read_le<std::uint32_t>(); }
std::optional<std::int32_t> ByteBuffer::read_s32() { return read_le<std::int32_t>(); }
std::optional<std::uint64_t> ByteBuffer::read_u64() { return read_le<std::uint64_t>(); }

std::optional<float> ByteBuffer::read_f16() {
    const auto h = read_le<std::uint16_t>();
    if (!h) return std::nullopt;
    return half_to_float(*h);
}

std::optional<float> ByteBuffer::read_f32() {
    const auto u = read_le<std::uint32_t>();
    if (!u) return std::nullopt;
    return std::bit_cast<float>(*u);
}

std::optional<double> ByteBuffer::read_f64() {
    const auto u = read_le<std::uint64_t>();
    if (!u) return std::nullopt;
    return std::bit_cast<double>(*u);
}

std::optional<bool> ByteBuffer::read_bool() {
    const auto b = read_le<std::uint8_t>();
    if (!b) return std::nullopt;
    return *b != 0;
}

std::optional<std::string> ByteBuffer::read_string() {
    const auto* begin = data_.data() + pos_;
    // The search ends at the written bytes, not at the capacity: the unused space beyond holds
    // zeros from resize(), which would pass for a terminator.
    const auto* end = data_.data() + size_;
    const auto* zero = std::find(begin, end, std::uint8_t{0});
    if (zero == end) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(zero - begin));
    // The extra one steps over the terminator, which is not part of the result.
    pos_ += s.size() + 1;
    return s;
}

std::optional<std::string> ByteBuffer::read_text(std::size_t length) {
    if (remaining() < length) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return s;
}

// The result's alternative depends on the type: integers and booleans come back as int64,
// floating-point types as double, and both text types as string. A failed read leaves `out` empty.
std::optional<NetValue> ByteBuffer::read(DataType type) {
    std::optional<NetValue> out;
    auto put_int = [&out](auto v) {
        if (v) out.emplace(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(*v));
    };
    auto put_double = [&out](auto v) {
        if (v) out.emplace(std::in_place_type<double>, static_cast<double>(*v));
    };
    switch (type) {
        case DataType::u8: put_int(read_u8()); break;
        case DataType::s8: put_int(read_s8()); break;
        case DataType::u16: put_int(read_u16()); break;
        case DataType::s16: put_int(read_s16()); break;
        case DataType::u32: put_int(read_u32()); break;
        case DataType::s32: put_int(read_s32()); break;
        case DataType::boolean: put_int(read_bool()); break;
        case DataType::u64:
            // Stays unsigned, since the upper half of its range does not fit into an int64.
            if (const auto v = read_u64()) out.emplace(std::in_place_type<std::uint64_t>, *v);
            break;
        case DataType::f16: put_double(read_f16()); break;
        case DataType::f32: put_double(read_f32()); break;
        case DataType::f64: put_double(read_f64()); break;
        case DataType::string:
            if (auto s = read_string()) out.emplace(std::in_place_type<std::string>, std::move(*s));
            break;
        // Text carries no length or terminator, so it takes everything up to the end. Asking for
        // exactly what remains cannot fail, which is why the result is used unchecked; at the end
        // of the buffer it is an empty string, not a failure.
        case DataType::text: out.emplace(std::in_place_type<std::string>, *read_text(remaining())); break;
    }
    return out;
}

}  // namespace engine
