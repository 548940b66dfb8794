// libsndfile, opened when a sound is first played (see os/LazyLibrary.h).
#include <sndfile.h>

#include "platform/os/LazyLibrary.h"

// Entries as in LazyPulse.cpp. SndfileEngine opens with sf_open_fd, passing SF_TRUE so that the
// decoder owns and closes the descriptor, then reads with sf_readf_float and closes with sf_close.
#define SNDFILE_FUNCTIONS(F)                                                                              \
  F(SNDFILE*, sf_open, (const char* path, int mode, SF_INFO* info), (path, mode, info))                   \
  F(int, sf_close, (SNDFILE * file), (file))                                                               \
  F(SNDFILE*, sf_open_fd, (int fd, int mode, SF_INFO* info, int close_desc), (fd, mode, info, close_desc))  \
  F(sf_count_t, sf_readf_float, (SNDFILE * file, float* frames, sf_count_t count), (file, frames, count))

// sf_open_fd is the first call through this table, so OpenInput catches a failed load there and
// closes the descriptor itself.
TAMIRO_LAZY_TABLE(Sndfile, TAMIRO_SONAME_SNDFILE, SNDFILE_FUNCTIONS)

#define SNDFILE_STUB(result, name, params, args) TAMIRO_LAZY_STUB(Sndfile, result, name, params, args)
SNDFILE_FUNCTIONS(SNDFILE_STUB)
