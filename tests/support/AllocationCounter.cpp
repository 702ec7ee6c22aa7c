#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KZV_SANITIZER_ALLOCATOR 1

// From the sanitizer runtimes' allocator interface, which GCC installs no header for.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, size_t),
                                                          void (*onFree) (const volatile void*));
#else
#define KZV_SANITIZER_ALLOCATOR 0

// The program's own malloc family interposes glibc's and forwards to its internal entry
// points, so every allocation of every library the test program uses is seen.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0;
thread_local long deallocationCount = 0;

void countAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void countDeallocation (const volatile void* pointer) noexcept
{
    if (pointer != nullptr && counting)
        ++deallocationCount;
}
} // namespace

#if KZV_SANITIZER_ALLOCATOR
// A sanitizer runtime owns malloc and operator new and checks every block; interposing them
// would hand it blocks it never saw. Its hooks see every allocation and release instead (a
// realloc that moves counts as both).
namespace
{
void onAllocation (const volatile void*, size_t)
{
    countAllocation();
}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, countDeallocation);
} // namespace
#else
// Exported whatever the build's default visibility: the shared libraries' calls (operator new
// in the C++ runtime among them) reach these only through the dynamic symbol table. GCC keeps
// the visibility of the C library's declarations; clang gives the definitions the default
// (hidden), so without this only the program's own calls were counted.
#define KZV_INTERPOSED __attribute__ ((visibility ("default")))

extern "C"
{
KZV_INTERPOSED void* malloc (size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

KZV_INTERPOSED void* calloc (size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

KZV_INTERPOSED void* realloc (void* pointer, size_t size)
{
    countAllocation();
    return __libc_realloc (pointer, size);
}

KZV_INTERPOSED void* memalign (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

KZV_INTERPOSED void* aligned_alloc (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

KZV_INTERPOSED int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    countAllocation();
    void* pointer = __libc_memalign (alignment, size);

    if (pointer == nullptr)
        return ENOMEM;

    *result = pointer;
    return 0;
}

KZV_INTERPOSED void free (void* pointer)
{
    countDeallocation (pointer);
    __libc_free (pointer);
}
}
#endif

ScopedAllocationCount::ScopedAllocationCount()
{
    allocationCount = 0;
    deallocationCount = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = false;
}

long ScopedAllocationCount::allocations() const
{
    return allocationCount;
}

long ScopedAllocationCount::deallocations() const
{
    return deallocationCount;
}
