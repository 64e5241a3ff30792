// The decoder's vector paths that need more than SSE2, chosen from the CPU when first used.
// Plain C++, no Qt.
#pragma once

namespace png {

// True when the decoder takes its SSSE3 paths. A test may set it to false to compare the plain
// paths with the vector ones; it must never be set to true where the CPU lacks SSSE3.
bool &UseSsse3();
// The same for the SSE4.1 paths.
bool &UseSse41();

} // namespace png
