// libsodium, opened when the update check first checks a signature (see LazyLibrary.h).
#include <sodium.h>

#include "platform/os/LazyLibrary.h"

// Each entry copies the header's signature as F(result, name, (parameters), (arguments)); the one
// list declares the table's pointers, resolves them and defines the stubs that call through them.
#define SODIUM_FUNCTIONS(F)                                                                             \
  F(int, sodium_init, (void), ())                                                                        \
  F(int, crypto_sign_verify_detached,                                                                    \
    (const unsigned char* sig, const unsigned char* m, unsigned long long mlen, const unsigned char* pk), \
    (sig, m, mlen, pk))                                                                                  \
  F(int, sodium_base642bin,                                                                              \
    (unsigned char* const bin, const size_t bin_maxlen, const char* const b64, const size_t b64_len,      \
     const char* const ignore, size_t* const bin_len, const char** const b64_end, const int variant),    \
    (bin, bin_maxlen, b64, b64_len, ignore, bin_len, b64_end, variant))

// The first call of any stub, sodium_init included, opens the library and resolves all three
// together; one that is missing makes that call throw std::runtime_error naming it.
TAMIRO_LAZY_TABLE(Sodium, TAMIRO_SONAME_SODIUM, SODIUM_FUNCTIONS)

#define SODIUM_STUB(result, name, params, args) TAMIRO_LAZY_STUB(Sodium, result, name, params, args)
SODIUM_FUNCTIONS(SODIUM_STUB)
