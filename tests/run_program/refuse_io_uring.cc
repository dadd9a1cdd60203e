/*
 * Installs a seccomp filter on the calling process, then attempts a real io_uring_setup to see
 * whether it is refused. Only that attempt decides the result, so a filter that could not be
 * installed does no harm where the system already refuses. Everything lives on the stack, with no
 * allocation.
 */
#include "tests/run_program/refuse_io_uring.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/io_uring.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned kArch = AUDIT_ARCH_ARM;
#elif defined(__i386__)
constexpr unsigned kArch = AUDIT_ARCH_I386;
#else
// No filter for a processor not named here: io_uring must be refused there
// already.
constexpr unsigned kArch = 0;
#endif

bool installFilter() noexcept {
  if (kArch == 0) return false;
  // Jump operands count instructions to skip: a matching architecture skips the first ALLOW, any
  // other falls into it, since call numbers differ between architectures. Then io_uring_setup
  // falls into the EPERM return, and other calls skip it.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without it, only a privileged process may install a filter.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool ioUringRefused() noexcept {
  io_uring_params params{};
  const long fd = ::syscall(__NR_io_uring_setup, 1, &params);
  if (fd >= 0) {
    ::close(static_cast<int>(fd));
    return false;
  }
  // Any other error, such as EMFILE, does not prove a refusal, so it counts as not refused.
  return errno == EPERM || errno == ENOSYS;
}

}  // namespace

bool refuseIoUring() noexcept {
  installFilter();
  return ioUringRefused();
}
