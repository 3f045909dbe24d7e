#pragma once
// Counts every global operator new made by this test program, so a test can show that a code
// path allocates nothing.
#include <cstddef>

namespace hs::test {

size_t AllocationCount();

} // namespace hs::test
