#include "platform/os/freed_memory.h"

// Any header of the C++ library brings in the C library's feature macros, which say whether it
// is glibc's; the test below must not be made before them, or it is always false.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace os {

void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace os
