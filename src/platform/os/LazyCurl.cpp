// libcurl, opened when the update check first asks for a page (see LazyLibrary.h).
#include <curl/curl.h>

#include <cstdarg>

#include "platform/os/LazyLibrary.h"

#define CURL_FIXED_FUNCTIONS(F)                                                                       \
  F(CURLcode, curl_global_init, (long flags), (flags))                                                 \
  F(CURL*, curl_easy_init, (void), ())                                                                 \
  F(void, curl_easy_cleanup, (CURL * curl), (curl))                                                    \
  F(const char*, curl_easy_strerror, (CURLcode code), (code))                                          \
  F(CURLM*, curl_multi_init, (void), ())                                                               \
  F(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))                                           \
  F(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL * curl), (multi, curl))                     \
  F(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL * curl), (multi, curl))                  \
  F(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running))                    \
  F(CURLMcode, curl_multi_poll, (CURLM * multi, curl_waitfd * fds, unsigned int count, int ms, int* ready), \
    (multi, fds, count, ms, ready))                                                                    \
  F(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left))                         \
  F(const char*, curl_multi_strerror, (CURLMcode code), (code))                                        \
  F(curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text))               \
  F(void, curl_slist_free_all, (curl_slist * list), (list))
#define CURL_FUNCTIONS(F)                     \
  CURL_FIXED_FUNCTIONS(F)                     \
  F(CURLcode, curl_easy_setopt, (), ())       \
  F(CURLcode, curl_easy_getinfo, (), ())

TAMIRO_LAZY_TABLE(Curl, TAMIRO_SONAME_CURL, CURL_FUNCTIONS)

#define CURL_STUB(result, name, params, args) TAMIRO_LAZY_STUB(Curl, result, name, params, args)
CURL_FIXED_FUNCTIONS(CURL_STUB)

// The option's number says what its one argument is, as libcurl itself reads it: a long, an
// object or function pointer, or a file offset. The name is in parentheses because curl.h
// makes it a checking macro as well.
extern "C" CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = Curl().curl_easy_setopt(curl, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    result = Curl().curl_easy_setopt(curl, option, va_arg(args, curl_off_t));
  else
    result = Curl().curl_easy_setopt(curl, option, va_arg(args, void*));
  va_end(args);
  return result;
}

// Every piece of information is read into the place a pointer names.
extern "C" CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...) {
  va_list args;
  va_start(args, info);
  void* place = va_arg(args, void*);
  va_end(args);
  return Curl().curl_easy_getinfo(curl, info, place);
}
