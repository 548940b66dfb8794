// Opening a library at its first use.
#include "platform/os/LazyLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

void* LazyLibrary::Symbol(const char* name) {
  // Opened once, even when several threads ask at the same time.
  std::call_once(opened_, [this] {
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
  });
  // A failed open is never retried: every later lookup throws with the saved dlerror text.
  if (!handle_) throw std::runtime_error(std::string("cannot open ") + soname_ + ": " + error_);
  void* symbol = dlsym(handle_, name);
  if (!symbol) throw std::runtime_error(std::string(soname_) + " lacks " + name);
  return symbol;
}
