// libFuzzer target for the inflater, checked against the tests' plain decoder. The first three
// bytes choose the predicted size (up to 1 MiB) and Deflate64 mode; the rest is the raw DEFLATE
// stream.
#include "png/inflate.h"
#include "reference_inflater.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t predicted = std::size_t{data[0]} | std::size_t{data[1]} << 8 | (std::size_t{data[2]} & 0x0F) << 16;
    const bool deflate64 = data[2] & 0x80;
    const std::span<const std::uint8_t> stream(data + 3, size - 3);

    static png::Inflater inflater;  // kept, like the reader's, so the fixed tables are reused
    std::vector<std::uint8_t> out;
    const int status = inflater.Inflate(stream, predicted, deflate64, out);
    if (status != 0 && status != -1 && status != -2)
        std::abort();
    if (out.size() > predicted + png::kInflateMargin + 1 && out.size() != stream.size())
        std::abort();

    // The plain decoder of the tests gives the same status and bytes.
    static png_reference::ReferenceInflater oracle;
    png_reference::Bytes want(stream.begin(), stream.end());
    if (oracle.Inflate(want, static_cast<int>(predicted), deflate64) != status || want != out)
        std::abort();

    // In pieces, as the IDAT chunks of a file cut it: the same result. The piece sizes come
    // from the stream's own bytes, so the fuzzer varies them too.
    std::vector<std::span<const std::uint8_t>> pieces;
    for (std::size_t at = 0, k = 0; at < stream.size(); ++k) {
        const std::size_t wanted = k % 3 == 2 ? 0 : 1 + stream[k % stream.size()] % 69; // some empty
        const std::size_t n = std::min(wanted, stream.size() - at);
        pieces.push_back(stream.subspan(at, n));
        at += n;
    }
    std::vector<std::uint8_t> pieced;
    if (inflater.Inflate(std::span<const std::span<const std::uint8_t>>(pieces), predicted, deflate64, pieced) != status ||
        pieced != out)
        std::abort();

    // In place, as the reader may call it: the same result.
    std::vector<std::uint8_t> buffer(stream.begin(), stream.end());
    if (inflater.Inflate(buffer, predicted, deflate64, buffer) != status || buffer != out)
        std::abort();
    return 0;
}
