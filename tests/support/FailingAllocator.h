// A test-only replacement of the global operator new that a test can make fail once, as it
// does when memory runs out.
#pragma once

namespace testing_support {

// The next allocation through operator new throws std::bad_alloc.
void FailNextAllocation();

}  // namespace testing_support
