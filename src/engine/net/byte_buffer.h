#pragma once
// A growable byte buffer with one read/write position, and typed little-endian reads and writes for
// the thirteen wire data types. Everything that arrives from the network is read through it, so every
// read is bounds-checked: a read that would run past the bytes held, or a string whose zero byte never
// comes, fails with an empty result and leaves the position where it was. Nothing here throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The wire data types by their codes (the numbers travel as data too, so they are fixed).
enum class DataType : std::uint8_t {
    u8 = 1,
    s8 = 2,
    u16 = 3,
    s16 = 4,
    u32 = 5,
    s32 = 6,
    f16 = 7,
    f32 = 8,
    f64 = 9,
    boolean = 10,
    string = 11,  // UTF-8 bytes and one zero byte
    u64 = 12,
    text = 13,  // UTF-8 bytes without terminator: as a field it runs to the end of the message
};

// The type for a code read off the wire; empty for any number that is no data type.
std::optional<DataType> data_type_from_code(int code);
// Bytes a value of the type takes; 0 for the two whose size depends on the value (string, text).
std::size_t data_type_size(DataType type);

// One value of a command list or of a typed read. Integers read as int64 (u64 as uint64), the floats
// as double, a boolean as int64 0 or 1, string and text as std::string.
using NetValue = std::variant<std::int64_t, std::uint64_t, double, std::string>;

class ByteBuffer {
public:
    static constexpr std::size_t default_capacity = 256;

    ByteBuffer() : ByteBuffer(default_capacity) {}
    explicit ByteBuffer(std::size_t initial_capacity);
    // A buffer holding a copy of the bytes, positioned at their start: how received data is read.
    static ByteBuffer from_bytes(std::span<const std::uint8_t> bytes);
    static ByteBuffer from_bytes(std::string_view bytes);

    // The bytes held: everything ever written or received, whatever the position.
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_.data(), size_}; }
    // The bytes before the position: after writing a message from offset 0, exactly the message.
    std::span<const std::uint8_t> written() const { return {data_.data(), pos_}; }
    std::size_t tell() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    // Moves the position; a position past the bytes held stops at their end.
    void seek(std::size_t pos) { pos_ = pos < size_ ? pos : size_; }
    void rewind() { pos_ = 0; }
    // Forgets the bytes held (the storage stays for the next message).
    void clear() {
        size_ = 0;
        pos_ = 0;
    }

    // Writes at the position, overwriting and growing as needed, and moves the position past the
    // bytes. Integers out of their type's range wrap to it; a double meant for an integer type is cut
    // toward zero first, and one that is not finite or lies beyond the 64-bit range writes 0.
    void write_u8(std::uint8_t v);
    void write_s8(std::int8_t v);
    void write_u16(std::uint16_t v);
    void write_s16(std::int16_t v);
    void write_u32(std::uint32_t v);
    void write_s32(std::int32_t v);
    void write_u64(std::uint64_t v);
    void write_f16(float v);  // rounded to the nearest half-precision value, ties to even
    void write_f32(float v);
    void write_f64(double v);
    void write_bool(bool v);
    // A zero byte inside the text would end it early on the far side, so such a text is refused
    // (false, nothing written).
    bool write_string(std::string_view v);
    void write_text(std::string_view v);
    void write_bytes(std::span<const std::uint8_t> v);
    // A value of a command list. False, with nothing written, when the value does not fit the type:
    // a text for a number type or a number for string or text.
    bool write(DataType type, const NetValue& value);

    // Reads at the position and moves past the value; empty, position unchanged, when the bytes held
    // end before the value does.
    std::optional<std::uint8_t> read_u8();
    std::optional<std::int8_t> read_s8();
    std::optional<std::uint16_t> read_u16();
    std::optional<std::int16_t> read_s16();
    std::optional<std::uint32_t> read_u32();
    std::optional<std::int32_t> read_s32();
    std::optional<std::uint64_t> read_u64();
    std::optional<float> read_f16();
    std::optional<float> read_f32();
    std::optional<double> read_f64();
    // Any byte but 0 reads as true, as a lenient peer would write it.
    std::optional<bool> read_bool();
    // The bytes up to the next zero byte, which is consumed too; empty when no zero byte follows.
    std::optional<std::string> read_string();
    // Exactly length bytes.
    std::optional<std::string> read_text(std::size_t length);
    // A value of the type; text takes every byte left.
    std::optional<NetValue> read(DataType type);

private:
    std::uint8_t* reserve(std::size_t n);  // room for n bytes at the position; the position moves past
    template <typename T>
    void write_le(T v);
    template <typename T>
    std::optional<T> read_le();

    std::vector<std::uint8_t> data_;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

// IEEE 754 binary16 conversions, exposed for the tests of their rounding.
std::uint16_t float_to_half(float v);
float half_to_float(std::uint16_t h);

}  // namespace engine
