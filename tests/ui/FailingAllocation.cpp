#include "tests/ui/FailingAllocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Plain values, set up before any code runs: operator new may be called
// before dynamic initialisation.
thread_local bool countArmed = false;
thread_local std::size_t countdown = 0;
thread_local std::size_t threshold = SIZE_MAX;
thread_local bool struck = false;

void* Allocate(std::size_t size) {
    if (countArmed) {
        if (countdown == 0) {
            countArmed = false;
            struck = true;
            throw std::bad_alloc();
        }
        --countdown;
    }
    if (size >= threshold) {
        struck = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace failing_allocation {

void FailAfter(std::size_t count) {
    countdown = count;
    countArmed = true;
    struck = false;
}

void FailFrom(std::size_t bytes) {
    threshold = bytes;
    struck = false;
}

void Stop() {
    countArmed = false;
    threshold = SIZE_MAX;
}

bool Struck() { return struck; }

}  // namespace failing_allocation

// Every form of new and delete that is not aligned goes through malloc and
// free, so that a sanitizer that watches both still sees them paired.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
