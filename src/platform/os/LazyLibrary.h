// Libraries opened at their first use rather than at the program's start. The update check's
// TLS stack and the sound libraries bring in some forty shared libraries that a start never
// needs; linked as usual, each start would load and relocate them all before the window shows.
//
// Each such library has one file of stubs (Lazy*.cpp) that defines the few functions the
// program calls, under their own names and with the header's own declarations (so the
// compiler checks every signature and no call site changes). The first call of any of them
// opens the library and resolves all of them at once.
#pragma once

#include <mutex>
#include <string>

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The library's function of that name. Throws std::runtime_error naming the library when it
  // cannot be opened or lacks the function (a broken installation).
  void* Symbol(const char* name);

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
  std::string error_;
};

// One function of a stub file's list: F(result, name, (parameters), (arguments)).
// TAMIRO_LAZY_POINTER declares its pointer in the table, TAMIRO_LAZY_RESOLVE fills it and
// TAMIRO_LAZY_STUB defines the function that calls through it.
#define TAMIRO_LAZY_POINTER(result, name, params, args) decltype(&::name) name;
#define TAMIRO_LAZY_RESOLVE(result, name, params, args) name = reinterpret_cast<decltype(&::name)>(library.Symbol(#name));
#define TAMIRO_LAZY_STUB(table, result, name, params, args) \
  extern "C" result name params { return table().name args; }

// The table of a library's functions, resolved together at the first call of any:
// TAMIRO_LAZY_TABLE(Curl, "libcurl.so.4", CURL_FUNCTIONS) makes Curl().
#define TAMIRO_LAZY_TABLE(table, soname, list)           \
  namespace {                                            \
  struct table##Functions {                              \
    list(TAMIRO_LAZY_POINTER)                            \
    explicit table##Functions(LazyLibrary& library) {    \
      list(TAMIRO_LAZY_RESOLVE)                          \
    }                                                    \
  };                                                     \
  const table##Functions& table() {                      \
    static LazyLibrary library(soname);                  \
    static const table##Functions functions(library);    \
    return functions;                                    \
  }                                                      \
  }
