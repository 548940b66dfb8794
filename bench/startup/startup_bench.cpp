// Start-up of the real program against a bare Qt window built beside it: the time from exec
// to the first map of the main window (and the processor time spent by then), and the
// resident memory once it stands, on an X server the bench starts itself. The two programs take turns, each start with a fresh home,
// XDG folders and session bus, and the medians are compared.
//
// Usage: tamiro_startup_bench [--runs N] [--program PATH] [--bare PATH] [--settle MS]
//                             [--wm] [--tray] [--text]
//   --program  the program to measure (default: the one of this build; give the installed
//              /usr/bin/tamiro to measure the package)
//   --settle   how long after the map the resident memory is read (default 1000 ms)
//   --wm       run openbox, so the window is framed and the frame's width is asked
//   --tray     run trayer, so both tray icons are docked
//   --text     a third series: the bare window with one line of Chinese text in the
//              program's faces, the floor of any window that shows text
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int runs = 15;
  std::string program = TAMIRO_PROGRAM;
  std::string bare = TAMIRO_BARE_WINDOW;
  int settleMs = 1000;
  bool windowManager = false;
  bool tray = false;
  bool text = false;
};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// A process of the bench's own, ended by its id: SIGTERM, then SIGKILL if it lingers.
class Child {
 public:
  // extraFd: a descriptor handed to the child as descriptor 3 (Xvfb's -displayfd and the
  // bus's --print-address write there).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd = {},
        int extraFd = -1) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) Fail("fork");
    if (pid_ == 0) {
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      if (extraFd >= 0) dup2(extraFd, 3);
      execve(args[0], args.data(), vars.data());
      _exit(127);
    }
  }
  ~Child() { End(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }
  bool Running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  Clock::time_point started_;
};

// Reads one line a child writes to descriptor 3, waiting up to ten seconds.
std::string LineFrom(int fd) {
  std::string line;
  auto until = Clock::now() + std::chrono::seconds(10);
  char c;
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  Fail("no answer on descriptor 3");
}

std::string Which(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return std::string(dir) + tool;
  Fail(std::string(tool) + " is not installed");
}

std::vector<std::string> BaseEnv(const fs::path& home, const std::string& display) {
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
  return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "LANG=C.UTF-8", "DISPLAY=" + display,
          "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_DATA_HOME=" + (home / ".local/share").string(),
          "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
          "QT_QPA_PLATFORM=xcb"};
}

// The bench's own X connection: it hears of every new top-level window and of its map.
class Watcher {
 public:
  explicit Watcher(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) Fail("cannot reach the X server " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    wmClass_ = Atom("WM_CLASS");
  }
  ~Watcher() { xcb_disconnect(c_); }

  // The moment the child's main window (a top-level window with a class, at least 100 pixels
  // wide: not a tray icon, not a frame) was first seen mapped.
  std::optional<Clock::time_point> WaitForMainWindow(Child& child, std::chrono::seconds limit) {
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
        auto seen = Clock::now();
        uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
          auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
          if (created->override_redirect) continue;
          // Its own map reaches us also once a window manager has put it into a frame.
          uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
          xcb_change_window_attributes(c_, created->window, XCB_CW_EVENT_MASK, &mask);
          xcb_flush(c_);
          if (IsMapped(created->window) && IsMainWindow(created->window)) return Clock::now();
        } else if (type == XCB_MAP_NOTIFY) {
          auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
          if (IsMainWindow(mapped->window)) return seen;
        }
      }
      if (xcb_connection_has_error(c_)) Fail("lost the X server");
      if (!child.Running()) return std::nullopt;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&p, 1, 50);
    }
    return std::nullopt;
  }

  // Drops what earlier starts left in the queue.
  void Drain() {
    SyncWithServer();
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) free(event);
  }

 private:
  void SyncWithServer() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
  bool IsMapped(xcb_window_t w) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr), &free);
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
  }
  bool IsMainWindow(xcb_window_t w) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr), &free);
    if (!geometry || geometry->width < 100) return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> cls(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, wmClass_, XCB_ATOM_STRING, 0, 64), nullptr), &free);
    return cls && xcb_get_property_value_length(cls.get()) > 0;
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  xcb_atom_t wmClass_;
};

// The processor time all threads of the process have had, from the scheduler's own count (in
// ns): unlike the wall time it does not grow when other work on the machine takes turns.
double CpuMs(pid_t pid) {
  double total = 0;
  std::error_code ignored;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream schedstat(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (schedstat >> ns) total += static_cast<double>(ns) / 1e6;
  }
  return total;
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Sample {
  double mapMs;
  double cpuMs;  // until the map was seen
  double residentMiB;
};

class Bench {
 public:
  explicit Bench(const Options& options) : options_(options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) Fail("pipe");
    xvfb_ = std::make_unique<Child>(std::vector<std::string>{Which("Xvfb"), "-displayfd", "3", "-nolisten", "tcp",
                                                             "-noreset", "-screen", "0", "1920x1080x24"},
                                    std::vector<std::string>{"PATH=/usr/bin:/bin"}, fs::path{}, pipeFds[1]);
    close(pipeFds[1]);
    display_ = ":" + LineFrom(pipeFds[0]);
    close(pipeFds[0]);
    watcher_ = std::make_unique<Watcher>(display_);
    std::vector<std::string> env = BaseEnv(root_ / "desk", display_);
    if (options_.windowManager) desk_.push_back(std::make_unique<Child>(std::vector<std::string>{Which("openbox")}, env));
    if (options_.tray)
      desk_.push_back(std::make_unique<Child>(
          std::vector<std::string>{Which("trayer"), "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                   "--height", "32"},
          env));
    std::this_thread::sleep_for(std::chrono::milliseconds(desk_.empty() ? 0 : 1500));
  }
  ~Bench() {
    desk_.clear();
    watcher_.reset();
    xvfb_.reset();
  }

  Sample Start(const std::vector<std::string>& command) {
    fs::path home = root_ / ("home" + std::to_string(++starts_));
    std::vector<std::string> env = BaseEnv(home, display_);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) Fail("pipe");
    Child bus({Which("dbus-daemon"), "--session", "--nofork", "--print-address=3"}, env, home, pipeFds[1]);
    close(pipeFds[1]);
    std::string address = LineFrom(pipeFds[0]);
    close(pipeFds[0]);
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    watcher_->Drain();
    Child child(command, env, home);
    std::optional<Clock::time_point> mapped = watcher_->WaitForMainWindow(child, std::chrono::seconds(30));
    if (!mapped) Fail(command[0] + " showed no window");
    double cpu = CpuMs(child.Pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.settleMs));
    Sample sample{std::chrono::duration<double, std::milli>(*mapped - child.Started()).count(), cpu,
                  static_cast<double>(ResidentKiB(child.Pid())) / 1024.0};
    child.End();
    bus.End();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return sample;
  }

 private:
  Options options_;
  // Removed after the destructor has ended the desk's programs.
  TempFolder folder_{"tamiro_startup"};
  fs::path root_ = folder_.Path();
  std::string display_;
  std::unique_ptr<Child> xvfb_;
  std::unique_ptr<Watcher> watcher_;
  std::vector<std::unique_ptr<Child>> desk_;
  int starts_ = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const char* name, const std::vector<Sample>& samples) {
  std::vector<double> map, cpu, resident;
  for (const Sample& s : samples) map.push_back(s.mapMs), cpu.push_back(s.cpuMs), resident.push_back(s.residentMiB);
  std::printf("%-8s map %7.1f ms median (%.1f – %.1f), processor %6.1f ms, resident %6.1f MiB median (%.1f – %.1f)\n",
              name, Median(map), *std::min_element(map.begin(), map.end()), *std::max_element(map.begin(), map.end()),
              Median(cpu), Median(resident), *std::min_element(resident.begin(), resident.end()),
              *std::max_element(resident.begin(), resident.end()));
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--runs") o.runs = std::stoi(value());
    else if (a == "--program") o.program = value();
    else if (a == "--bare") o.bare = value();
    else if (a == "--settle") o.settleMs = std::stoi(value());
    else if (a == "--wm") o.windowManager = true;
    else if (a == "--tray") o.tray = true;
    else if (a == "--text") o.text = true;
    else Fail("unknown option " + a);
  }
  if (o.runs < 1) Fail("--runs must be at least 1");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = Parse(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    Bench bench(options);
    std::printf("program: %s\nbare:    %s%s\n%d runs each, interleaved%s%s\n", options.program.c_str(),
                options.bare.c_str(), options.text ? " (and with --text)" : "", options.runs,
                options.windowManager ? ", openbox" : "", options.tray ? ", trayer" : "");
    // The series, each a command; one start of each first, so all meet a warm page cache.
    std::vector<std::vector<std::string>> commands = {{options.bare}, {options.program}};
    if (options.text) commands.push_back({options.bare, "--text"});
    for (const auto& command : commands) bench.Start(command);
    std::vector<std::vector<Sample>> series(commands.size());
    for (int i = 0; i < options.runs; ++i) {
      // Turn about, so a drift of the machine's load weighs on all alike.
      for (size_t k = 0; k < commands.size(); ++k) {
        size_t which = i % 2 == 0 ? k : commands.size() - 1 - k;
        series[which].push_back(bench.Start(commands[which]));
      }
      std::fprintf(stderr, "run %d:", i + 1);
      for (const auto& s : series) std::fprintf(stderr, " %.1f ms %.1f MiB;", s.back().mapMs, s.back().residentMiB);
      std::fprintf(stderr, "\n");
    }
    const std::vector<Sample>& bare = series[0];
    const std::vector<Sample>& program = series[1];
    Report("bare", bare);
    Report("program", program);
    if (options.text) Report("text", series[2]);
    auto ratio = [](const std::vector<Sample>& a, const std::vector<Sample>& b, double Sample::*field) {
      std::vector<double> x, y;
      for (const Sample& s : a) x.push_back(s.*field);
      for (const Sample& s : b) y.push_back(s.*field);
      return Median(x) / Median(y);
    };
    std::printf("program ÷ bare: map %.2f ×, processor %.2f ×, resident %.2f ×\n", ratio(program, bare, &Sample::mapMs),
                ratio(program, bare, &Sample::cpuMs), ratio(program, bare, &Sample::residentMiB));
    if (options.text)
      std::printf("program ÷ text: map %.2f ×, processor %.2f ×, resident %.2f ×\n",
                  ratio(program, series[2], &Sample::mapMs), ratio(program, series[2], &Sample::cpuMs),
                  ratio(program, series[2], &Sample::residentMiB));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamiro_startup_bench: %s\n", e.what());
    return 1;
  }
}
