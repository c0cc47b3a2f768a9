#include "platform/confine/Confinement.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

#include "platform/system/Exceptions.h"
#include "platform/system/SystemErrors.h"

namespace vcl {

namespace {

[[noreturn]] void Refused(const char* what, int err) {
  throw EOSError(std::string("The decoder could not be confined: ") + what + ": " +
                     TrimSystemMessage(SysErrorMessage(ErrnoToSystemCode(err))),
                 ErrnoToSystemCode(err));
}

void SetLimit(int resource, rlim_t soft, rlim_t hard, const char* what) {
  const rlimit limit{soft, hard};
  if (::setrlimit(resource, &limit) != 0) Refused(what, errno);
}

// ---- Paths (Landlock) -----------------------------------------------------

// The file-system rights of each Landlock version, as the kernel documents
// them: version 1 bits 0-12, 2 adds linking across folders, 3 truncating,
// 5 device ioctls. A ruleset may name only rights its kernel knows.
constexpr std::uint64_t RightsOfVersion1 = (std::uint64_t{1} << 13) - 1;
constexpr std::uint64_t Refer = std::uint64_t{1} << 13;
constexpr std::uint64_t Truncate = std::uint64_t{1} << 14;
constexpr std::uint64_t IoctlDevice = std::uint64_t{1} << 15;
constexpr std::uint64_t ReadRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

int LandlockVersion() {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return version > 0 ? static_cast<int>(version) : 0;
}

std::uint64_t HandledRights(int version) {
  std::uint64_t rights = RightsOfVersion1;
  if (version >= 2) rights |= Refer;
  if (version >= 3) rights |= Truncate;
  if (version >= 5) rights |= IoctlDevice;
  return rights;
}

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Everything the file system offers is refused but reading beneath the folders.
void RestrictPaths(const std::vector<std::string>& folders, int version) {
  landlock_ruleset_attr attributes{};
  attributes.handled_access_fs = HandledRights(version);
  TFd ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0)));
  if (ruleset.Get() < 0) Refused("path rules", errno);
  for (const std::string& folder : folders) {
    TFd beneath(::open(folder.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY));
    if (beneath.Get() < 0) continue;  // a folder the system does not have holds no fonts
    landlock_path_beneath_attr rule{};
    rule.allowed_access = ReadRights;
    rule.parent_fd = beneath.Get();
    if (::syscall(SYS_landlock_add_rule, ruleset.Get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
      Refused("path rules", errno);
  }
  if (::syscall(SYS_landlock_restrict_self, ruleset.Get(), 0) != 0) Refused("path rules", errno);
}

// ---- System calls (seccomp) -----------------------------------------------

struct TFilterDeleter {
  void operator()(void* filter) const { seccomp_release(filter); }
};
using TFilter = std::unique_ptr<void, TFilterDeleter>;

// What decoding, drawing and answering need once everything is loaded: memory,
// the descriptors already held (messages, sealed memory), time, threads and
// the events between them, its own timers, pipes to itself (the address
// sanitizer tests whether memory can be read by writing it into one), and ending.
constexpr int Computing[] = {
    SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64),
    SCMP_SYS(pwrite64), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(fcntl),
    SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise),
    SCMP_SYS(brk), SCMP_SYS(memfd_create), SCMP_SYS(ftruncate), SCMP_SYS(fallocate),
    SCMP_SYS(sendmsg), SCMP_SYS(recvmsg), SCMP_SYS(exit), SCMP_SYS(exit_group),
    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(sigaltstack),
    SCMP_SYS(futex), SCMP_SYS(getrandom), SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres),
    SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(gettimeofday), SCMP_SYS(getpid),
    SCMP_SYS(gettid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid), SCMP_SYS(getegid),
    SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(getrlimit), SCMP_SYS(prlimit64),
    SCMP_SYS(getrusage), SCMP_SYS(sysinfo), SCMP_SYS(uname), SCMP_SYS(restart_syscall),
    SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(eventfd2), SCMP_SYS(poll), SCMP_SYS(ppoll),
    SCMP_SYS(setitimer), SCMP_SYS(getitimer), SCMP_SYS(alarm), SCMP_SYS(pipe), SCMP_SYS(pipe2),
};

// What reading font files needs besides opening them: the font library looks
// at folders, file names and file systems.
constexpr int ReadingFonts[] = {
    SCMP_SYS(getdents64), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(access),
    SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(newfstatat), SCMP_SYS(statx),
    SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(statfs), SCMP_SYS(fstatfs), SCMP_SYS(fadvise64),
    SCMP_SYS(getcwd),
};

// What starting confined children needs: making and reaping them, watching
// them through process descriptors, and the calls that confine a process.
constexpr int StartingDecoders[] = {
    SCMP_SYS(clone), SCMP_SYS(wait4), SCMP_SYS(waitid), SCMP_SYS(pidfd_open),
    SCMP_SYS(pidfd_send_signal),
    SCMP_SYS(seccomp), SCMP_SYS(landlock_create_ruleset), SCMP_SYS(landlock_add_rule),
    SCMP_SYS(landlock_restrict_self), SCMP_SYS(setrlimit), SCMP_SYS(getppid),
};

// Flags of an open that writes, makes or changes a file. O_TMPFILE carries
// O_DIRECTORY's bit too, which a folder opened for reading has: its own bit alone.
constexpr scmp_datum_t TemporaryFile = O_TMPFILE & ~O_DIRECTORY;
constexpr scmp_datum_t WritingOpen = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | TemporaryFile;

void Add(scmp_filter_ctx filter, std::uint32_t action, int call, unsigned count = 0,
         const scmp_arg_cmp* condition = nullptr) {
  const int result = count ? seccomp_rule_add_array(filter, action, call, count, condition)
                           : seccomp_rule_add(filter, action, call, 0);
  if (result != 0) Refused("system-call filter", -result);
}

void AllowSystemCalls(bool openReadOnly, bool startsDecoders) {
  TFilter filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
  if (!filter) Refused("system-call filter", ENOMEM);
  scmp_filter_ctx f = filter.get();
  // Every thread, including those a library started before.
  if (int r = seccomp_attr_set(f, SCMP_FLTATR_CTL_TSYNC, 1); r != 0) Refused("system-call filter", -r);
  for (int call : Computing) Add(f, SCMP_ACT_ALLOW, call);
  // Threads (Qt converts large images on a pool of them), but no new
  // process: clone only with the flag that makes a thread. clone3 takes its
  // flags in memory a filter cannot read; refused as unknown, the C library
  // falls back to clone.
  Add(f, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
  // Whether a descriptor is a terminal (the sanitizers ask before they
  // colour a report); no other request of a device.
  const scmp_arg_cmp terminalQuery = SCMP_A1(SCMP_CMP_EQ, TCGETS);
  Add(f, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1, &terminalQuery);
  // A thread's name, which Qt gives the threads of its pool.
  const scmp_arg_cmp naming = SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME);
  Add(f, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, &naming);
  if (!startsDecoders) {
    const scmp_arg_cmp thread = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD);
    Add(f, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1, &thread);
  }
  if (startsDecoders) {
    for (int call : StartingDecoders) Add(f, SCMP_ACT_ALLOW, call);
    // Only the flag that confining a child sets, and the looks that go with it.
    for (scmp_datum_t option : {scmp_datum_t{PR_SET_NO_NEW_PRIVS}, scmp_datum_t{PR_GET_NO_NEW_PRIVS},
                                scmp_datum_t{PR_GET_SECCOMP}}) {
      const scmp_arg_cmp which = SCMP_A0(SCMP_CMP_EQ, option);
      Add(f, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, &which);
    }
  }
  // Looking at paths only where fonts are read; elsewhere a look is refused
  // (Qt's image reader looks for its plug-ins), but for the stat of a
  // descriptor the process holds.
  if (openReadOnly) {
    for (int call : ReadingFonts) Add(f, SCMP_ACT_ALLOW, call);
  } else {
    const scmp_arg_cmp ownDescriptor = SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH);
    const scmp_arg_cmp path = SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0);
    Add(f, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1, &ownDescriptor);
    Add(f, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(newfstatat), 1, &path);
    for (int call : ReadingFonts)
      if (call != SCMP_SYS(newfstatat)) Add(f, SCMP_ACT_ERRNO(EACCES), call);
  }
  // Signalling its own threads only, as abort() does; a process that starts
  // children cannot name them here, and each child names itself in its own
  // filter.
  if (startsDecoders) {
    Add(f, SCMP_ACT_ALLOW, SCMP_SYS(tgkill));
  } else {
    const scmp_arg_cmp self = SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()));
    Add(f, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, &self);
  }
  // Opening and sockets are refused, not fatal: libraries try them in passing
  // (plug-in folders, the sanitizers' reports) and cope with a refusal.
  const std::uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
  if (openReadOnly) {
    const scmp_arg_cmp readOnly = SCMP_A2(SCMP_CMP_MASKED_EQ, WritingOpen, 0);
    Add(f, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, &readOnly);
    for (scmp_datum_t flag : {scmp_datum_t{O_WRONLY}, scmp_datum_t{O_RDWR}, scmp_datum_t{O_CREAT},
                              scmp_datum_t{O_TRUNC}, scmp_datum_t{O_APPEND}, TemporaryFile}) {
      const scmp_arg_cmp writing = SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag);
      Add(f, refuse, SCMP_SYS(openat), 1, &writing);
    }
  } else {
    Add(f, refuse, SCMP_SYS(openat));
  }
  for (int call : {SCMP_SYS(open), SCMP_SYS(creat), SCMP_SYS(openat2), SCMP_SYS(socket), SCMP_SYS(socketpair)})
    Add(f, refuse, call);
  if (int r = seccomp_load(f); r != 0) Refused("system-call filter", -r);
}

}  // namespace

bool PathRestrictionAvailable() { return LandlockVersion() > 0; }

void Confine(const TConfinement& confinement) {
  if (confinement.AddressSpaceBytes)
    SetLimit(RLIMIT_AS, confinement.AddressSpaceBytes, confinement.AddressSpaceBytes, "memory limit");
  if (confinement.ProcessorSeconds)
    SetLimit(RLIMIT_CPU, confinement.ProcessorSeconds, confinement.ProcessorSeconds + 1, "time limit");
  // Nothing it runs can gain privileges: no set-user-id program, no file
  // capability. Required for the rules below without privileges of its own.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Refused("no new privileges", errno);
  const int landlock = LandlockVersion();
  // Paths are restricted wherever the kernel can, also for a process that
  // opens nothing: a second wall behind the refused opens.
  if (landlock > 0) RestrictPaths(confinement.ReadOnlyFolders, landlock);
  AllowSystemCalls(!confinement.ReadOnlyFolders.empty() && landlock > 0, confinement.MayStartDecoders);
}

}  // namespace vcl
