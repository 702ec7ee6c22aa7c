/*
 * Makes system calls that start a process or a program fail, and records the trapped ones. The
 * seccomp filter raises SIGSYS in place of a trapped call; the handler counts it, stores its
 * number and sets its result, and the query functions read that record later. Creating threads
 * through clone still works. The filter stays for the life of the process.
 */
#include "tests/support/ProcessStartTrap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace
{
#if defined(__x86_64__)
constexpr unsigned int nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int nativeArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "The trap knows the system calls of x86-64 and AArch64 only"
#endif

// Call numbers beyond the first 32 are counted but not stored. The record is atomic because the
// handler may run on several threads at once.
constexpr int recordedCalls = 32;
std::atomic<int> attemptCount { 0 };
std::atomic<long> calls[recordedCalls];

// Runs on the thread that made the call, which then returns what the handler leaves in the
// result register.
void onTrapped (int, siginfo_t* info, void* context)
{
    // Each trapped call gets an index of its own, so threads do not write to the same slot.
    const int index = attemptCount.fetch_add (1);

    if (index < recordedCalls)
        calls[index] = info->si_syscall;

    auto& machine = static_cast<ucontext_t*> (context)->uc_mcontext;
#if defined(__x86_64__)
    // The kernel reports errors as negative numbers in this register; the C library turns this one
    // into -1 with errno set to EPERM.
    machine.gregs[REG_RAX] = -EPERM;
#else
    machine.regs[0] = (unsigned long long) -EPERM;
#endif
}

sock_filter load (std::size_t offset)
{
    return BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (unsigned int) offset);
}

// The skips count instructions after this one: (1, 0) passes over one on a match and none
// otherwise.
sock_filter jumpIfEqual (unsigned int value, unsigned char skipIfTrue, unsigned char skipIfFalse)
{
    return BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, value, skipIfTrue, skipIfFalse);
}

sock_filter answer (unsigned int action)
{
    return BPF_STMT (BPF_RET | BPF_K, action);
}

std::vector<sock_filter> filterProgram()
{
    std::vector<sock_filter> program;

    // Another system call interface than the native one (32-bit calls) is trapped whole.
    program.push_back (load (offsetof (seccomp_data, arch)));
    program.push_back (jumpIfEqual (nativeArchitecture, 1, 0));
    program.push_back (answer (SECCOMP_RET_TRAP));
    program.push_back (load (offsetof (seccomp_data, nr)));
#if defined(__x86_64__)
    // x32 calls report the same architecture as native ones and differ by this bit, so the
    // comparisons below would miss them.
    program.push_back (BPF_JUMP (BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
    program.push_back (answer (SECCOMP_RET_TRAP));
#endif

    program.push_back (jumpIfEqual (__NR_clone3, 0, 1));
    // clone3 keeps its flags in memory, which a filter cannot read. ENOSYS makes the C library
    // fall back to clone, whose flags are checked next.
    program.push_back (answer (SECCOMP_RET_ERRNO | ENOSYS));

    // clone's first argument holds its flags (their low half is all CLONE_THREAD needs).
    program.push_back (jumpIfEqual (__NR_clone, 0, 4));
    // This load replaces the call number, so both outcomes must answer here. Other calls skip
    // these four instructions with their number still loaded.
    program.push_back (load (offsetof (seccomp_data, args[0])));
    program.push_back (BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1));
    program.push_back (answer (SECCOMP_RET_ALLOW));
    program.push_back (answer (SECCOMP_RET_TRAP));

    for (const long call : {
#ifdef __NR_fork
             (long) __NR_fork,
#endif
#ifdef __NR_vfork
             (long) __NR_vfork,
#endif
             (long) __NR_execve, (long) __NR_execveat })
    {
        program.push_back (jumpIfEqual ((unsigned int) call, 0, 1));
        program.push_back (answer (SECCOMP_RET_TRAP));
    }

    program.push_back (answer (SECCOMP_RET_ALLOW));
    return program;
}

const char* nameOf (long call)
{
#ifdef __NR_fork
    if (call == __NR_fork)
        return "fork";
#endif
#ifdef __NR_vfork
    if (call == __NR_vfork)
        return "vfork";
#endif
    if (call == __NR_clone)
        return "clone";

    if (call == __NR_execve)
        return "execve";

    if (call == __NR_execveat)
        return "execveat";

    return nullptr;
}
} // namespace

namespace processstarttrap
{
bool install()
{
    struct sigaction action
    {};
    action.sa_sigaction = onTrapped;
    action.sa_flags = SA_SIGINFO;
    sigemptyset (&action.sa_mask);

    // The handler comes before the filter, since an unhandled SIGSYS ends the process. Giving up
    // new privileges lets an unprivileged process install a filter.
    if (sigaction (SIGSYS, &action, nullptr) != 0 || prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;

    auto program = filterProgram();
    sock_fprog filter { (unsigned short) program.size(), program.data() };
    // TSYNC puts the filter on every existing thread too. It can fail with a positive thread id,
    // so only 0 means success.
    return syscall (__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) == 0;
}

int attempts()
{
    return attemptCount.load();
}

std::string describe()
{
    std::string names;

    // After 40 attempts this lists the first 32.
    for (int i = 0; i < std::min (attempts(), recordedCalls); ++i)
    {
        const auto call = calls[i].load();
        const auto* name = nameOf (call);
        names += (names.empty() ? "" : ", ") + (name != nullptr ? std::string (name) : "call " + std::to_string (call));
    }

    return names;
}
} // namespace processstarttrap
