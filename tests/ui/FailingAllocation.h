// FailingAllocation: allocations that fail on demand, as they do when memory runs out.
#pragma once

#include <cstddef>

// The program's operator new is replaced in the test binary. Only the thread
// that arms a failure sees it, so the toolkit's own threads are left alone.
namespace failing_allocation {

// The allocation after `count` more (0: the very next) fails with
// std::bad_alloc, once.
void FailAfter(std::size_t count);
// Every allocation of at least `bytes` fails until Stop.
void FailFrom(std::size_t bytes);
void Stop();
// Whether an armed failure has struck since it was armed.
bool Struck();

}  // namespace failing_allocation
