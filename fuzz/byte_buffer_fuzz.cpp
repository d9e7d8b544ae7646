// Typed reads of arbitrary bytes. The input is a short program of reads followed by the bytes they
// read: byte 0 says how many program bytes follow (mod 32), each program byte names a data-type code
// or a move of the position, and whatever is left is the received datagram.
//
// Beyond "does not crash", every read must either fail and leave the position alone, or succeed and
// move it by exactly the value's size; and a value read must write back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>

#include "engine/net/byte_buffer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool is_half_nan(std::span<const std::uint8_t> b) {
    const auto h = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
}

bool is_float_nan(std::span<const std::uint8_t> b) {
    const std::uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    return (u & 0x7F800000u) == 0x7F800000u && (u & 0x7FFFFFu) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t program_size = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::span<const std::uint8_t> program(data + 1, program_size);
    const std::span<const std::uint8_t> bytes(data + 1 + program_size, size - 1 - program_size);

    auto b = engine::ByteBuffer::from_bytes(bytes);
    check(b.size() == bytes.size() && b.tell() == 0);
    for (const std::uint8_t op : program) {
        const int code = op % 16;
        if (code == 0) {
            b.seek(op >> 4);
            check(b.tell() <= b.size());
            continue;
        }
        if (code == 14) {
            const std::size_t before = b.tell();
            const std::size_t length = op >> 4;
            const auto t = b.read_text(length);
            check(t ? (t->size() == length && b.tell() == before + length) : (b.tell() == before));
            continue;
        }
        if (code == 15) {
            b.rewind();
            continue;
        }
        const auto type = *engine::data_type_from_code(code);
        const std::size_t before = b.tell();
        const auto v = b.read(type);
        if (!v) {
            check(b.tell() == before);
            const auto fixed = engine::data_type_size(type);
            check(fixed ? b.remaining() < fixed : type == engine::DataType::string);
            continue;
        }
        const std::size_t used = b.tell() - before;
        check(b.tell() <= b.size());
        const auto read_bytes = b.bytes().subspan(before, used);

        // Writing the value back gives the bytes it came from. Booleans and the NaNs of the narrow
        // floats are where several encodings read as one value (a float NaN passes through double).
        engine::ByteBuffer out(1);
        check(out.write(type, *v));
        const auto again = out.written();
        switch (type) {
            case engine::DataType::boolean:
                check(again.size() == 1 && again[0] == (read_bytes[0] != 0));
                break;
            case engine::DataType::f16:
                check(again.size() == 2);
                if (!is_half_nan(read_bytes)) check(std::memcmp(again.data(), read_bytes.data(), 2) == 0);
                break;
            case engine::DataType::f32:
                check(again.size() == 4);
                if (!is_float_nan(read_bytes)) check(std::memcmp(again.data(), read_bytes.data(), 4) == 0);
                break;
            default:
                check(again.size() == used && std::memcmp(again.data(), read_bytes.data(), used) == 0);
                break;
        }
        if (const auto fixed = engine::data_type_size(type)) check(used == fixed);
        if (type == engine::DataType::string) check(used == std::get<std::string>(*v).size() + 1);
    }
    return 0;
}
