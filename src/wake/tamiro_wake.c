/* tamiro-wake: holds the one timer that wakes a sleeping computer for Tamiro's next alarm, and
 * nothing else. It carries the file capability cap_wake_alarm+ep, so it is kept as small and as
 * strict as it can be: one input, one job, every other capability given up at its first lines.
 *
 * Input, on standard input, one request a line, each line ending in "\n":
 *   a number of 1 to 12 digits without a leading zero: set the wake at that moment, in whole
 *     seconds since 1970-01-01 00:00:00 UTC (the wall clock's own count, free of time zones);
 *   "0" or an empty line: no wake.
 *   Anything else (signs, blanks, "\r", letters, more than 12 digits) is refused and changes
 *   nothing.
 * Output, on standard output, one line a request:
 *   "ok <seconds>" or "ok none" once done;
 *   "error bad-line"     the line was refused;
 *   "error permission"   the system gives this process no wake timer (no CAP_WAKE_ALARM);
 *   "error unsupported"  the machine has no clock that can wake it;
 *   "error clock"        the clock refused the moment.
 * It takes no argument, reads no file and no environment, and ends, its timer with it, when its
 * input closes or the program that started it ends.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

enum { kMaxDigits = 12 };

static void Answer(const char* text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(1); /* nobody listens any more */
    text += written;
    length -= (size_t)written;
  }
}

/* Keeps CAP_WAKE_ALARM where it was given and gives up everything else, for good. */
static void GiveUpPrivileges(void) {
  /* The program that started us ends: so do we, with our timer. */
  prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  /* Nothing inherited but the three standard descriptors. */
  syscall(SYS_close_range, 3U, ~0U, 0U);
  /* The bounding set can be narrowed only by a process holding CAP_SETPCAP (root); without it the
   * set stays, but no new privileges below make it unreachable all the same. */
  for (int cap = 0; cap <= 63 && prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
    if (cap != CAP_WAKE_ALARM) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);

  struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  struct __user_cap_data_struct data[2];
  memset(data, 0, sizeof data);
  int wake = 0;
  if (syscall(SYS_capget, &header, data) == 0)
    wake = (data[CAP_TO_INDEX(CAP_WAKE_ALARM)].permitted & CAP_TO_MASK(CAP_WAKE_ALARM)) != 0;
  memset(data, 0, sizeof data);
  if (wake) {
    data[CAP_TO_INDEX(CAP_WAKE_ALARM)].permitted = CAP_TO_MASK(CAP_WAKE_ALARM);
    data[CAP_TO_INDEX(CAP_WAKE_ALARM)].effective = CAP_TO_MASK(CAP_WAKE_ALARM);
  }
  header.pid = 0;
  /* Lowering the sets never fails; should it, we would rather not run at all. */
  if (syscall(SYS_capset, &header, data) != 0) _exit(1);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(1);
}

/* The line's moment: 1 and more, 0 for none, -1 when refused. */
static int64_t ParseLine(const char* line, size_t length) {
  if (length == 0 || (length == 1 && line[0] == '0')) return 0;
  if (length > kMaxDigits || line[0] == '0') return -1;
  int64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    value = value * 10 + (line[i] - '0');
  }
  return value;
}

/* Answers one request: sets, moves or removes the wake. */
static void Serve(int* timer, const char* refusal, int64_t moment) {
  if (moment < 0) {
    Answer("error bad-line\n");
  } else if (refusal) {
    Answer(refusal);
  } else if (moment == 0) {
    /* A fresh timer rather than a disarmed one: the kernel goes on reporting a disarmed alarm
     * timer's old moment (timerfd_gettime, fdinfo), and no one should read a wake that is not. */
    int fresh = timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC);
    if (fresh < 0) {
      Answer("error clock\n");
    } else {
      close(*timer);
      *timer = fresh;
      Answer("ok none\n");
    }
  } else {
    struct itimerspec wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.it_value.tv_sec = (time_t)moment;
    if (timerfd_settime(*timer, TFD_TIMER_ABSTIME, &wanted, NULL) != 0) {
      Answer("error clock\n");
    } else {
      char text[32];
      int at = (int)sizeof text;
      text[--at] = '\0';
      text[--at] = '\n';
      do text[--at] = (char)('0' + moment % 10); while ((moment /= 10) > 0);
      text[--at] = ' ';
      memcpy(text + at - 2, "ok", 2);
      Answer(text + at - 2);
    }
  }
}

int main(int argc, char** argv) {
  (void)argv;
  GiveUpPrivileges();
  if (argc > 1) {
    Answer("error usage\n");
    return 2;
  }
  int timer = timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC);
  const char* refusal = NULL;
  if (timer < 0) refusal = errno == EPERM ? "error permission\n" : "error unsupported\n";

  /* What has come in and is not yet answered: room for one whole request and more. A buffer
   * filled without a line end holds an overlong line, dropped up to its end. */
  char input[4 * (kMaxDigits + 1)];
  size_t length = 0;
  int overlong = 0;
  for (;;) {
    if (length == sizeof input) {
      overlong = 1;
      length = 0;
    }
    ssize_t got = read(STDIN_FILENO, input + length, sizeof input - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0; /* the input closed: the timer goes with us */
    length += (size_t)got;
    const char* end;
    while ((end = memchr(input, '\n', length)) != NULL) {
      size_t lineLength = (size_t)(end - input);
      int64_t moment = overlong ? -1 : ParseLine(input, lineLength);
      overlong = 0;
      length -= lineLength + 1;
      memmove(input, end + 1, length);
      Serve(&timer, refusal, moment);
    }
  }
}
