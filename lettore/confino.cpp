#include "confino.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The sanitizers' runtime forks a tracer, reads /proc and runs a
// symbolizer when it reports, which no filter of a reader would let it.
#if defined(__SANITIZE_ADDRESS__)
#define LETTORE_SANITIZZATO 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LETTORE_SANITIZZATO 1
#endif
#endif

namespace lettore {

namespace {

#ifdef LETTORE_SANITIZZATO
constexpr bool SANITIZZATO = true;
#else
constexpr bool SANITIZZATO = false;
#endif

// Landlock's rights by the version that brought them; the system's
// headers may be older than the kernel.
constexpr std::uint64_t FS_V1 = (1ULL << 13) - 1;   // execute .. make_sym
constexpr std::uint64_t FS_REFER = 1ULL << 13;      // version 2
constexpr std::uint64_t FS_TRUNCATE = 1ULL << 14;   // version 3
constexpr std::uint64_t FS_IOCTL_DEV = 1ULL << 15;  // version 5
constexpr std::uint64_t NET_TCP = 3;                // bind, connect: 4
constexpr std::uint64_t AMBITI = 3;  // abstract sockets, signals: 6
constexpr std::uint64_t LETTURA = (1ULL << 2) | (1ULL << 3);  // read file, dir

struct Regole {
  std::uint64_t fs;
  std::uint64_t net;
  std::uint64_t ambiti;
};

std::size_t misura_regole(int versione) {
  if (versione >= 6) return sizeof(Regole);
  if (versione >= 4) return offsetof(Regole, ambiti);
  return offsetof(Regole, net);
}

// Calls allowed whatever their arguments: memory, threads and their
// locks, time, signals to itself, reading what is already open.
const char *const SEMPRE[] = {
    "read",
    "readv",
    "pread64",
    "preadv",
    "preadv2",
    "lseek",
    "fstat",
    "close",
    "getdents64",
    "munmap",
    "mremap",
    "madvise",
    "brk",
    "futex",
    "set_robust_list",
    "rseq",
    "sched_yield",
    "sched_getaffinity",
    "getpid",
    "gettid",
    "clock_gettime",
    "clock_getres",
    "gettimeofday",
    "nanosleep",
    "clock_nanosleep",
    "getrandom",
    "sysinfo",
    "uname",
    "rt_sigaction",
    "rt_sigprocmask",
    "rt_sigreturn",
    "sigaltstack",
    "restart_syscall",
    "exit",
    "exit_group",
};

struct Filtro {
  scmp_filter_ctx ctx = nullptr;
  ~Filtro() {
    if (ctx) seccomp_release(ctx);
  }
};

// One argument's test: (argument & a) == b for SCMP_CMP_MASKED_EQ,
// argument == a for SCMP_CMP_EQ.
scmp_arg_cmp confronto(unsigned argomento, scmp_compare come, scmp_datum_t a,
                       scmp_datum_t b = 0) {
  return {argomento, come, a, b};
}

int regola(scmp_filter_ctx ctx, std::uint32_t azione, const char *nome,
           unsigned n = 0, const scmp_arg_cmp *confronti = nullptr) {
  const int numero = seccomp_syscall_resolve_name(nome);
  // A call this architecture does not have needs no rule.
  if (numero == __NR_SCMP_ERROR) return 0;
  return seccomp_rule_add_array(ctx, azione, numero, n, confronti);
}

// fcntl with the commands that handle descriptors and their flags only.
// An owner (F_SETOWN, F_SETOWN_EX), a signal (F_SETSIG) or O_ASYNC would
// have the kernel signal whatever process the reader names each time its
// pipe is read; a lease or a lock would hold back whoever opens its file.
int regole_fcntl(scmp_filter_ctx ctx) {
  int e = 0;
  for (int comando : {F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC}) {
    const scmp_arg_cmp c = confronto(1, SCMP_CMP_EQ, scmp_datum_t(comando));
    e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "fcntl", 1, &c);
  }
  const scmp_arg_cmp senza_segnali[] = {
      confronto(1, SCMP_CMP_EQ, F_SETFL),
      confronto(2, SCMP_CMP_MASKED_EQ, O_ASYNC, 0)};
  return e ? e : regola(ctx, SCMP_ACT_ALLOW, "fcntl", 2, senza_segnali);
}

// Opening read-only; where the file is, Landlock decides. Never O_PATH: a
// path descriptor is looked at by no Landlock rule, and its fstat would
// tell the size and owner of any file. O_TMPFILE carries O_DIRECTORY,
// which reading a folder needs too. openat2 hides its flags from a
// filter: told it does not exist, the reader opens step by step.
int regole_apertura(scmp_filter_ctx ctx) {
  const scmp_datum_t vietati = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND |
                               (O_TMPFILE & ~O_DIRECTORY) | O_PATH;
  const scmp_arg_cmp sola_lettura_at =
      confronto(2, SCMP_CMP_MASKED_EQ, vietati, 0);
  const scmp_arg_cmp sola_lettura =
      confronto(1, SCMP_CMP_MASKED_EQ, vietati, 0);
  int e = regola(ctx, SCMP_ACT_ALLOW, "openat", 1, &sola_lettura_at);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "open", 1, &sola_lettura);
  return e ? e : regola(ctx, SCMP_ACT_ERRNO(ENOSYS), "openat2");
}

int regole(scmp_filter_ctx ctx) {
  int e = 0;
  for (const char *nome : SEMPRE) e = e ? e : regola(ctx, SCMP_ACT_ALLOW, nome);
  // Writing only to the stream and to stderr.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    for (const char *nome : {"write", "writev"}) {
      const scmp_arg_cmp a = confronto(0, SCMP_CMP_EQ, scmp_datum_t(fd));
      e = e ? e : regola(ctx, SCMP_ACT_ALLOW, nome, 1, &a);
    }
  e = e ? e : regole_fcntl(ctx);
  e = e ? e : regole_apertura(ctx);
  // Looking at what is open, not at paths.
  const scmp_arg_cmp vuoto_at =
      confronto(3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH);
  const scmp_arg_cmp vuoto_statx =
      confronto(2, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "newfstatat", 1, &vuoto_at);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "statx", 1, &vuoto_statx);
  // Memory that is never made executable.
  const scmp_arg_cmp non_eseguibile =
      confronto(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "mmap", 1, &non_eseguibile);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "mprotect", 1, &non_eseguibile);
  // Threads, not processes. clone3 hides its flags from a filter: told it
  // does not exist, the C library falls back to clone.
  const scmp_arg_cmp filo =
      confronto(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "clone", 1, &filo);
  e = e ? e : regola(ctx, SCMP_ACT_ERRNO(ENOSYS), "clone3");
  // Limits read, never set; a signal only to itself (abort); a terminal
  // only asked whether it is one.
  const scmp_arg_cmp solo_lettura_limiti = confronto(2, SCMP_CMP_EQ, 0);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "prlimit64", 1, &solo_lettura_limiti);
  const scmp_arg_cmp se_stesso =
      confronto(0, SCMP_CMP_EQ, scmp_datum_t(getpid()));
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "tgkill", 1, &se_stesso);
  const scmp_arg_cmp terminale = confronto(1, SCMP_CMP_EQ, TCGETS);
  e = e ? e : regola(ctx, SCMP_ACT_ALLOW, "ioctl", 1, &terminale);
  return e;
}

// The capability sets as capget and capset take them, version 3: two
// words of each set.
struct Capacita {
  __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct dati[_LINUX_CAPABILITY_U32S_3]{};
};

bool leggi_capacita(Capacita &c) {
  return syscall(SYS_capget, &c.testa, c.dati) == 0;
}

bool nessuna(const Capacita &c) {
  for (const __user_cap_data_struct &d : c.dati)
    if (d.effective | d.permitted | d.inheritable) return false;
  return true;
}

// The bounding set emptied, every capability the running kernel knows
// (it answers EINVAL past its last), which takes CAP_SETPCAP in effect.
void svuota_limite(Capacita &c, std::string &motivo) {
  const int parola = CAP_SETPCAP / 32;
  const std::uint32_t bit = 1u << (CAP_SETPCAP % 32);
  if (c.dati[parola].permitted & bit) {
    c.dati[parola].effective |= bit;
    syscall(SYS_capset, &c.testa, c.dati);
  }
  for (int cap = 0; cap < 64 && prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0;
       ++cap)
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && motivo.empty())
      motivo = std::string("bounding set kept: ") + std::strerror(errno);
}

bool leggibile_sotto(int insieme, int cartella) {
  landlock_path_beneath_attr sotto{};
  sotto.allowed_access = LETTURA;
  sotto.parent_fd = cartella;
  return syscall(SYS_landlock_add_rule, insieme, LANDLOCK_RULE_PATH_BENEATH,
                 &sotto, 0) == 0;
}

}  // namespace

int confina_cartella(int cartella, std::string &motivo) {
  const long versione = syscall(SYS_landlock_create_ruleset, nullptr, 0,
                                LANDLOCK_CREATE_RULESET_VERSION);
  if (versione <= 0) {
    motivo = errno == ENOSYS       ? "the kernel has none"
             : errno == EOPNOTSUPP ? "turned off in this kernel"
                                   : std::strerror(errno);
    return 0;
  }
  const int v = static_cast<int>(versione);
  Regole r{};
  r.fs = FS_V1 | (v >= 2 ? FS_REFER : 0) | (v >= 3 ? FS_TRUNCATE : 0) |
         (v >= 5 ? FS_IOCTL_DEV : 0);
  r.net = v >= 4 ? NET_TCP : 0;
  r.ambiti = v >= 6 ? AMBITI : 0;
  const long insieme =
      syscall(SYS_landlock_create_ruleset, &r, misura_regole(v), 0);
  if (insieme < 0) {
    motivo = std::string("no rule set: ") + std::strerror(errno);
    return 0;
  }
  const int fd = static_cast<int>(insieme);
  bool fatto = cartella < 0 || leggibile_sotto(fd, cartella);
  if (!fatto)
    motivo = std::string("the folder cannot be named: ") + std::strerror(errno);
#ifdef LETTORE_SANITIZZATO
  // LeakSanitizer reads the process's own threads in /proc at exit.
  const int proprio = open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (proprio >= 0) leggibile_sotto(fd, proprio);
  if (proprio >= 0) close(proprio);
#endif
  if (fatto && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    motivo = std::string("no_new_privs: ") + std::strerror(errno);
    fatto = false;
  }
  if (fatto && syscall(SYS_landlock_restrict_self, fd, 0) != 0) {
    motivo = std::string("not set: ") + std::strerror(errno);
    fatto = false;
  }
  close(fd);
  return fatto ? v : 0;
}

int lascia_capacita(std::string &motivo) {
  Capacita c;
  if (!leggi_capacita(c)) {
    motivo = std::string("capget: ") + std::strerror(errno);
    return -1;
  }
  const bool aveva = !nessuna(c);
  // A process that holds none can gain none: no_new_privs is set and the
  // filter refuses exec. It keeps its bounding set, which it could not
  // drop anyway.
  if (aveva) svuota_limite(c, motivo);
  // Kernels before 4.3 have no ambient set (EINVAL): nothing to clear.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  Capacita vuote;
  if (syscall(SYS_capset, &vuote.testa, vuote.dati) != 0 && motivo.empty())
    motivo = std::string("capset: ") + std::strerror(errno);
  if (leggi_capacita(c) && !nessuna(c) && motivo.empty())
    motivo = "some are still held";
  if (!motivo.empty()) return -1;
  return aveva ? 1 : 0;
}

bool installa_filtro(std::string &motivo) {
  Filtro f;
  f.ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (!f.ctx) {
    motivo = "libseccomp cannot start";
    return false;
  }
  int e = regole(f.ctx);
  if (e == 0) e = seccomp_load(f.ctx);
  if (e != 0) {
    motivo = std::strerror(-e);
    return false;
  }
  return true;
}

void confina(int cartella, bool verboso) {
  std::string perche_capacita, perche_landlock, perche_filtro;
  const int capacita = lascia_capacita(perche_capacita);
  const int landlock = confina_cartella(cartella, perche_landlock);
#ifdef LETTORE_SANITIZZATO
  const bool filtro = false;
  perche_filtro = "the sanitizers' runtime needs more";
#else
  const bool filtro = installa_filtro(perche_filtro);
#endif
  if (!verboso) return;
  char riga_landlock[160], riga_capacita[160], riga_filtro[160];
  if (landlock > 0)
    std::snprintf(riga_landlock, sizeof riga_landlock, "Landlock on (ABI %d%s)",
                  landlock,
                  SANITIZZATO ? ", and /proc/self for the sanitizers" : "");
  else
    std::snprintf(riga_landlock, sizeof riga_landlock,
                  "Landlock not available (%s)", perche_landlock.c_str());
  if (capacita >= 0)
    std::snprintf(riga_capacita, sizeof riga_capacita, "%s",
                  capacita > 0 ? "capabilities dropped" : "no capabilities");
  else
    std::snprintf(riga_capacita, sizeof riga_capacita,
                  "capabilities not all dropped (%s)", perche_capacita.c_str());
  if (filtro)
    std::snprintf(riga_filtro, sizeof riga_filtro, "seccomp on");
  else
    std::snprintf(riga_filtro, sizeof riga_filtro, "seccomp off (%s)",
                  perche_filtro.c_str());
  std::fprintf(stderr, "sandbox: %s; %s; %s\n", riga_landlock, riga_capacita,
               riga_filtro);
}

}  // namespace lettore
